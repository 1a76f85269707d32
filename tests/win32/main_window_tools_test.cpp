// The picture tools as a user reaches them through the main window: the
// colour picker from the Tools menu, the screenshot button after a drag of
// the finder with its drop-down, and the icon bar with Alt+I.
#include <windows.h>
// after windows.h
#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "app/window_views.h"
#include "core/window_data.h"
#include "portable/texts/texts.h"
#include "support/fixture_process.h"
#include "support/input.h"
#include "support/test_pictures.h"
#include "tools/colour_picker.h"
#include "tools/icon_bar.h"
#include "tools/screenshot.h"
#include "viewer/content_viewer.h"
#include "win/dpi.h"
#include "win/language_switch.h"
#include "win/unicode.h"

namespace quilbo {
namespace {

using test::Button;
using test::MouseTo;

// The machine is shared: give the window's reaction up to two seconds.
template <typename Pred>
bool Eventually(Pred pred) {
  for (int i = 0; i < 40 && !pred(); ++i) test::PumpMessagesFor(50);
  return pred();
}

POINT CentreOf(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

RECT ScreenRect(HWND window) {
  RECT r{};
  ::GetWindowRect(window, &r);
  return r;
}

RECT ButtonScreenRect(HWND toolbar, unsigned id) {
  RECT r{};
  ::SendMessageW(toolbar, TB_GETRECT, id, reinterpret_cast<LPARAM>(&r));
  ::MapWindowPoints(toolbar, nullptr, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// Keys as the keyboard sends them, without handling them here: inside a menu
// loop only the menu may take them.
void PressKeys(std::initializer_list<std::pair<WORD, bool>> strokes) {
  for (const auto& [key, down] : strokes) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = key;
    in.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    ::SendInput(1, &in, sizeof in);
  }
}

std::wstring StatusText(HWND statusBar) {
  wchar_t text[64] = {};
  ::SendMessageW(statusBar, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text));
  return text;
}

void EmptyClipboard() {
  if (::OpenClipboard(nullptr)) {
    ::EmptyClipboard();
    ::CloseClipboard();
  }
}

class MainWindowTools : public test::SharedFixtureTest<MainWindowTools> {
 protected:
  void SetUp() override {
    win::SwitchLanguage(Language::German);
    TfrmQuilbo::RegisterClass();
    ASSERT_TRUE(window_.Create());
    // At the screen's right edge, clear of the fixture's windows.
    const RECT r = ScreenRect(window_.hwnd());
    ::SetWindowPos(window_.hwnd(), HWND_TOPMOST,
                   ::GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left), 0, 0, 0,
                   SWP_NOSIZE | SWP_SHOWWINDOW);
    test::PumpMessagesFor(300);
  }
  // Messages as the program's loop handles them: keys go to the accelerators first.
  void PumpWithKeys(DWORD ms) {
    const DWORD end = ::GetTickCount() + ms;
    while (::GetTickCount() < end) {
      MSG message;
      while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (window_.TranslateAccelerator(&message)) continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
      }
      ::Sleep(10);
    }
  }
  bool CheckedInMenu(unsigned id) {
    return (::GetMenuState(::GetMenu(window_.hwnd()), id, MF_BYCOMMAND) & MF_CHECKED) != 0;
  }
  TfrmQuilbo window_;
};

// ---- The colour picker ----

struct PickerVisit {
  HWND main = nullptr;
  HWND statusBar = nullptr;
  POINT moveTo{};
  bool pickerShown = false;
  bool mainHidden = false;
  std::wstring positionShown = L"-";
} g_visit;

// The picker has been open a while after the mouse moved: the pick timer
// would have written the new position; then Enter closes the picker.
void CALLBACK LookAgainAndClose(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  g_visit.positionShown = StatusText(g_visit.statusBar);
  if (HWND picker = ::FindWindowW(L"TfrmColorPicker", nullptr))
    ::PostMessageW(::GetDlgItem(picker, tools::TfrmColorPicker::edHtmlColor), WM_KEYDOWN, VK_RETURN,
                   0);
}

void CALLBACK LookAtPicker(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  HWND picker = ::FindWindowW(L"TfrmColorPicker", nullptr);
  g_visit.pickerShown = picker && ::IsWindowVisible(picker);
  g_visit.mainHidden = !::IsWindowVisible(g_visit.main);
  ::SendMessageW(g_visit.statusBar, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(L""));
  ::SetCursorPos(g_visit.moveTo.x, g_visit.moveTo.y);
  ::SetTimer(nullptr, 0, 400, &LookAgainAndClose);
}

TEST_F(MainWindowTools, ThePickerOpensFromTheMenuWhileTheMainWindowWaitsHiddenAndStill) {
  ASSERT_TRUE(window_.State().Option(ViewOption::MouseCoordinates));
  g_visit = PickerVisit{window_.hwnd(), window_.StatusBar(), POINT{321, 123}};
  ::SetTimer(nullptr, 0, 600, &LookAtPicker);
  ::SendMessageW(window_.hwnd(), WM_COMMAND, ids::ColorPickerCommand, 0);
  EXPECT_TRUE(g_visit.pickerShown);
  EXPECT_TRUE(g_visit.mainHidden);
  EXPECT_EQ(g_visit.positionShown, L"") << "the pick timer stands still while the picker is open";
  EXPECT_TRUE(::IsWindowVisible(window_.hwnd())) << "the main window returns";
  // And the timer runs again.
  ::SetCursorPos(333, 144);
  EXPECT_TRUE(Eventually([&] { return StatusText(window_.StatusBar()) == L"(333,144)"; }))
      << win::Narrow(StatusText(window_.StatusBar()));
}

// ---- The screenshot button ----

struct ViewerVisit {
  bool shown = false;
  bool onImagePage = false;
  bool mainHidden = false;
  HWND main = nullptr;
} g_viewer;

// Waits for the modal viewer, notes what it shows and closes it.
void CALLBACK CloseViewerWhenShown(HWND, UINT, UINT_PTR id, DWORD) {
  viewer::TfrmInfo2* shown = viewer::ExistingViewer();
  if (!shown || !shown->IsVisible()) return;
  ::KillTimer(nullptr, id);
  g_viewer.shown = true;
  g_viewer.onImagePage = shown->ActivePage() == viewer::ViewerPage::Image && shown->CropEnabled();
  shown->Close();
}

// The drop-down menu is open: its first entry, the default, is chosen by key.
void CALLBACK ChooseFirstEntry(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  PressKeys({{VK_DOWN, true}, {VK_DOWN, false}, {VK_RETURN, true}, {VK_RETURN, false}});
}

TEST_F(MainWindowTools, AfterADragTheScreenshotButtonShowsTheWindowsPixelsAndItsMenuCopiesThem) {
  const HWND target = W("button_bitmap");
  const HWND bar = window_.StandardToolbar();
  EXPECT_FALSE(::SendMessageW(bar, TB_ISBUTTONENABLED, ids::ScreenshotCommand, 0))
      << "nothing to take before a drag";
  RECT pick{};
  ::SendMessageW(window_.PickToolbar(), TB_GETRECT, ids::PickWindowCommand,
                 reinterpret_cast<LPARAM>(&pick));
  ::MapWindowPoints(window_.PickToolbar(), nullptr, reinterpret_cast<POINT*>(&pick), 2);
  MouseTo(CentreOf(pick));
  Button(true);
  EXPECT_FALSE(::SendMessageW(bar, TB_ISBUTTONENABLED, ids::ScreenshotCommand, 0))
      << "nor while dragging";
  MouseTo(CentreOf(ScreenRect(target)));
  ASSERT_TRUE(Eventually([&] { return window_.State().CurrentHandle() == target; }));
  Button(false);
  ASSERT_TRUE(Eventually([&] { return !window_.State().Dragging(); }));
  ASSERT_TRUE(::SendMessageW(bar, TB_ISBUTTONENABLED, ids::ScreenshotCommand, 0));

  // The button's face: the viewer opens modally on its image page.
  const RECT button = ButtonScreenRect(bar, ids::ScreenshotCommand);
  const POINT face{button.left + 6, (button.top + button.bottom) / 2};
  g_viewer = ViewerVisit{};
  const UINT_PTR watcher = ::SetTimer(nullptr, 0, 100, &CloseViewerWhenShown);
  MouseTo(face);
  Button(true);
  Button(false);
  ASSERT_TRUE(Eventually([] { return g_viewer.shown; }));
  ::KillTimer(nullptr, watcher);
  EXPECT_TRUE(g_viewer.onImagePage);
  EXPECT_TRUE(::IsWindowVisible(window_.hwnd())) << "the main window returns";

  const RECT area = tools::ScreenshotRect(target);
  const std::optional<test::Decoded> screen = test::ImportScreenArea(area);
  ASSERT_TRUE(screen);
  int width = 0, height = 0;
  const std::vector<COLORREF> viewed =
      test::BitmapPixels(viewer::ExistingViewer()->Image(), width, height);
  EXPECT_EQ(test::DifferingPixels(viewed, width, height, *screen), 0);
  EXPECT_NE(std::find(viewed.begin(), viewed.end(), RGB(200, 30, 30)), viewed.end())
      << "the button's red disc is in the picture";

  // The arrow's menu: the clipboard entry is its default and copies without the viewer.
  HMENU menu = window_.ScreenshotMenu();
  ASSERT_EQ(::GetMenuItemCount(menu), 2);
  EXPECT_EQ(::GetMenuDefaultItem(menu, FALSE, 0),
            static_cast<UINT>(ids::ScreenshotToClipboardCommand));
  EmptyClipboard();
  ::SetTimer(nullptr, 0, 500, &ChooseFirstEntry);
  MouseTo(POINT{button.right - 4, (button.top + button.bottom) / 2});
  Button(true);
  Button(false);
  int copiedWidth = 0, copiedHeight = 0;
  std::vector<COLORREF> copied;
  ASSERT_TRUE(Eventually([&] {
    copied = test::ClipboardPixels(copiedWidth, copiedHeight);
    return !copied.empty();
  }));
  EXPECT_FALSE(viewer::ExistingViewer()->IsVisible());
  const std::optional<test::Decoded> again = test::ImportScreenArea(area);
  ASSERT_TRUE(again);
  EXPECT_EQ(test::DifferingPixels(copied, copiedWidth, copiedHeight, *again), 0);
}

TEST_F(MainWindowTools, ARowWhoseHandleColumnHoldsNoNumberIsRefusedWithAMessage) {
  std::wstring said;
  window_.SetMessageSink([&](const std::wstring& message) { said = message; });
  window_.StartListCommand(TViewMode::vmProcesses);
  const WindowViews::ListColumn columns[] = {{L"Name", 100}, {L"ID", 60}, {L"Handle", 80}};
  const WindowViews::ListRow rows[] = {{.cells = {L"a.exe", L"12", L"Fenster"}}};
  window_.Views()->FillGeneralList(columns, rows);
  window_.Views()->SelectRow(window_.Views()->GeneralList(), 0);
  window_.tbtnScreenShotClick(tools::ScreenshotDestination::Viewer);
  EXPECT_EQ(said, win::Widen(texts::kMainWindow.Text("ScreenshotNoHandle")));
  EXPECT_TRUE(::IsWindowVisible(window_.hwnd())) << "nothing was taken";
}

// ---- The icon bar ----

win::UniqueIcon Solid(int size, COLORREF colour) {
  return test::MakeIcon(size, [colour](int, int) { return std::optional<COLORREF>(colour); });
}

TEST_F(MainWindowTools, AltIShowsTheIconBarOfTheChosenWindowBesideTheTree) {
  win::UniqueIcon red = Solid(32, RGB(255, 0, 0)), yellow = Solid(16, RGB(255, 255, 0)),
                  blue = Solid(32, RGB(0, 0, 255)), green = Solid(16, RGB(0, 255, 0));
  test::IconWindow all(L"MainIconBarAll", blue.get(), green.get(), red.get(), yellow.get());
  test::IconWindow classOnly(L"MainIconBarClassOnly", blue.get(), nullptr, nullptr, nullptr);
  window_.RunCommand(ids::WindowTreeCommand);
  window_.SelectWindow(all.hwnd());
  EXPECT_TRUE(!window_.IconBarWindow() || !::IsWindowVisible(window_.IconBarWindow()->hwnd()))
      << "the bar is off at start";

  ForceForegroundWindow(window_.hwnd());
  PumpWithKeys(200);
  PressKeys({{VK_MENU, true}, {'I', true}, {'I', false}, {VK_MENU, false}});
  PumpWithKeys(300);
  tools::IconBar* iconBar = window_.IconBarWindow();
  ASSERT_NE(iconBar, nullptr);
  ASSERT_TRUE(::IsWindowVisible(iconBar->hwnd()));
  EXPECT_TRUE(CheckedInMenu(ids::IconBarCommand));
  EXPECT_EQ(iconBar->SlotPicture(0).handle, red.get()) << "the big icon first";
  EXPECT_EQ(iconBar->SlotPicture(1).handle, green.get()) << "the last one found second";

  // At the right of the client area, the splitter between it and the tree.
  const HWND splitter = window_.IconBarSplitter();
  const int dpi = static_cast<int>(win::WindowDpi(window_.hwnd()));
  auto barWidth = [&] {
    const RECT r = ScreenRect(iconBar->hwnd());
    return r.right - r.left;
  };
  RECT client{};
  ::GetClientRect(window_.hwnd(), &client);
  ::MapWindowPoints(window_.hwnd(), nullptr, reinterpret_cast<POINT*>(&client), 2);
  EXPECT_EQ(ScreenRect(iconBar->hwnd()).right, client.right);
  EXPECT_EQ(barWidth(), ::MulDiv(tools::IconBar::kDesignWidth, dpi, 96));
  EXPECT_EQ(ScreenRect(splitter).right, ScreenRect(iconBar->hwnd()).left);
  EXPECT_EQ(ScreenRect(window_.Page(0)).right, ScreenRect(splitter).left);

  // A new choice refreshes it.
  window_.SelectWindow(classOnly.hwnd());
  EXPECT_EQ(iconBar->SlotPicture(0).handle, blue.get());
  // The system makes a small class icon of the big one; nothing of the last window stays.
  EXPECT_NE(iconBar->SlotPicture(1).handle, green.get());

  // The splitter widens and narrows it within its limits.
  auto drag = [&](int toX) {
    const POINT from = CentreOf(ScreenRect(splitter));
    MouseTo(from);
    Button(true);
    MouseTo(POINT{toX, from.y});
    Button(false);
  };
  const int before = barWidth();
  drag(CentreOf(ScreenRect(splitter)).x - 100);
  EXPECT_NEAR(barWidth(), before + 100, 1);
  drag(::GetSystemMetrics(SM_CXSCREEN) - 1);
  EXPECT_EQ(barWidth(), ::MulDiv(tools::IconBar::kMinimumWidth, dpi, 96));
  const RECT outer = ScreenRect(window_.hwnd());
  ::SetWindowPos(window_.hwnd(), nullptr, outer.right - 900, outer.top, 900,
                 outer.bottom - outer.top, SWP_NOZORDER);
  drag(outer.right - 890);
  EXPECT_EQ(barWidth(), ::MulDiv(tools::IconBar::kMaximumWidth, dpi, 96));
  EXPECT_EQ(ScreenRect(window_.Page(0)).right, ScreenRect(splitter).left);

  // Its "x" hides it and clears the check mark; the tree takes the room back.
  const HWND close = ::FindWindowExW(iconBar->hwnd(), nullptr, L"Button", nullptr);
  ASSERT_NE(close, nullptr);
  MouseTo(CentreOf(ScreenRect(close)));
  Button(true);
  Button(false);
  EXPECT_FALSE(::IsWindowVisible(iconBar->hwnd()));
  EXPECT_FALSE(::IsWindowVisible(splitter));
  EXPECT_FALSE(CheckedInMenu(ids::IconBarCommand));
  ::GetClientRect(window_.hwnd(), &client);
  ::MapWindowPoints(window_.hwnd(), nullptr, reinterpret_cast<POINT*>(&client), 2);
  EXPECT_EQ(ScreenRect(window_.Page(0)).right, client.right);
}

// Choosing no window (a skin change, a pick mode's start) empties the bar:
// nothing is left to copy or save from the window chosen before.
TEST_F(MainWindowTools, TheIconBarForgetsAWindowNoLongerChosenAndTheServicesPutItAway) {
  win::UniqueIcon red = Solid(32, RGB(255, 0, 0));
  test::IconWindow shown(L"MainIconBarForgotten", nullptr, nullptr, red.get(), nullptr);
  window_.RunCommand(ids::WindowTreeCommand);
  window_.SelectWindow(shown.hwnd());
  ASSERT_TRUE(window_.RunCommand(ids::IconBarCommand));
  tools::IconBar* iconBar = window_.IconBarWindow();
  ASSERT_NE(iconBar, nullptr);
  ASSERT_TRUE(iconBar->SlotVisible(0));
  window_.SelectWindow(nullptr);
  EXPECT_FALSE(iconBar->SlotVisible(0));
  EXPECT_FALSE(iconBar->SlotVisible(1));

  // The service list hides the bar; the option stays, and the next chosen
  // window shows it again.
  window_.SelectWindow(shown.hwnd());
  ASSERT_TRUE(::IsWindowVisible(iconBar->hwnd()));
  ASSERT_TRUE(window_.RunCommand(ids::ServiceListCommand));
  EXPECT_FALSE(::IsWindowVisible(iconBar->hwnd()));
  EXPECT_FALSE(::IsWindowVisible(window_.IconBarSplitter()));
  EXPECT_TRUE(CheckedInMenu(ids::IconBarCommand));
  window_.SelectWindow(shown.hwnd());
  EXPECT_TRUE(::IsWindowVisible(iconBar->hwnd()));
  ASSERT_TRUE(window_.RunCommand(ids::IconBarCommand));
}

// Alt+T toggles the current window's topmost state also while the button is
// grey (a new view greys it and keeps the current window).
TEST_F(MainWindowTools, AltTTogglesTopmostWhateverTheButtonsState) {
  HWND target = ::CreateWindowExW(WS_EX_NOACTIVATE, L"STATIC", L"topmost target",
                                  WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, nullptr, nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr);
  window_.SelectWindow(target);
  window_.ResetViewState();
  ASSERT_EQ(window_.State().CurrentHandle(), target);
  ASSERT_FALSE(::SendMessageW(window_.StandardToolbar(), TB_ISBUTTONENABLED, ids::TopMostCommand, 0));
  auto topmost = [&] { return (::GetWindowLongW(target, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; };
  ASSERT_FALSE(topmost());
  for (bool expected : {true, false}) {
    ForceForegroundWindow(window_.hwnd());
    PumpWithKeys(200);
    PressKeys({{VK_MENU, true}, {'T', true}, {'T', false}, {VK_MENU, false}});
    PumpWithKeys(300);
    EXPECT_EQ(topmost(), expected);
  }
  ::DestroyWindow(target);
}

// While the search dialog shows, the hidden main window chooses nothing: in
// the foreground mode a window brought to the front meanwhile is not taken.
struct SearchVisit {
  HWND front = nullptr;
  TfrmQuilbo* main = nullptr;
  HWND chosenMeanwhile = nullptr;
} g_search;

void CALLBACK CloseSearchAfterLooking(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  g_search.chosenMeanwhile = g_search.main->State().CurrentHandle();
  // The close box: nothing chosen.
  if (HWND dialog = ::FindWindowW(L"TfrmSearch", nullptr)) ::PostMessageW(dialog, WM_CLOSE, 0, 0);
}

void CALLBACK BringFixtureToFront(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  ForceForegroundWindow(g_search.front);
  ::SetTimer(nullptr, 0, 500, &CloseSearchAfterLooking);
}

TEST_F(MainWindowTools, TheSearchDialogStopsThePickTimerWhileItShows) {
  ASSERT_TRUE(window_.RunCommand(ids::ForegroundModeCommand));
  test::PumpMessagesFor(200);
  const HWND before = window_.State().CurrentHandle();
  g_search = {W("main"), &window_, nullptr};
  ASSERT_NE(before, g_search.front);
  ::SetTimer(nullptr, 0, 300, &BringFixtureToFront);
  window_.ShowWindowSearchDialog();
  EXPECT_EQ(g_search.chosenMeanwhile, before) << "the timer chose while the dialog showed";
  EXPECT_EQ(window_.State().CurrentHandle(), before) << "the close box leaves the choice";
  window_.RunCommand(ids::WindowTreeCommand);
}

}  // namespace
}  // namespace quilbo
