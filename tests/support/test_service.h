#pragma once
// Our own test service (tests/fixtures/test_service.cpp), installed for the
// length of a test and removed afterwards, whatever happened meanwhile.
#include <windows.h>

#include <string>

namespace quilbo::test {

class InstalledTestService {
 public:
  // Installs the service under `name` (demand start) with the program beside
  // the test program, or with `binaryPath` when given (a missing file makes
  // a service that cannot start). A leftover of an earlier run goes first.
  explicit InstalledTestService(const std::wstring& name, const std::wstring& binaryPath = L"");
  InstalledTestService(const InstalledTestService&) = delete;
  InstalledTestService& operator=(const InstalledTestService&) = delete;
  // Stops the service when it runs or is paused and removes it.
  ~InstalledTestService();

  bool installed() const { return installed_; }
  const std::wstring& name() const { return name_; }
  // Sends a control (pause, continue, stop) as another program would; true when taken.
  bool Control(DWORD control) const;
  // Waits (at most `ms`) until the service is in `state`.
  bool WaitForState(DWORD state, DWORD ms = 10000) const;

 private:
  std::wstring name_;
  bool installed_ = false;
};

// Stops and removes a service of that name, if there is one.
void RemoveService(const std::wstring& name);

}  // namespace quilbo::test
