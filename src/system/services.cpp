/*
 * Reads, starts, stops and enumerates Windows services through the service control manager. Each
 * operation opens its own manager and service handles with only the rights it needs; RAII handles
 * close them at scope end. ChangeServiceAndWait first reads the state and sends the request only
 * when the service is in the state the request requires. It then polls QueryState until the target
 * state is reached or the time limit passes. ListServices pages through EnumServicesStatusW with a
 * resume handle, and the row and line functions format its entries for display.
 */
#include "system/services.h"

#include <winsvc.h>

#include <algorithm>

#include "win/service_handle.h"
#include "win/system_error.h"
#include "win/unicode.h"

namespace quilbo::system {

namespace {

using win::UniqueServiceHandle;

// A service opened with `rights`; `error` says why not.
struct OpenedService {
  // Members are destroyed in reverse order, so the service handle is closed before its manager.
  UniqueServiceHandle manager;
  UniqueServiceHandle service;
  DWORD error = 0;
};

OpenedService OpenNamedService(const std::wstring& name, DWORD rights) {
  OpenedService opened;
  opened.manager.reset(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
  if (opened.manager)
    opened.service.reset(::OpenServiceW(opened.manager.get(), name.c_str(), rights));
  // Set when either open failed; GetLastError reports whichever call failed last.
  if (!opened.service) opened.error = ::GetLastError();
  return opened;
}

struct StateQuery {
  uint8_t state = kServiceStateUnknown;
  DWORD error = 0;
};

StateQuery QueryState(const std::wstring& name) {
  StateQuery query;
  OpenedService opened = OpenNamedService(name, SERVICE_QUERY_STATUS);
  if (!opened.service) {
    query.error = opened.error;
    return query;
  }
  SERVICE_STATUS status{};
  if (!::QueryServiceStatus(opened.service.get(), &status)) {
    query.error = ::GetLastError();
    return query;
  }
  // Clamped so any reported state fits in a byte.
  query.state = static_cast<uint8_t>(std::min<DWORD>(status.dwCurrentState, 0xFF));
  return query;
}

constexpr DWORD kWaitLimitMs = 10000;
constexpr DWORD kLookIntervalMs = 250;

// Looks at the service until it is in `target` or the time is up. Bounded by
// the clock and by a count, whatever the wait hook does.
uint8_t WaitForState(const std::wstring& name, uint8_t target, const ServiceWait& wait) {
  const ULONGLONG deadline = ::GetTickCount64() + kWaitLimitMs;
  uint8_t state = kServiceStateUnknown;
  // At most 160 looks. With real 250 ms pauses the deadline ends the loop after about 40 looks.
  // The count stops it when a wait hook returns at once and the clock hardly moves.
  for (int look = 0; look < 4 * static_cast<int>(kWaitLimitMs / kLookIntervalMs); ++look) {
    const ULONGLONG now = ::GetTickCount64();
    if (now >= deadline) break;
    // The last pause is cut to the time left, for example 100 ms when only 100 ms remain.
    const DWORD pause = static_cast<DWORD>(std::min<ULONGLONG>(kLookIntervalMs, deadline - now));
    if (wait)
      wait(pause);
    else
      ::Sleep(pause);
    // A failed query reads as the unknown state, and looking goes on.
    state = QueryState(name).state;
    if (state == target) break;
  }
  return state;
}

// The system's own word for a service in a state that lets no request through.
DWORD ErrorForState(uint8_t state) {
  if (state == kServiceRunning) return ERROR_SERVICE_ALREADY_RUNNING;
  if (state == kServiceStopped) return ERROR_SERVICE_NOT_ACTIVE;
  return ERROR_SERVICE_CANNOT_ACCEPT_CTRL;
}

}  // namespace

uint8_t GetServiceState(const std::wstring& serviceName) { return QueryState(serviceName).state; }

ServiceOutcome ChangeServiceAndWait(ServiceRequest request, const std::wstring& serviceName,
                                    const ServiceWait& wait) {
  const uint8_t target = ServiceTargetState(request);
  ServiceOutcome outcome;
  const StateQuery before = QueryState(serviceName);
  outcome.state = before.state;
  // Sends nothing when the service is not in the state the request needs. Being in the target
  // already counts as reached with no error. Otherwise the query's own error is used, or else the
  // system's error for the state found.
  if (before.state != ServiceRequiredState(request)) {
    outcome.reached = before.state == target;
    if (!outcome.reached)
      outcome.error = before.error != 0 ? before.error : ErrorForState(before.state);
    return outcome;
  }
  const bool start = request == ServiceRequest::Start;
  OpenedService opened = OpenNamedService(serviceName, start ? SERVICE_START : SERVICE_STOP);
  if (!opened.service) {
    outcome.error = opened.error;
    return outcome;
  }
  SERVICE_STATUS status{};
  const BOOL sent = start ? ::StartServiceW(opened.service.get(), 0, nullptr)
                          : ::ControlService(opened.service.get(), SERVICE_CONTROL_STOP, &status);
  if (!sent) {
    outcome.error = ::GetLastError();
    // This marker lets callers tell a refused request from a state that was read.
    outcome.state = kServiceRequestRefused;
    return outcome;
  }
  outcome.state = WaitForState(serviceName, target, wait);
  outcome.reached = outcome.state == target;
  // Any final state other than the target, unknown included, is reported as a timeout.
  if (!outcome.reached) outcome.error = ERROR_SERVICE_REQUEST_TIMEOUT;
  return outcome;
}

ServiceOutcome StartServiceAndWait(const std::wstring& serviceName, const ServiceWait& wait) {
  return ChangeServiceAndWait(ServiceRequest::Start, serviceName, wait);
}

ServiceOutcome StopServiceAndWait(const std::wstring& serviceName, const ServiceWait& wait) {
  return ChangeServiceAndWait(ServiceRequest::Stop, serviceName, wait);
}

bool ListServices(const std::wstring& computer, DWORD typeMask, DWORD stateMask,
                  std::vector<ServiceEntry>& services) {
  // An empty computer name means the local machine.
  UniqueServiceHandle manager(::OpenSCManagerW(computer.empty() ? nullptr : computer.c_str(),
                                               nullptr, SC_MANAGER_ENUMERATE_SERVICE));
  if (!manager) return false;
  std::vector<ServiceEntry> found;
  // Each call returns what fits and says how much more there is; the resume
  // handle carries on from there. Bounded however the manager answers.
  std::vector<unsigned char> buffer(64 * 1024);
  DWORD resume = 0;
  constexpr DWORD kLargestBuffer = 16u << 20;
  for (int call = 0; call < 10000; ++call) {
    DWORD needed = 0, returned = 0;
    const BOOL done = ::EnumServicesStatusW(
        manager.get(), typeMask, stateMask, reinterpret_cast<ENUM_SERVICE_STATUSW*>(buffer.data()),
        static_cast<DWORD>(buffer.size()), &needed, &returned, &resume);
    const DWORD error = done ? 0 : ::GetLastError();
    // Any error other than ERROR_MORE_DATA abandons the whole listing. `services` is assigned only
    // on success, so it stays untouched on every false return.
    if (!done && error != ERROR_MORE_DATA) return false;
    const auto* entries = reinterpret_cast<const ENUM_SERVICE_STATUSW*>(buffer.data());
    for (DWORD i = 0; i < returned; ++i) {
      found.push_back({entries[i].lpDisplayName ? entries[i].lpDisplayName : L"",
                       entries[i].lpServiceName ? entries[i].lpServiceName : L"",
                       entries[i].ServiceStatus.dwCurrentState});
    }
    if (done) {
      services = std::move(found);
      return true;
    }
    // Not even one entry fitted: a larger buffer, within reason.
    if (returned == 0) {
      // Grows only when the manager asks for more than the buffer holds and no more than 16 MiB;
      // otherwise gives up. When some entries were returned, the same buffer is reused and the
      // resume handle continues.
      if (needed <= buffer.size() || needed > kLargestBuffer) return false;
      buffer.resize(needed);
    }
  }
  return false;
}

std::vector<ServiceEntry> ListWin32Services() {
  std::vector<ServiceEntry> services;
  // The result is ignored, so a failed listing gives an empty vector.
  ListServices(L"", SERVICE_WIN32, SERVICE_STATE_ALL, services);
  return services;
}

std::wstring ServiceEntryLine(const ServiceEntry& service) {
  return quilbo::ServiceEntryLine<wchar_t>(
      {service.displayName, service.serviceName, win::Widen(ServiceStateText(service.state))});
}

std::vector<SystemListRow> ServiceListRows(const std::vector<ServiceEntry>& services) {
  std::vector<SystemListRow> rows;
  rows.reserve(services.size());
  for (const ServiceEntry& service : services) {
    SystemListRow row;
    row.columns = {service.displayName, service.serviceName,
                   win::Widen(ServiceStateText(service.state))};
    row.icon = SystemListIcon(SystemList::Services);
    row.serviceName = service.serviceName;
    rows.push_back(std::move(row));
  }
  return rows;
}

std::wstring ServiceFailureText(ServiceRequest request, const ServiceOutcome& outcome,
                                Language language) {
  // The error code becomes the system's text, is narrowed for the message builder, and the
  // finished message is widened back.
  return win::Widen(
      ServiceFailureMessage(request, win::Narrow(win::SystemErrorText(outcome.error)), language));
}

}  // namespace quilbo::system
