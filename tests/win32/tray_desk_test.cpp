// The main window's tray icon on a desk with a notification area and on one
// without. Wine's plain desk has none; a Wine shell desktop ("explorer
// /desktop=shell,WxH") has a taskbar that takes notification icons, so the
// test program runs itself a second time there and reads that run's verdict.
#include <windows.h>
// after windows.h
#include <commctrl.h>
#include <gtest/gtest.h>
#include <shellapi.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "settings/tray_icon.h"
#include "support/fixture_process.h"
#include "win/unicode.h"

namespace quilbo {
namespace {

constexpr wchar_t kShellDeskVariable[] = L"QUILBO_ON_SHELL_DESK";

bool OnShellDesk() { return ::GetEnvironmentVariableW(kShellDeskVariable, nullptr, 0) > 0; }

template <typename Pred>
bool Eventually(Pred pred, int tries = 40) {
  for (int i = 0; i < tries && !pred(); ++i) test::PumpMessagesFor(50);
  return pred();
}

std::string FileText(const std::wstring& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(TrayWithoutNotificationArea, NoIconNoTrayEntryAndAnOrdinaryMinimise) {
  if (OnShellDesk()) GTEST_SKIP() << "belongs to the plain desk";
  ASSERT_FALSE(settings::TrayIcon::IsTrayPresent()) << "this desk has a notification area";
  TfrmQuilbo::RegisterClass();
  TfrmQuilbo main;
  ASSERT_TRUE(main.Create());
  EXPECT_EQ(main.Tray(), nullptr);
  EXPECT_EQ(::GetMenuState(::GetMenu(main.hwnd()), ids::TrayIconsCommand, MF_BYCOMMAND),
            static_cast<UINT>(-1));
  EXPECT_TRUE(::SendMessageW(main.ListToolbar(), TB_ISBUTTONHIDDEN, ids::TrayIconsCommand, 0));
  ::ShowWindow(main.hwnd(), SW_SHOWNORMAL);
  ::SendMessageW(main.hwnd(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(Eventually([&] { return ::IsIconic(main.hwnd()) != FALSE; }));
  ::DestroyWindow(main.hwnd());
}

// The shell run: the icon is in the shell, minimising hides the window into
// it, a click and the first entry bring it back, the second entry quits.
void IconMenuRestoreAndQuit() {
  ASSERT_TRUE(settings::TrayIcon::IsTrayPresent());
  TfrmQuilbo::RegisterClass();
  TfrmQuilbo main;
  ASSERT_TRUE(main.Create());
  ::ShowWindow(main.hwnd(), SW_SHOWNORMAL);
  settings::TrayIcon* tray = main.Tray();
  ASSERT_NE(tray, nullptr);
  EXPECT_TRUE(tray->Shown());
  // The shell knows the icon: it takes a change to it (and refuses one to an unknown icon).
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = tray->hwnd();
  data.uID = settings::TrayIcon::kIconId;
  data.uFlags = NIF_TIP;
  lstrcpynW(data.szTip, L"Quilbo", static_cast<int>(std::size(data.szTip)));
  EXPECT_TRUE(::Shell_NotifyIconW(NIM_MODIFY, &data));
  data.uID = settings::TrayIcon::kIconId + 7;
  EXPECT_FALSE(::Shell_NotifyIconW(NIM_MODIFY, &data));

  struct Restore {
    const char* name;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  for (const Restore& restore :
       {Restore{"click", settings::TrayIcon::kNotifyMessage, settings::TrayIcon::kIconId,
                WM_LBUTTONUP},
        Restore{"first entry", WM_COMMAND, settings::TrayIcon::kShowCommand, 0}}) {
    SCOPED_TRACE(restore.name);
    ::SendMessageW(main.hwnd(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(Eventually([&] { return !::IsWindowVisible(main.hwnd()); }));
    ::SendMessageW(tray->hwnd(), restore.message, restore.wParam, restore.lParam);
    EXPECT_TRUE(Eventually([&] { return ::IsWindowVisible(main.hwnd()) != FALSE; }));
    EXPECT_FALSE(::IsIconic(main.hwnd()));
  }
  const HWND window = main.hwnd();
  ::SendMessageW(tray->hwnd(), WM_COMMAND, settings::TrayIcon::kQuitCommand, 0);
  EXPECT_TRUE(Eventually([&] { return !::IsWindow(window); }));
}

TEST(TrayOnShellDesk, IconMenuRestoreAndQuit) {
  if (OnShellDesk()) {
    IconMenuRestoreAndQuit();
    return;
  }
  wchar_t self[MAX_PATH] = {}, windows[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  ::GetWindowsDirectoryW(windows, MAX_PATH);
  const std::wstring verdict =
      test::BinDir() + L"\\tray_shell_desk_" + std::to_wstring(::GetCurrentProcessId()) + L".xml";
  ::DeleteFileW(verdict.c_str());
  ::SetEnvironmentVariableW(kShellDeskVariable, L"1");
  const test::RunResult run =
      test::RunProgram(std::wstring(windows) + L"\\explorer.exe",
                       L"/desktop=shell,1024x768 \"" + std::wstring(self) +
                           L"\" --gtest_filter=TrayOnShellDesk.* --gtest_output=xml:" + verdict,
                       60000);
  ::SetEnvironmentVariableW(kShellDeskVariable, nullptr);
  // The desktop's explorer may hand the program on and end first.
  ASSERT_TRUE(Eventually(
      [&] { return FileText(verdict).find("</testsuites>") != std::string::npos; }, 1200))
      << "no verdict from the shell desktop; explorer said: " << run.out << run.err;
  const std::string xml = FileText(verdict);
  ::DeleteFileW(verdict.c_str());
  EXPECT_NE(xml.find("name=\"IconMenuRestoreAndQuit\""), std::string::npos) << xml;
  EXPECT_EQ(xml.find("<failure"), std::string::npos) << xml;
  EXPECT_EQ(xml.find("<skipped"), std::string::npos) << xml;
}

}  // namespace
}  // namespace quilbo
