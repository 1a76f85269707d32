// The window actions against another program's windows.
#include <gtest/gtest.h>

#include <functional>

#include "core/system_facts.h"
#include "core/window_actions.h"
#include "core/window_data.h"
#include "support/fixture_process.h"
#include "win/unicode.h"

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
  win::UniqueHandle process(::OpenProcess(SYNCHRONIZE, FALSE, fixture.ProcessId()));
  ASSERT_TRUE(process);
  EXPECT_TRUE(CloseWindowOrProcess(hung));
  // Gone on return, so that a list read next no longer shows it.
  EXPECT_EQ(::WaitForSingleObject(process.get(), 0), WAIT_OBJECT_0);
}

TEST(WindowActionsOnProcesses, TerminateByNameEndsEveryMatchButNeverUs) {
  test::FixtureProcess first;
  test::FixtureProcess second;
  win::UniqueHandle processes[] = {
      win::UniqueHandle(::OpenProcess(SYNCHRONIZE, FALSE, first.ProcessId())),
      win::UniqueHandle(::OpenProcess(SYNCHRONIZE, FALSE, second.ProcessId()))};
  // A prefix of the name is no match.
  EXPECT_FALSE(TerminateProcessByName(L"fixture_ap"));
  EXPECT_TRUE(TerminateProcessByName(L"  C:\\somewhere\\else\\FIXTURE_APP.EXE "));
  // Both gone on return, so that a list read next no longer shows them.
  for (const win::UniqueHandle& process : processes) {
    ASSERT_TRUE(process);
    EXPECT_EQ(::WaitForSingleObject(process.get(), 0), WAIT_OBJECT_0);
  }
  std::wstring self = GetOwnExePath();
  EXPECT_FALSE(TerminateProcessByName(self.substr(self.find_last_of(L"\\/") + 1)));
  // Still here to say so.
}

// Every action on a window whose thread stopped answering returns at once
// (well within 2 s) and says so, instead of waiting on that thread.
TEST(WindowActionsOnProcesses, ActionsOnAHungWindowReturnAndSaySo) {
  test::FixtureProcess fixture;
  HWND hung = fixture.Window("hung");
  ASSERT_TRUE(::PostMessageW(hung, WM_APP + 1, 0, 0));
  ::Sleep(300);
  struct Case {
    const char* name;
    std::function<ActionResult()> act;
  };
  const Case cases[] = {
      {"toggle enabled", [hung] { return ToggleEnabled(hung); }},
      {"hide", [hung] { return SetVisible(hung, false); }},
      {"toggle visible", [hung] { return ToggleVisible(hung); }},
      {"topmost", [hung] { return ToggleTopMost(hung); }},
      {"show in front", [hung] { return ShowInFront(hung); }},
      {"foreground",
       [hung] {
         return ForceForegroundWindow(hung) ? ActionResult::Done : ActionResult::NotAnswering;
       }},
  };
  for (const Case& c : cases) {
    const ULONGLONG start = ::GetTickCount64();
    EXPECT_EQ(c.act(), ActionResult::NotAnswering) << c.name;
    EXPECT_LT(::GetTickCount64() - start, 2000u) << c.name;
  }
  EXPECT_TRUE(::IsWindowVisible(hung));
  EXPECT_TRUE(::IsWindowEnabled(hung));
}

TEST(WindowActionsOnProcesses, ProcessesWindowsNeedsAreNeverEnded) {
  struct Case {
    DWORD processId;
    const wchar_t* name;
    bool isProtected;
  };
  const Case cases[] = {
      {4, L"System", true},
      {1234, L"csrss.exe", true},
      {1234, L"C:\\Windows\\System32\\WININIT.EXE", true},
      {1234, L"winlogon.exe", true},
      {1234, L"smss.exe", true},
      {1234, L"Services.exe", true},
      {1234, L"lsass.exe", true},
      {::GetCurrentProcessId(), L"anything.exe", true},
      {1234, L"notepad.exe", false},
      {1234, L"lsass.exe.bak", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsProtectedProcess(c.processId, c.name), c.isProtected) << win::Narrow(c.name);

  // Wine runs a services.exe of its own: asked to end it, we leave it and say so.
  const TerminationReport report = TerminateProcessesByName(L"services.exe");
  EXPECT_FALSE(report.Ended);
  ASSERT_FALSE(report.LeftAlone.empty());
  EXPECT_EQ(report.LeftAlone.front().substr(0, 13), L"services.exe ");
}

}  // namespace
}  // namespace quilbo
