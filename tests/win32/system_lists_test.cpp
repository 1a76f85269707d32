// The process, driver and service lists against what Wine reports, and
// service start and stop against a service of our own.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <string>
#include <vector>

#include "portable/system_lists.h"
#include "support/fixture_process.h"
#include "support/test_service.h"
#include "system/driver_list.h"
#include "system/process_list.h"
#include "system/services.h"
#include "win/file_manager.h"
#include "win/handles.h"
#include "win/system_error.h"
#include "win/unicode.h"

namespace quilbo {
namespace {

using system::ServiceOutcome;

// Compares two strings without regard to case, one character at a time through towlower. The sizes
// are checked first, so std::equal never reads past the end of b. Wine and the lists may spell a
// path or a service name in different cases, and the assertions below use this instead of ==.
bool SameText(const std::wstring& a, const std::wstring& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](wchar_t x, wchar_t y) { return std::towlower(x) == std::towlower(y); });
}

// Through the shared fixture base, the tests of this class reach fixture_. The lists are checked
// against fixture_'s process id and exe path.
class ProcessListTest : public test::SharedFixtureTest<ProcessListTest> {};

TEST_F(ProcessListTest, FixtureShowsWithItsPathAndPriority) {
  // PROCESS_SET_INFORMATION is the access right that SetPriorityClass needs on the fixture's
  // process.
  win::UniqueHandle process(::OpenProcess(PROCESS_SET_INFORMATION, FALSE, fixture_->ProcessId()));
  ASSERT_TRUE(process);
  // Each case pairs a priority class with the name the list shows for it. Below-normal shows an
  // empty name, so its expected line ends in " |" and its second row column is empty. Normal comes
  // last, so the fixture is left at its usual priority.
  struct Case {
    DWORD priorityClass;
    const wchar_t* name;
  } cases[] = {
      {HIGH_PRIORITY_CLASS, L"High"},
      {IDLE_PRIORITY_CLASS, L"Idle"},
      {BELOW_NORMAL_PRIORITY_CLASS, L""},
      {NORMAL_PRIORITY_CLASS, L"Normal"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(::SetPriorityClass(process.get(), c.priorityClass));
    // The process list is read again in each round, so the priority seen is the one just set, not
    // a stale one.
    const std::vector<system::RunningProcess> processes = system::ListProcessEntries();
    auto found = std::find_if(processes.begin(), processes.end(),
                              [&](const auto& p) { return p.processId == fixture_->ProcessId(); });
    // The message names the case, so a failure shows which priority round lost the fixture from
    // the list.
    ASSERT_NE(found, processes.end()) << win::Narrow(c.name);
    EXPECT_TRUE(SameText(found->path, fixture_->ExePath())) << win::Narrow(found->path);
    EXPECT_EQ(found->priorityClass, c.priorityClass);
    // The entry line is the path, then " |", then the priority name. For example, at high priority
    // it reads "<path> |High".
    EXPECT_EQ(system::ProcessEntryLine(*found), found->path + L" |" + c.name);

    const std::vector<system::SystemListRow> rows = system::ProcessListRows({*found});
    ASSERT_EQ(rows.size(), 1u);
    // A row has two columns: the path with one trailing space, then the bare priority name.
    EXPECT_EQ(rows[0].columns, (std::vector<std::wstring>{found->path + L" ", c.name}));
    EXPECT_EQ(rows[0].icon, kProcessRowIcon);
    EXPECT_EQ(rows[0].file, found->path);
    EXPECT_EQ(rows[0].processId, fixture_->ProcessId());
  }
  // "Datei lokalisieren..." hands Explorer the row's file in quotes.
  std::vector<std::wstring> calls;
  // A fresh listing is taken. The file manager is asked only for the fixture's row. The lambda
  // records the arguments in place of starting a file manager, so exactly one recorded call proves
  // that only one row matched.
  const auto rows = system::ProcessListRows(system::ListProcessEntries());
  for (const system::SystemListRow& row : rows)
    if (row.processId == fixture_->ProcessId())
      win::ShowFileInFileManager(row.file, [&](const std::wstring& a) { calls.push_back(a); });
  ASSERT_EQ(calls.size(), 1u);
  // The row's path may differ in case from ExePath, so the argument string is compared case-blind.
  EXPECT_TRUE(SameText(calls[0], L"/select,\"" + fixture_->ExePath() + L"\""))
      << win::Narrow(calls[0]);
}

// The listing must include this test process. Every entry must have a nonzero id and a path with a
// backslash, that is, a full path and not a bare exe name.
TEST_F(ProcessListTest, ListsThisProgramAndEveryPathIsFull) {
  const std::vector<system::RunningProcess> processes = system::ListProcessEntries();
  EXPECT_TRUE(std::any_of(processes.begin(), processes.end(),
                          [](const auto& p) { return p.processId == ::GetCurrentProcessId(); }));
  for (const system::RunningProcess& p : processes) {
    EXPECT_NE(p.processId, 0u);
    EXPECT_NE(p.path.find(L'\\'), std::wstring::npos) << win::Narrow(p.path);
  }
}

// ListDriverEntries must return entries, with one row per driver. In the entry line, '$' is
// followed by the address in hex at the build's pointer width, and then the '|'.
TEST(DriverList, NotEmptyWithAddressesOfTheBuildsWidth) {
  const std::vector<system::LoadedDriver> drivers = system::ListDriverEntries();
  ASSERT_FALSE(drivers.empty());
  const std::vector<system::SystemListRow> rows = system::DriverListRows(drivers);
  ASSERT_EQ(rows.size(), drivers.size());
  for (size_t i = 0; i < drivers.size(); ++i) {
    EXPECT_FALSE(drivers[i].path.empty());
    const std::wstring line = system::DriverEntryLine(drivers[i]);
    // The '|' must sit right after '$' and the hex digits. On a 64-bit build that is 1 + 16 =
    // index 17; on a 32-bit build it is 1 + 8 = index 9.
    ASSERT_EQ(line.find(L'|'), sizeof(void*) * 2 + 1) << win::Narrow(line);
    EXPECT_EQ(line[0], L'$');
    ASSERT_EQ(rows[i].columns.size(), 2u);
    // The address column has the same width as the line's address part, '$' included: 17
    // characters on 64-bit and 9 on 32-bit.
    EXPECT_EQ(rows[i].columns[1].size(), sizeof(void*) * 2 + 1);
    // The path column must not be wrapped in quotes.
    EXPECT_NE(rows[i].columns[0].front(), L'"');
    EXPECT_NE(rows[i].columns[0].back(), L'"');
    EXPECT_EQ(rows[i].icon, kDriverRowIcon);
  }
}

// The rows come in the order of their paths, whatever order the kernel lists
// the modules in, with each path as typed: no quotes, no "\??\".
TEST(DriverList, RowsInPathOrderWithPlainPaths) {
  const std::vector<system::SystemListRow> rows = system::DriverListRows({
      {L"\\SystemRoot\\system32\\drivers\\zeta.sys", 0x3000},
      {L"\\??\\C:\\drivers\\beta.sys", 0x1000},
      {L"\\SystemRoot\\System32\\DRIVERS\\alpha.sys", 0x2000},
      {L"C:\\Drivers\\Alpha.sys", 0x4000},
  });
  std::vector<std::vector<std::wstring>> shown;
  for (const auto& row : rows)
    shown.push_back({row.columns[0], row.columns[1].substr(row.columns[1].size() - 4)});
  const std::vector<std::vector<std::wstring>> expected = {
      {L"C:\\Drivers\\Alpha.sys", L"4000"},
      {L"C:\\drivers\\beta.sys", L"1000"},
      {L"\\SystemRoot\\System32\\DRIVERS\\alpha.sys", L"2000"},
      {L"\\SystemRoot\\system32\\drivers\\zeta.sys", L"3000"},
  };
  EXPECT_EQ(shown, expected);
}

// LocateDriverFile passes a row's file to the file-manager hook only when the file exists, and
// returns whether it did.
TEST(DriverList, LocatingShowsOnlyFilesThatExist) {
  std::vector<std::wstring> calls;
  auto record = [&](const std::wstring& arguments) { calls.push_back(arguments); };
  // The Windows directory is derived from the system directory by cutting at its last backslash.
  // The system directory's own tail becomes the relative part. For example, "C:\windows\system32"
  // gives "C:\windows" and "\system32\kernel32.dll".
  wchar_t system32[MAX_PATH] = {};
  ::GetSystemDirectoryW(system32, MAX_PATH);
  std::wstring windows(system32);
  windows.resize(windows.find_last_of(L'\\'));
  // The "\SYSTEMROOT" prefix is written in upper case on purpose. The existing row's file must
  // still come out as the Windows directory plus the relative part.
  const std::wstring kernel = std::wstring(system32).substr(windows.size()) + L"\\kernel32.dll";

  // Listed in path order: the missing file's path sorts first.
  std::vector<system::SystemListRow> rows = system::DriverListRows(
      {{L"\\SYSTEMROOT" + kernel, 0x1000}, {L"\\SystemRoot\\no\\such.sys", 0x2000}});
  ASSERT_EQ(rows.size(), 2u);
  const system::SystemListRow& missing = rows[0];
  const system::SystemListRow& existing = rows[1];
  EXPECT_TRUE(SameText(existing.file, windows + kernel)) << win::Narrow(existing.file);
  // The existing file returns true and records one call. The missing file returns false and
  // records nothing, so exactly one call is expected in total.
  EXPECT_TRUE(system::LocateDriverFile(existing, record));
  EXPECT_FALSE(system::LocateDriverFile(missing, record));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], L"/select,\"" + existing.file + L"\"");
}

