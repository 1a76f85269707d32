/*
 * Lists processes, drivers and services, and starts or stops a service; each list command refuses
 * any arguments. Each list fills either a JSON array of objects or a ListContent of string rows.
 * Print then sets the column count and writes the JSON or the tab-joined text. The JSON carries
 * fields that the text rows leave out, such as processId and the numeric service state.
 */
#include "cli/system_list_commands.h"

#include <nlohmann/json.hpp>
#include <string>

#include "cli/output.h"
#include "portable/list_export.h"
#include "portable/system_lists.h"
#include "system/driver_list.h"
#include "system/process_list.h"
#include "system/services.h"
#include "win/unicode.h"

namespace quilbo::cli {

namespace {

// Returns true only for an empty argument list; otherwise it prints the usage, and the caller
// exits with 1.
bool NoArguments(const Arguments& args, const char* usage) {
  if (args.empty()) return true;
  Err(usage);
  return false;
}

// The list's text form, as the main window saves it: columns joined by tabs, CR LF.
void Print(bool json, const nlohmann::ordered_json& rows, ListContent& list, size_t columns) {
  // Only the column count is set here, so each caller passes the width of the rows it built: 2 for
  // processes and drivers, 3 for services.
  list.Columns.resize(columns);
  if (json) OutJson(rows); else Out(ListViewToText(list, '\t'));
}

}  // namespace

int Processes(const Arguments& args, bool json) {
  if (!NoArguments(args, "usage: quilbo-cli processes [--json]\n")) return 1;
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  ListContent list;
  for (const system::RunningProcess& process : system::ListProcessEntries()) {
    const std::string path = win::Narrow(process.path);
    const std::string priority(PriorityName(process.priorityClass));
    if (json)
      out.push_back({{"path", path}, {"priority", priority}, {"processId", process.processId}});
    else
      list.Rows.push_back({path, priority});
  }
  Print(json, out, list, 2);
  return 0;
}

int Drivers(const Arguments& args, bool json) {
  if (!NoArguments(args, "usage: quilbo-cli drivers [--json]\n")) return 1;
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  ListContent list;
  // The main window's rows, in its order and with its form of the path.
  for (system::SystemListRow& row : system::DriverListRows(system::ListDriverEntries())) {
    std::string path = win::Narrow(row.columns[0]);
    std::string address = win::Narrow(row.columns[1]);
    if (json)
      out.push_back({{"path", std::move(path)}, {"address", std::move(address)}});
    else
      list.Rows.push_back({std::move(path), std::move(address)});
  }
  Print(json, out, list, 2);
  return 0;
}

int Services(const Arguments& args, bool json) {
  if (!NoArguments(args, "usage: quilbo-cli services [--json]\n")) return 1;
  std::vector<system::ServiceEntry> services;
  // A failed query gives exit 2 and leaves stdout empty.
  if (!system::ListServices(L"", SERVICE_WIN32, SERVICE_STATE_ALL, services)) {
    Err("quilbo-cli: the service control manager cannot be asked\n");
    return 2;
  }
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  ListContent list;
  for (const system::ServiceEntry& service : services) {
    const std::string displayName = win::Narrow(service.displayName);
    const std::string serviceName = win::Narrow(service.serviceName);
    const std::string stateText(ServiceStateText(service.state));
    if (json)
      out.push_back({{"displayName", displayName},
                     {"serviceName", serviceName},
                     {"state", service.state},
                     {"stateText", stateText}});
    else
      list.Rows.push_back({displayName, serviceName, stateText});
  }
  Print(json, out, list, 3);
  return 0;
}

int Service(const Arguments& args, bool json) {
  constexpr char kUsage[] = "usage: quilbo-cli service start|stop NAME [--json]\n";
  // Exactly two arguments are accepted: start or stop, then a non-empty service name.
  if (args.size() != 2 || (args[0] != "start" && args[0] != "stop") || args[1].empty()) {
    Err(kUsage);
    return 1;
  }
  const ServiceRequest request = args[0] == "start" ? ServiceRequest::Start : ServiceRequest::Stop;
  const system::ServiceOutcome outcome = system::ChangeServiceAndWait(request, win::Widen(args[1]));
  // The JSON reports the state reached even when the target was missed; the failure text then also
  // goes to stderr, and the exit is 2.
  if (json) {
    nlohmann::ordered_json o;
    o["serviceName"] = args[1];
    o["request"] = args[0];
    o["state"] = outcome.state;
    o["stateText"] = std::string(ServiceStateText(outcome.state));
    o["reached"] = outcome.reached;
    OutJson(o);
  }
  if (!outcome.reached) {
    Err("quilbo-cli: " +
        win::Narrow(system::ServiceFailureText(request, outcome, CurrentLanguage())) + "\n");
    return 2;
  }
  return 0;
}

}  // namespace quilbo::cli
