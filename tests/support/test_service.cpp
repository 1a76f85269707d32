/*
 * Installs a demand-start service for a test and removes it again, going through the service
 * control manager for every step. RemoveService is the shared teardown: it opens the service,
 * continues it if paused, asks it to stop, waits up to 10 s for the stopped state and then deletes
 * it. The constructor calls it first, so a leftover of an earlier run is gone before CreateService
 * runs, and the destructor calls it again. Control and WaitForState open fresh manager and service
 * handles on each call, so no handle outlives a call.
 */
#include "support/test_service.h"

#include <winsvc.h>

#include "support/fixture_process.h"
#include "win/service_handle.h"

namespace quilbo::test {

namespace {

using ServiceHandle = win::UniqueServiceHandle;

DWORD CurrentState(SC_HANDLE service) {
  SERVICE_STATUS status{};
  // A failed query gives 0, which no SERVICE_* state uses, so callers can tell "unknown" apart
  // from SERVICE_STOPPED.
  return ::QueryServiceStatus(service, &status) ? status.dwCurrentState : 0;
}

bool WaitFor(SC_HANDLE service, DWORD state, DWORD ms) {
  // The 64-bit tick count does not wrap, so the deadline comparison holds for any `ms`.
  const ULONGLONG deadline = ::GetTickCount64() + ms;
  while (CurrentState(service) != state) {
    if (::GetTickCount64() >= deadline) return false;
    ::Sleep(100);
  }
  return true;
}

}  // namespace

void RemoveService(const std::wstring& name) {
  ServiceHandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
  if (!manager.get()) return;
  ServiceHandle service(::OpenServiceW(manager.get(), name.c_str(), SERVICE_ALL_ACCESS));
  if (!service.get()) return;
  const DWORD state = CurrentState(service.get());
  // An unknown state (0) is not sent a stop, just as a stopped one is not.
  if (state != SERVICE_STOPPED && state != 0) {
    SERVICE_STATUS status{};
    if (state == SERVICE_PAUSED) ::ControlService(service.get(), SERVICE_CONTROL_CONTINUE, &status);
    ::ControlService(service.get(), SERVICE_CONTROL_STOP, &status);
    // The wait's result is ignored: DeleteService runs even when the service has not stopped
    // within 10 s.
    WaitFor(service.get(), SERVICE_STOPPED, 10000);
  }
  ::DeleteService(service.get());
}

InstalledTestService::InstalledTestService(const std::wstring& name, const std::wstring& binaryPath)
    : name_(name) {
  RemoveService(name);
  ServiceHandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
  // When the manager cannot be opened, `installed_` keeps its default of false.
  if (!manager.get()) return;
  const std::wstring path =
      L"\"" + (binaryPath.empty() ? BinDir() + L"\\test_service.exe" : binaryPath) + L"\"";
  ServiceHandle service(::CreateServiceW(manager.get(), name.c_str(), (name + L" | Quilbo").c_str(),
                                         SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS,
                                         SERVICE_DEMAND_START, SERVICE_ERROR_IGNORE, path.c_str(),
                                         nullptr, nullptr, nullptr, nullptr, nullptr));
  installed_ = service.get() != nullptr;
}

InstalledTestService::~InstalledTestService() { RemoveService(name_); }

bool InstalledTestService::Control(DWORD control) const {
  // Connect access is enough to open a service by name; the service handle carries the rights the
  // control needs.
  ServiceHandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
  ServiceHandle service(
      manager.get() ? ::OpenServiceW(manager.get(), name_.c_str(), SERVICE_ALL_ACCESS) : nullptr);
  SERVICE_STATUS status{};
  return service.get() && ::ControlService(service.get(), control, &status);
}

bool InstalledTestService::WaitForState(DWORD state, DWORD ms) const {
  ServiceHandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
  ServiceHandle service(
      manager.get() ? ::OpenServiceW(manager.get(), name_.c_str(), SERVICE_QUERY_STATUS) : nullptr);
  return service.get() && WaitFor(service.get(), state, ms);
}

}  // namespace quilbo::test
