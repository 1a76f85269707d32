// The tree's "Control Text auslesen" commands in Quilbo's own main window: the
// fixture's controls read into the viewer, which opens modally on the page
// the content belongs on; a failing read shows the error box and no viewer.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>

#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "app/window_views.h"
#include "support/fixture_process.h"
#include "viewer/content_viewer.h"
#include "win/com.h"
#include "win/language_switch.h"
#include "win32/fake_browser.h"

namespace quilbo {
namespace {

// What the viewer (or an error box) showed while the command ran.
struct Seen {
  bool viewerOpen = false;
  bool mainEnabled = true;
  viewer::ViewerPage page = viewer::ViewerPage::Unused;
  std::wstring caption, status, firstCell, errorText;
  int rows = -1;
  int expandedTreeItems = 0;
} g_seen;
HWND g_main = nullptr;

std::wstring TextOf(HWND window) {
  wchar_t text[256] = {};
  ::GetWindowTextW(window, text, 256);
  return text;
}

BOOL CALLBACK KeepLongestText(HWND child, LPARAM) {
  const std::wstring text = TextOf(child);
  if (text.size() > g_seen.errorText.size()) g_seen.errorText = text;
  return TRUE;
}

BOOL CALLBACK CloseErrorBox(HWND window, LPARAM) {
  wchar_t name[16] = {};
  ::GetClassNameW(window, name, 16);
  if (std::wstring(name) != L"#32770" || !::IsWindowVisible(window)) return TRUE;
  // The box's message is its static text with the longest text.
  ::EnumChildWindows(window, KeepLongestText, 0);
  ::PostMessageW(window, WM_COMMAND, IDOK, 0);
  return FALSE;
}

void CALLBACK Look(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  ::EnumThreadWindows(::GetCurrentThreadId(), CloseErrorBox, 0);
  viewer::TfrmInfo2* shown = viewer::ExistingViewer();
  if (!shown || !shown->IsVisible()) return;
  g_seen.viewerOpen = true;
  g_seen.mainEnabled = ::IsWindowEnabled(g_main) != FALSE;
  g_seen.page = shown->ActivePage();
  g_seen.caption = TextOf(shown->Handle());
  wchar_t status[64] = {};
  ::SendMessageW(shown->StatusBar(), SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(status));
  g_seen.status = status;
  HWND list = shown->PageControl(viewer::ViewerPage::List);
  g_seen.rows = ListView_GetItemCount(list);
  wchar_t cell[64] = {};
  ListView_GetItemText(list, 0, 0, cell, 64);
  g_seen.firstCell = cell;
  HWND tree = shown->PageControl(viewer::ViewerPage::Tree);
  g_seen.expandedTreeItems = 0;
  for (HTREEITEM item = TreeView_GetRoot(tree); item; item = TreeView_GetNextVisible(tree, item))
    ++g_seen.expandedTreeItems;
  shown->Close();
}

class ControlTextMenu : public test::SharedFixtureTest<ControlTextMenu> {
 protected:
  static void SetUpTestSuite() {
    SharedFixtureTest::SetUpTestSuite();
    win::SwitchLanguage(Language::German);
    TfrmQuilbo::RegisterClass();
    mainWindow_ = new TfrmQuilbo;
    ASSERT_TRUE(mainWindow_->Create());
    g_main = mainWindow_->hwnd();
  }
  static void TearDownTestSuite() {
    delete mainWindow_;
    SharedFixtureTest::TearDownTestSuite();
  }
  // Chooses the window as a pick does, then runs the menu command.
  static Seen Run(HWND window, unsigned command) {
    mainWindow_->SelectWindow(window);
    g_seen = {};
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 300, Look);
    ::SendMessageW(g_main, WM_COMMAND, command, 0);
    ::KillTimer(nullptr, timer);
    return g_seen;
  }
  static inline TfrmQuilbo* mainWindow_ = nullptr;
};

TEST_F(ControlTextMenu, AutomaticRecognitionOfAListView) {
  Seen seen = Run(W("listview_report"), ids::ReadTextAutoCommand);
  EXPECT_TRUE(seen.viewerOpen) << "error box: " << testing::PrintToString(seen.errorText);
  EXPECT_FALSE(seen.mainEnabled);  // modal
  EXPECT_EQ(seen.page, viewer::ViewerPage::List);
  EXPECT_EQ(seen.caption, L"Control Text - SysListView32");
  EXPECT_EQ(seen.status, L"5");
  EXPECT_EQ(seen.rows, 5);
  EXPECT_EQ(seen.firstCell, L"file1.txt");
  EXPECT_TRUE(::IsWindowEnabled(g_main));
}

// A forced reader names no class: the viewer shows its own caption, never the
// one an earlier opening left behind.
TEST_F(ControlTextMenu, ForcedReadersShowTheViewersOwnCaption) {
  Seen list = Run(W("listbox"), ids::ReadAsListBoxCommand);
  EXPECT_EQ(list.page, viewer::ViewerPage::Text);
  EXPECT_EQ(list.status, L"4");
  EXPECT_EQ(list.caption, L"Eigenschaften");

  Seen tree = Run(W("treeview"), ids::ReadAsTreeViewCommand);
  EXPECT_EQ(tree.page, viewer::ViewerPage::Tree);
  EXPECT_EQ(tree.status, std::to_wstring(::SendMessageW(W("treeview"), TVM_GETVISIBLECOUNT, 0, 0)));
  // The first top-level node and everything below it are expanded: Root,
  // Child A, its two children, Child B, Other root.
  EXPECT_EQ(tree.expandedTreeItems, 6);
}

TEST_F(ControlTextMenu, AFailingReadShowsTheErrorAndNoViewer) {
  // A window that is gone by the time the command runs: its process cannot be opened.
  HWND gone = ::CreateWindowExW(0, L"STATIC", L"gone", WS_CHILD, 0, 0, 10, 10, g_main, nullptr,
                                nullptr, nullptr);
  mainWindow_->SelectWindow(gone);
  ::DestroyWindow(gone);
  g_seen = {};
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 300, Look);
  ::SendMessageW(g_main, WM_COMMAND, ids::ReadAsListViewCommand, 0);
  ::KillTimer(nullptr, timer);
  EXPECT_FALSE(g_seen.viewerOpen);
  EXPECT_FALSE(g_seen.errorText.empty());
}

