// The main window's openers of the content viewer: the system information
// (modal, the main window blocked) and a text in the editor page (modeless).
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "viewer/content_viewer.h"
#include "win/language_switch.h"

namespace quilbo {
namespace {

struct SeenWhileOpen {
  bool open = false;
  bool mainEnabled = true;
  viewer::ViewerPage page = viewer::ViewerPage::Unused;
  std::wstring caption;
} g_seen;
HWND g_main = nullptr;

std::wstring CaptionOf(HWND window) {
  wchar_t text[128] = {};
  ::GetWindowTextW(window, text, 128);
  return text;
}

// A timer procedure is stdcall on x86, which a lambda is not.
void CALLBACK NoteAndCloseViewer(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  viewer::TfrmInfo2* shown = viewer::ExistingViewer();
  if (!shown) return;
  g_seen.open = shown->IsVisible();
  g_seen.mainEnabled = ::IsWindowEnabled(g_main) != FALSE;
  g_seen.page = shown->ActivePage();
  g_seen.caption = CaptionOf(shown->Handle());
  shown->Close();
}

TEST(ContentViewerOpeners, SystemInformationOpensModallyOnItsPageWithItsCaption) {
  win::SwitchLanguage(Language::German);
  TfrmQuilbo::RegisterClass();
  TfrmQuilbo mainWindow;
  ASSERT_TRUE(mainWindow.Create());
  g_main = mainWindow.hwnd();
  EXPECT_FALSE(::GetMenuState(::GetMenu(g_main), ids::SystemInformationCommand, MF_BYCOMMAND) &
               MF_GRAYED);

  const UINT_PTR timer = ::SetTimer(nullptr, 0, 100, &NoteAndCloseViewer);
  ::SendMessageW(g_main, WM_COMMAND, ids::SystemInformationCommand, 0);
  ::KillTimer(nullptr, timer);
  EXPECT_TRUE(g_seen.open);
  EXPECT_FALSE(g_seen.mainEnabled);
  EXPECT_EQ(g_seen.page, viewer::ViewerPage::SystemInfo);
  EXPECT_EQ(g_seen.caption, L"System Informationen");
  EXPECT_TRUE(::IsWindowEnabled(g_main));

  // The inspector's "Text im Editor betrachten...": modeless, captioned with the row's name.
  mainWindow.ViewTextInViewer(L"Caption / Text", L"Fenster\u00e4");
  viewer::TfrmInfo2* shown = viewer::ExistingViewer();
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(shown->IsVisible());
  EXPECT_TRUE(::IsWindowEnabled(g_main));
  EXPECT_EQ(shown->ActivePage(), viewer::ViewerPage::Text);
  EXPECT_EQ(CaptionOf(shown->Handle()), L"Caption / Text");
  EXPECT_EQ(CaptionOf(shown->PageControl(viewer::ViewerPage::Text)), L"Fenster\u00e4");
  shown->Close();
}

}  // namespace
}  // namespace quilbo
