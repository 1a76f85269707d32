// The object inspector of a running quilbo.exe: made at the first F11, which
// shows it filled and glued to the main window's right edge; the next hides it.
#include <gtest/gtest.h>

#include "core/window_system.h"
#include "support/fixture_process.h"

namespace quilbo {
namespace {

HWND WaitForWindow(const wchar_t* className, DWORD pid, DWORD timeoutMs) {
  for (DWORD waited = 0; waited < timeoutMs; waited += 100) {
    for (HWND h = ::FindWindowExW(nullptr, nullptr, className, nullptr); h;
         h = ::FindWindowExW(nullptr, h, className, nullptr)) {
      DWORD owner = 0;
      ::GetWindowThreadProcessId(h, &owner);
      if (owner == pid) return h;
    }
    ::Sleep(100);
  }
  return nullptr;
}

bool WaitVisible(HWND h, bool visible) {
  for (int i = 0; i < 50; ++i) {
    if ((::IsWindowVisible(h) != FALSE) == visible) return true;
    ::Sleep(100);
  }
  return false;
}

TEST(QuilboInspector, F11ShowsItBesideTheMainWindowAndHidesIt) {
  for (int i = 0; i < 100 && ::FindWindowW(L"TfrmQuilbo", nullptr); ++i) ::Sleep(100);
  ASSERT_EQ(::FindWindowW(L"TfrmQuilbo", nullptr), nullptr) << "a Quilbo from elsewhere still runs";
  DWORD pid = 0;
  auto quilbo = test::StartProgram(test::BinDir() + L"\\quilbo.exe", L"", &pid);
  HWND main = WaitForWindow(L"TfrmQuilbo", pid, 30000);
  ASSERT_NE(main, nullptr);
  // Hidden at start, the inspector is made when first asked for.
  EXPECT_EQ(WaitForWindow(L"TfrmOI", pid, 500), nullptr) << "an inspector was made at start";

  // The key goes through the program's own message loop, as a key press would.
  ::PostMessageW(main, WM_KEYDOWN, VK_F11, 0);
  HWND inspector = WaitForWindow(L"TfrmOI", pid, 5000);
  ASSERT_NE(inspector, nullptr);
  ASSERT_TRUE(WaitVisible(inspector, true));
  RECT m{}, i{};
  ::GetWindowRect(main, &m);
  ::GetWindowRect(inspector, &i);
  EXPECT_EQ(i.left, m.right);
  EXPECT_EQ(i.top, m.top);

  ::PostMessageW(main, WM_KEYDOWN, VK_F11, 0);
  EXPECT_TRUE(WaitVisible(inspector, false));

  ::PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(::WaitForSingleObject(quilbo.get(), 10000), static_cast<DWORD>(WAIT_OBJECT_0));
}

}  // namespace
}  // namespace quilbo
