// quilbo.exe started as a user starts it: one main window of class
// TfrmQuilbo, and a second start that ends without a window of its own.
#include <gtest/gtest.h>

#include <vector>

#include "core/window_data.h"
#include "support/fixture_process.h"

namespace quilbo {
namespace {

BOOL CALLBACK CollectMainWindow(HWND h, LPARAM p) {
  wchar_t cls[64] = {};
  ::GetClassNameW(h, cls, 64);
  if (wcscmp(cls, L"TfrmQuilbo") == 0) reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
  return TRUE;
}

std::vector<HWND> MainWindows() {
  std::vector<HWND> found;
  ::EnumWindows(&CollectMainWindow, reinterpret_cast<LPARAM>(&found));
  return found;
}

HWND WaitForMainWindow(DWORD timeoutMs) {
  for (DWORD waited = 0; waited < timeoutMs; waited += 100) {
    auto windows = MainWindows();
    if (!windows.empty()) return windows.front();
    ::Sleep(100);
  }
  return nullptr;
}

TEST(QuilboStart, OneInstanceWithItsMainWindowAndSecondStartsThatEnd) {
  std::wstring exe = test::BinDir() + L"\\quilbo.exe";
  // Another test's instance may still be closing: this one must be the first.
  for (int i = 0; i < 100 && !MainWindows().empty(); ++i) ::Sleep(100);
  ASSERT_TRUE(MainWindows().empty()) << "a Quilbo from elsewhere still runs on the desk";
  DWORD pid = 0;
  auto first = test::StartProgram(exe, L"", &pid);
  HWND main = WaitForMainWindow(30000);
  ASSERT_NE(main, nullptr) << "no window of class TfrmQuilbo";

  wchar_t caption[64] = {};
  ::GetWindowTextW(main, caption, 64);
  EXPECT_STREQ(caption, L" Quilbo 2008");
  EXPECT_TRUE(::GetWindowLongW(main, GWL_EXSTYLE) & WS_EX_TOPMOST);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(main, &owner);
  EXPECT_EQ(owner, pid);

  // A second start with parameters brings the running window to the front;
  // one without parameters leaves the foreground alone.
  test::FixtureProcess fixture;
  HWND other = fixture.Window("apostrophe");
  for (const wchar_t* args : {L"a b", L""}) {
    ASSERT_TRUE(ForceForegroundWindow(other));
    auto second = test::RunProgram(exe, args, 20000);
    HWND expected = *args ? main : other;
    // Activation travels through the window system asynchronously.
    for (int i = 0; i < 20 && ::GetForegroundWindow() != expected; ++i) ::Sleep(100);
    EXPECT_EQ(::GetForegroundWindow(), expected) << (*args ? "with parameters" : "without parameters");
    EXPECT_FALSE(second.timedOut);
    EXPECT_EQ(second.exitCode, 0u);
    auto windows = MainWindows();
    ASSERT_EQ(windows.size(), 1u) << "a second start must not open a window";
    EXPECT_EQ(windows.front(), main);
    EXPECT_EQ(::WaitForSingleObject(first.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT))
        << "the running instance must survive";
  }

  ::PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(::WaitForSingleObject(first.get(), 10000), static_cast<DWORD>(WAIT_OBJECT_0));
}

}  // namespace
}  // namespace quilbo