// RpcSs, PlugPlay and Spooler are looked up case-blind. Each must have a display name and a state
// in the Win32 range, from SERVICE_STOPPED (1) to SERVICE_PAUSED (7).
TEST(ServiceList, HoldsWinesServicesWithTheirStates) {
  const std::vector<system::ServiceEntry> services = system::ListWin32Services();
  ASSERT_FALSE(services.empty());
  // Services that every Wine prefix installs.
  for (const wchar_t* name : {L"RpcSs", L"PlugPlay", L"Spooler"}) {
    auto found = std::find_if(services.begin(), services.end(),
                              [&](const auto& s) { return SameText(s.serviceName, name); });
    ASSERT_NE(found, services.end()) << win::Narrow(name);
    EXPECT_FALSE(found->displayName.empty());
    // Wine starts and stops its services on demand, so any true state will do.
    EXPECT_GE(found->state, 1u);
    EXPECT_LE(found->state, 7u);
    // GetServiceState is asked live, apart from the listing. Wine may have changed the service's
    // state in between, so again only the range is checked.
    const uint8_t now = system::GetServiceState(found->serviceName);
    EXPECT_GE(now, 1u);
    EXPECT_LE(now, 7u);
  }
  // Service rows keep the list's order, one for one. Their columns are the display name, the
  // service name and the state text. They use the same icon as driver rows.
  const std::vector<system::SystemListRow> rows = system::ServiceListRows(services);
  ASSERT_EQ(rows.size(), services.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].columns,
              (std::vector<std::wstring>{services[i].displayName, services[i].serviceName,
                                         win::Widen(ServiceStateText(services[i].state))}));
    EXPECT_EQ(rows[i].serviceName, services[i].serviceName);
    EXPECT_EQ(rows[i].icon, kDriverRowIcon);
  }
  // An unknown service name gives kServiceStateUnknown instead of failing.
  EXPECT_EQ(system::GetServiceState(L"NoSuchServiceAtAll"), kServiceStateUnknown);
}

