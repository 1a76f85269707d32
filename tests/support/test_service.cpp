#include "support/test_service.h"

#include <winsvc.h>

#include "support/fixture_process.h"

namespace quilbo::test {

namespace {

struct ServiceHandle {
  SC_HANDLE handle = nullptr;
  explicit ServiceHandle(SC_HANDLE h) : handle(h) {}
  ServiceHandle(const ServiceHandle&) = delete;
  ServiceHandle& operator=(const ServiceHandle&) = delete;
  ~ServiceHandle() {
    if (handle) ::CloseServiceHandle(handle);
  }
};

DWORD CurrentState(SC_HANDLE service) {
  SERVICE_STATUS status{};
  return ::QueryServiceStatus(service, &status) ? status.dwCurrentState : 0;
}

bool WaitFor(SC_HANDLE service, DWORD state, DWORD ms) {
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
  if (!manager.handle) return;
  ServiceHandle service(::OpenServiceW(manager.handle, name.c_str(), SERVICE_ALL_ACCESS));
  if (!service.handle) return;
  const DWORD state = CurrentState(service.handle);
  if (state != SERVICE_STOPPED && state != 0) {
    SERVICE_STATUS status{};
    if (state == SERVICE_PAUSED)
      ::ControlService(service.handle, SERVICE_CONTROL_CONTINUE, &status);
    ::ControlService(service.handle, SERVICE_CONTROL_STOP, &status);
    WaitFor(service.handle, SERVICE_STOPPED, 10000);
  }
  ::DeleteService(service.handle);
}

InstalledTestService::InstalledTestService(const std::wstring& name, const std::wstring& binaryPath)
    : name_(name) {
  RemoveService(name);
  ServiceHandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
  if (!manager.handle) return;
  const std::wstring path =
      L"\"" + (binaryPath.empty() ? BinDir() + L"\\test_service.exe" : binaryPath) + L"\"";
  ServiceHandle service(::CreateServiceW(
      manager.handle, name.c_str(), (name + L" | Quilbo").c_str(), SERVICE_ALL_ACCESS,
      SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_IGNORE, path.c_str(), nullptr,
      nullptr, nullptr, nullptr, nullptr));
  installed_ = service.handle != nullptr;
}

InstalledTestService::~InstalledTestService() { RemoveService(name_); }

bool InstalledTestService::Control(DWORD control) const {
  ServiceHandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
  ServiceHandle service(
      manager.handle ? ::OpenServiceW(manager.handle, name_.c_str(), SERVICE_ALL_ACCESS) : nullptr);
  SERVICE_STATUS status{};
  return service.handle && ::ControlService(service.handle, control, &status);
}

bool InstalledTestService::WaitForState(DWORD state, DWORD ms) const {
  ServiceHandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
  ServiceHandle service(manager.handle
                            ? ::OpenServiceW(manager.handle, name_.c_str(), SERVICE_QUERY_STATUS)
                            : nullptr);
  return service.handle && WaitFor(service.handle, state, ms);
}

}  // namespace quilbo::test
