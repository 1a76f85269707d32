/*
 * Checks how processes are identified, using a separately started fixture program and this test
 * process. It covers the executable path of a window's owning process, and a process's image as a
 * bare file name or as a full path. It also checks the process table filled by ListProcesses. Each
 * path comparison goes through Lower, so letter case never decides a result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>

#include "core/process_identification.h"
#include "core/system_facts.h"
#include "support/fixture_process.h"

namespace quilbo {
namespace {

// Takes the string by value and lower-cases each wide character in place. For example,
// L"C:\\Fixture_App.EXE" becomes L"c:\\fixture_app.exe".
std::wstring Lower(std::wstring s) {
  std::transform(s.begin(), s.end(), s.begin(), [](wchar_t c) { return std::towlower(c); });
  return s;
}

// A small window of our own process, for the "own window" cases.
HWND MakeOwnWindow() {
  return ::CreateWindowExW(0, L"STATIC", L"own", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                           ::GetModuleHandleW(nullptr), nullptr);
}

TEST(ProcessIdentification, WindowsOfOtherProgramsAndOfOurOwn) {
  test::FixtureProcess fixture;
  EXPECT_EQ(Lower(GetWindowProcessPath(fixture.Window("edit_single"))), Lower(fixture.ExePath()));
  EXPECT_EQ(Lower(GetWindowProcessPath(fixture.Window("hidden"))), Lower(fixture.ExePath()));

  HWND own = MakeOwnWindow();
  ASSERT_NE(own, nullptr);
  // A window created by this process must map to this process's own executable, just as the
  // fixture's windows map to the fixture's executable.
  EXPECT_EQ(Lower(GetWindowProcessPath(own)), Lower(GetOwnExePath()));
  ::DestroyWindow(own);
  // A window that is gone gives nothing, and nothing is enumerated for it.
  EXPECT_EQ(GetWindowProcessPath(own), L"");
  // A null handle gives an empty path, the same as a destroyed window.
  EXPECT_EQ(GetWindowProcessPath(nullptr), L"");

  // With false only the image's file name is expected; with true the full path of the same
  // executable is expected.
  EXPECT_EQ(Lower(GetProcessImagePath(fixture.ProcessId(), false)), L"fixture_app.exe");
  EXPECT_EQ(Lower(GetProcessImagePath(fixture.ProcessId(), true)), Lower(fixture.ExePath()));
}

TEST(ProcessIdentification, TableHoldsEveryRunningProcessOnce) {
  test::FixtureProcess fixture;
  ProcessTable table;
  ASSERT_TRUE(ListProcesses(table, true));
  auto find = [&table](DWORD id) {
    return std::find_if(table.begin(), table.end(),
                        [id](const ProcessEntry& e) { return e.ProcessID == id; });
  };
  auto self = find(::GetCurrentProcessId());
  ASSERT_NE(self, table.end());
  EXPECT_EQ(Lower(self->Text), Lower(GetOwnExePath()));
  auto other = find(fixture.ProcessId());
  ASSERT_NE(other, table.end());
  EXPECT_EQ(Lower(other->Text), Lower(fixture.ExePath()));
  // Process id 0 need not be in the table, but when it is, its text must be kSystemIdleProcess
  // rather than a path.
  auto idle = find(0);
  if (idle != table.end()) {
    EXPECT_EQ(idle->Text, kSystemIdleProcess);
  }

  // Compares every pair once, with i below j, so a table of n entries takes n(n-1)/2 checks and
  // any repeated id fails.
  for (size_t i = 0; i < table.size(); ++i)
    for (size_t j = i + 1; j < table.size(); ++j)
      EXPECT_NE(table[i].ProcessID, table[j].ProcessID) << "process listed twice";

  ProcessTable names;
  // The second listing passes false and expects bare file names where the first listing had full
  // paths.
  ASSERT_TRUE(ListProcesses(names, false));
  auto named = std::find_if(names.begin(), names.end(), [&](const ProcessEntry& e) {
    return e.ProcessID == fixture.ProcessId();
  });
  ASSERT_NE(named, names.end());
  EXPECT_EQ(Lower(named->Text), L"fixture_app.exe");
}

}  // namespace
}  // namespace quilbo