// The value in the list's row whose first cell is `caption`.
std::wstring RowValue(HWND list, const wchar_t* caption) {
  for (int row = 0; row < ListView_GetItemCount(list); ++row) {
    wchar_t first[64] = {}, value[256] = {};
    ListView_GetItemText(list, row, 0, first, 64);
    ListView_GetItemText(list, row, 1, value, 256);
    if (std::wstring(first) == caption) return value;
  }
  return L"(no row)";
}

TEST_F(ControlTextMenu, UnderTheMouseOverABrowserShowsTheElementsRows) {
  win::ComScope com;
  test::FakePage page;
  HWND browser =
      test::CreateFakeBrowserWindow(page, WS_POPUP | WS_VISIBLE, RECT{1050, 880, 1250, 980});
  ASSERT_TRUE(browser);
  ::SetWindowPos(browser, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ::ShowWindow(g_main, SW_SHOWNOACTIVATE);
  ::SendMessageW(g_main, WM_COMMAND, ids::UnderMouseCommand, 0);
  INPUT move{};
  move.type = INPUT_MOUSE;
  move.mi.dx = ::MulDiv(1080, 65535, ::GetSystemMetrics(SM_CXSCREEN) - 1);
  move.mi.dy = ::MulDiv(890, 65535, ::GetSystemMetrics(SM_CYSCREEN) - 1);
  move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  ::SendInput(1, &move, sizeof move);
  // The list page's list is made when first filled.
  auto generalList = [&] { return ::FindWindowExW(mainWindow_->Page(1), nullptr, WC_LISTVIEWW, nullptr); };
  for (int i = 0; i < 40 && ListView_GetItemCount(generalList()) != 12; ++i) test::PumpMessagesFor(50);
  HWND list = generalList();
  EXPECT_TRUE(::IsWindowVisible(mainWindow_->Page(1)));
  EXPECT_EQ(ListView_GetItemCount(list), 12);
  EXPECT_EQ(RowValue(list, L"tagName:"), L"A");
  EXPECT_EQ(RowValue(list, L"Id:"), L"home");
  EXPECT_EQ(RowValue(list, L"tyle.font:"), L"10pt Arial");
  EXPECT_EQ(RowValue(list, L"Offsets"), L"0,0,100,20");
  ::SendMessageW(g_main, WM_COMMAND, ids::UnderMouseCommand, 0);
  test::g_page = nullptr;
  ::DestroyWindow(browser);
}

}  // namespace
}  // namespace quilbo