// Wine ends its session (its services with it) a few seconds after the last
// ordinary program; the fixture keeps it alive meanwhile.
class ServiceControlTest : public test::SharedFixtureTest<ServiceControlTest> {
 protected:
  // Finds a service by name, ignoring case, or returns null. The pointer points into the given
  // vector, so it is valid only while that vector lives unchanged.
  const system::ServiceEntry* Find(const std::vector<system::ServiceEntry>& services,
                                   const std::wstring& name) {
    for (const auto& s : services)
      if (SameText(s.serviceName, name)) return &s;
    return nullptr;
  }
};

TEST_F(ServiceControlTest, StartAndStopEndToEnd) {
  test::InstalledTestService service(L"QuilboTestSvc");
  ASSERT_TRUE(service.installed());
  const std::wstring name = service.name();
  // A freshly installed test service starts out stopped.
  EXPECT_EQ(system::GetServiceState(name), kServiceStopped);

  // The list shows it stopped (an empty state), its display name with its
  // "|" in the first column.
  std::vector<system::ServiceEntry> before = system::ListWin32Services();
  const system::ServiceEntry* listed = Find(before, name);
  ASSERT_NE(listed, nullptr);
  // The display name itself holds " | ". The row's first column must keep it whole, and a stopped
  // service shows an empty state column.
  EXPECT_EQ(listed->displayName, name + L" | Quilbo");
  system::SystemListRow row = system::ServiceListRows({*listed})[0];
  EXPECT_EQ(row.columns, (std::vector<std::wstring>{name + L" | Quilbo", name, L""}));

  // Stopping a stopped service sends nothing and counts as done.
  ServiceOutcome stop = system::StopServiceAndWait(name);
  EXPECT_TRUE(stop.reached);
  EXPECT_EQ(stop.state, kServiceStopped);

  // Start: the wait hook runs while the service comes up.
  int waits = 0;
  DWORD waited = 0;
  ServiceOutcome start = system::StartServiceAndWait(name, [&](DWORD ms) {
    ++waits;
    waited += ms;
    test::PumpMessagesFor(ms);
  });
  EXPECT_TRUE(start.reached) << start.error;
  EXPECT_EQ(start.state, kServiceRunning);
  EXPECT_EQ(start.error, 0u);
  // A start that has to wait must call the hook at least once. The waits requested must add up to
  // no more than 10000 ms in all.
  EXPECT_GE(waits, 1);
  EXPECT_LE(waited, 10000u);
  // After a refresh the list says "Gestartet".
  std::vector<system::ServiceEntry> after = system::ListWin32Services();
  ASSERT_NE(Find(after, name), nullptr);
  // The listing is read again, and the running service's state column must now read "Gestartet".
  EXPECT_EQ(system::ServiceListRows({*Find(after, name)})[0].columns[2], L"Gestartet");

  // Starting a running service sends nothing and counts as done.
  int idleWaits = 0;
  // The hook is never called, because nothing is sent to a service that is already running.
  ServiceOutcome again = system::StartServiceAndWait(name, [&](DWORD) { ++idleWaits; });
  EXPECT_TRUE(again.reached);
  EXPECT_EQ(idleWaits, 0);

  // A paused service is in neither state: both requests fail with a reason.
  ASSERT_TRUE(service.Control(SERVICE_CONTROL_PAUSE));
  ASSERT_TRUE(service.WaitForState(SERVICE_PAUSED));
  for (ServiceRequest request : {ServiceRequest::Start, ServiceRequest::Stop}) {
    ServiceOutcome paused = system::ChangeServiceAndWait(request, name);
    EXPECT_FALSE(paused.reached);
    EXPECT_EQ(paused.state, kServicePaused);
    // The failure keeps the manager's error code, and ServiceFailureText appends that code's
    // system text in parentheses. The expected German texts are matched exactly: the start text
    // has no space before "(" and the stop text has one.
    EXPECT_EQ(paused.error, static_cast<DWORD>(ERROR_SERVICE_CANNOT_ACCEPT_CTRL));
    const std::wstring message = system::ServiceFailureText(request, paused, Language::German);
    const std::wstring reason = win::SystemErrorText(paused.error);
    ASSERT_FALSE(reason.empty());
    EXPECT_EQ(message, request == ServiceRequest::Start
                           ? L"Der Dienst konnte nicht gestartet werden(" + reason + L")"
                           : L"Der Dienst konnte nicht gestoppt werden (" + reason + L")");
  }
  // The service is resumed and awaited, so the final stop starts from running.
  ASSERT_TRUE(service.Control(SERVICE_CONTROL_CONTINUE));
  ASSERT_TRUE(service.WaitForState(SERVICE_RUNNING));

  stop = system::StopServiceAndWait(name);
  EXPECT_TRUE(stop.reached) << stop.error;
  EXPECT_EQ(stop.state, kServiceStopped);
  // The final stop is checked both in the outcome it returns and by asking the state live.
  EXPECT_EQ(system::GetServiceState(name), kServiceStopped);
}

