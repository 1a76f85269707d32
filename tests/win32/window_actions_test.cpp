// The window actions against another program's windows.
#include <gtest/gtest.h>

#include "core/system_facts.h"
#include "core/window_actions.h"
#include "support/fixture_process.h"

namespace quilbo {
namespace {

class WindowActions : public test::SharedFixtureTest<WindowActions> {};

TEST_F(WindowActions, TogglesActOnTheWindowAndBack) {
  HWND button = W("button_enabled");
  ToggleEnabled(button);
  EXPECT_FALSE(::IsWindowEnabled(button));
  ToggleEnabled(button);
  EXPECT_TRUE(::IsWindowEnabled(button));

  ToggleVisible(button);
  EXPECT_FALSE(::IsWindowVisible(button));
  ToggleVisible(button);
  EXPECT_TRUE(::IsWindowVisible(button));

  HWND top = W("apostrophe");
  bool was = (::GetWindowLongW(top, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
  ToggleTopMost(top);
  EXPECT_NE((::GetWindowLongW(top, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0, was);
  ToggleTopMost(top);
  EXPECT_EQ((::GetWindowLongW(top, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0, was);

  // A handle that is no window: nothing happens, nothing fails.
  ToggleEnabled(nullptr);
  ToggleVisible(nullptr);
  ToggleTopMost(nullptr);
}

TEST_F(WindowActions, AWindowThatClosesKeepsItsProcess) {
  HWND owned = W("owned");
  EXPECT_FALSE(CloseWindowOrProcess(owned)) << "it closed on WM_CLOSE: no process ended";
  EXPECT_FALSE(::IsWindow(owned));
  EXPECT_TRUE(::IsWindow(W("main")));
}

TEST(WindowActionsOnProcesses, AHungWindowCostsItsProcess) {
  test::FixtureProcess fixture;
  HWND hung = fixture.Window("hung");
  ASSERT_TRUE(::PostMessageW(hung, WM_APP + 1, 0, 0));
  ::Sleep(300);
  EXPECT_TRUE(CloseWindowOrProcess(hung));
  win::UniqueHandle process(::OpenProcess(SYNCHRONIZE, FALSE, fixture.ProcessId()));
  EXPECT_TRUE(!process || ::WaitForSingleObject(process.get(), 5000) == WAIT_OBJECT_0);
}

TEST(WindowActionsOnProcesses, TerminateByNameEndsEveryMatchButNeverUs) {
  test::FixtureProcess first;
  test::FixtureProcess second;
  // A prefix of the name is no match.
  EXPECT_FALSE(TerminateProcessByName(L"fixture_ap"));
  EXPECT_TRUE(TerminateProcessByName(L"  C:\\somewhere\\else\\FIXTURE_APP.EXE "));
  for (DWORD id : {first.ProcessId(), second.ProcessId()}) {
    win::UniqueHandle process(::OpenProcess(SYNCHRONIZE, FALSE, id));
    EXPECT_TRUE(!process || ::WaitForSingleObject(process.get(), 5000) == WAIT_OBJECT_0) << id;
  }
  std::wstring self = GetOwnExePath();
  EXPECT_FALSE(TerminateProcessByName(self.substr(self.find_last_of(L"\\/") + 1)));
  // Still here to say so.
}

}  // namespace
}  // namespace quilbo
