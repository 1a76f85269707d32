#pragma once
// The Win32 services of the service control manager: their list, their
// state, and starting or stopping one and waiting until it has done so.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "portable/system_lists.h"
#include "system/system_list_row.h"

namespace quilbo::system {

struct ServiceEntry {
  std::wstring displayName;
  std::wstring serviceName;  // the key name the functions below take
  uint32_t state = 0;        // dwCurrentState
};

// The service's dwCurrentState, or 0 when it cannot be asked.
uint8_t GetServiceState(const std::wstring& serviceName);

// Waits `milliseconds` between two looks at the service. The user interface
// passes one that keeps its windows painting and answering; the default sleeps.
using ServiceWait = std::function<void(DWORD milliseconds)>;

struct ServiceOutcome {
  uint8_t state = 0;  // the last state seen, or kServiceRequestRefused
  // Why the service is not in the state asked for: the system's error code
  // of the step that failed; 0 when it is.
  DWORD error = 0;
  bool reached = false;  // the service is in the state asked for
};

// Sends the start (or stop) request when the service is stopped (running)
// and waits until it runs (has stopped), at most about ten seconds, looking
// four times a second. A service in any other state is left alone and its
// state is the result; a start of a running service, a stop of a stopped one,
// has reached its state without a request.
ServiceOutcome StartServiceAndWait(const std::wstring& serviceName, const ServiceWait& wait = {});
ServiceOutcome StopServiceAndWait(const std::wstring& serviceName, const ServiceWait& wait = {});
ServiceOutcome ChangeServiceAndWait(ServiceRequest request, const std::wstring& serviceName,
                                    const ServiceWait& wait = {});

// Every service of the type and state masks on the computer (empty: this
// one), in the manager's order, however many calls that takes. False, with
// `services` untouched, when the manager cannot be opened or asked.
bool ListServices(const std::wstring& computer, DWORD typeMask, DWORD stateMask,
                  std::vector<ServiceEntry>& services);

// The list command's call: own-process and shared-process services of this
// computer, in every state; empty when the manager cannot be asked.
std::vector<ServiceEntry> ListWin32Services();

// The entry line: display name, "|", service name, "|", state text.
std::wstring ServiceEntryLine(const ServiceEntry& service);

// The rows of the service list: display name, service name, German state
// text, icon 27.
std::vector<SystemListRow> ServiceListRows(const std::vector<ServiceEntry>& services);

// The message for a request that did not reach its state, in the language:
// IDS_131 or IDS_132 with the system's text for the outcome's error.
std::wstring ServiceFailureText(ServiceRequest request, const ServiceOutcome& outcome,
                                Language language);

}  // namespace quilbo::system