TEST_F(ServiceControlTest, ServiceThatCannotStartGivesTheSystemsReason) {
  // The test service's program path names a file that does not exist, so the manager cannot start
  // it.
  test::InstalledTestService service(L"QuilboBrokenSvc", test::BinDir() + L"\\no_such_program.exe");
  ASSERT_TRUE(service.installed());
  ServiceOutcome start = system::StartServiceAndWait(service.name());
  EXPECT_FALSE(start.reached);
  EXPECT_NE(start.error, 0u);
  // Either outcome is accepted: the start request itself may be refused, or the service may end up
  // stopped.
  EXPECT_TRUE(start.state == kServiceRequestRefused || start.state == kServiceStopped)
      << int(start.state);
  const std::wstring message =
      system::ServiceFailureText(ServiceRequest::Start, start, Language::English);
  // rfind with position 0 works as a "starts with" test. The length check that follows requires
  // some reason text between the parentheses.
  EXPECT_EQ(message.rfind(L"Unable to Start this Service(", 0), 0u) << win::Narrow(message);
  EXPECT_GT(message.size(), std::wstring(L"Unable to Start this Service()").size());

  // An unknown service: no request, the manager's reason.
  ServiceOutcome unknown = system::StopServiceAndWait(L"NoSuchServiceAtAll");
  EXPECT_FALSE(unknown.reached);
  EXPECT_EQ(unknown.state, kServiceStateUnknown);
  EXPECT_EQ(unknown.error, static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST));
}

}  // namespace
}  // namespace quilbo
