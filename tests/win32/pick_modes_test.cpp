// Choosing windows as a user does: the finder dragged with the mouse across
// another program's windows, and the modes the timer drives.
#include <windows.h>
// after windows.h
#include <commctrl.h>
#include <gtest/gtest.h>

#include "app/commands.h"
#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "core/window_data.h"
#include "core/window_picking.h"
#include "support/fixture_process.h"
#include "support/input.h"

namespace quilbo {
namespace {

using test::Button;
using test::Key;
using test::MouseTo;

// The machine is shared: give the window's reaction up to a second.
template <typename Pred>
bool Eventually(Pred pred) {
  for (int i = 0; i < 20 && !pred(); ++i) test::PumpMessagesFor(50);
  return pred();
}

POINT CentreOf(HWND h) {
  RECT r{};
  ::GetWindowRect(h, &r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

class PickModes : public test::SharedFixtureTest<PickModes> {
 protected:
  void SetUp() override {
    TfrmQuilbo::RegisterClass();
    ASSERT_TRUE(window_.Create());
    // Out of the fixture's way, at the screen's right edge.
    RECT r{};
    ::GetWindowRect(window_.hwnd(), &r);
    int width = r.right - r.left;
    ::SetWindowPos(window_.hwnd(), HWND_TOPMOST, ::GetSystemMetrics(SM_CXSCREEN) - width, 0, 0, 0,
                   SWP_NOSIZE | SWP_SHOWWINDOW);
    test::PumpMessagesFor(300);
  }
  POINT PickButtonCentre() {
    RECT r{};
    ::SendMessageW(window_.PickToolbar(), TB_GETRECT, ids::PickWindowCommand,
                   reinterpret_cast<LPARAM>(&r));
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ::ClientToScreen(window_.PickToolbar(), &p);
    return p;
  }
  TfrmQuilbo window_;
};

TEST_F(PickModes, DraggingTheFinderSelectsWhatIsUnderTheCursor) {
  HWND a = fixture_->Window("button_enabled");
  HWND b = fixture_->Window("edit_single");
  MouseTo(PickButtonCentre());
  Button(true);
  EXPECT_TRUE(window_.State().Dragging());
  EXPECT_EQ(::GetCapture(), window_.hwnd());
  EXPECT_EQ(::GetMenu(window_.hwnd()), nullptr) << "the menu bar is hidden while dragging";

  MouseTo(CentreOf(a));
  EXPECT_TRUE(Eventually([&] { return window_.State().CurrentHandle() == a; }));
  MouseTo(CentreOf(b));
  EXPECT_TRUE(Eventually([&] { return window_.State().CurrentHandle() == b; }));
  // Over the program's own window nothing changes.
  MouseTo(CentreOf(window_.hwnd()));
  EXPECT_TRUE(Eventually([&] { return window_.State().CurrentHandle() == b; }));
  MouseTo(CentreOf(a));
  EXPECT_TRUE(Eventually([&] { return window_.State().CurrentHandle() == a; }));

  Button(false);
  EXPECT_FALSE(window_.State().Dragging());
  EXPECT_NE(::GetCapture(), window_.hwnd());
  EXPECT_NE(::GetMenu(window_.hwnd()), nullptr) << "the menu bar comes back";
  EXPECT_TRUE(Eventually([&] { return window_.State().CurrentHandle() == a; }));
  EXPECT_EQ(window_.State().ViewMode(), TViewMode::vmPickWindow);
  EXPECT_TRUE(::SendMessageW(window_.PickToolbar(), TB_ISBUTTONCHECKED, ids::PickWindowCommand, 0));
  // The end of a drag is when a screenshot may be taken.
  EXPECT_TRUE(::SendMessageW(window_.StandardToolbar(), TB_ISBUTTONENABLED, ids::ScreenshotCommand, 0));
}

TEST_F(PickModes, ADragShowsTheMousePositionOnlyWhenAskedTo) {
  HWND target = fixture_->Window("edit_single");
  for (bool shown : {false, true}) {
    if (window_.State().Option(ViewOption::MouseCoordinates) != shown)
      window_.RunCommand(ids::MouseCoordinatesCommand);
    ::SendMessageW(window_.StatusBar(), SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(L""));
    MouseTo(PickButtonCentre());
    Button(true);
    MouseTo(CentreOf(target));
    wchar_t text[64] = {};
    ::SendMessageW(window_.StatusBar(), SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(text[0] != L'\0', shown) << text;
    Button(false);
  }
}

TEST_F(PickModes, CtrlReachesADisabledButton) {
  HWND disabled = fixture_->Window("button_disabled");
  MouseTo(PickButtonCentre());
  Button(true);
  MouseTo(CentreOf(disabled));
  EXPECT_NE(window_.State().CurrentHandle(), disabled) << "without Ctrl the parent is chosen";
  Key(VK_CONTROL, true);
  MouseTo(POINT{CentreOf(disabled).x + 1, CentreOf(disabled).y});
  EXPECT_TRUE(Eventually([&] { return window_.State().CurrentHandle() == disabled; }));
  Key(VK_CONTROL, false);
  Button(false);
}

TEST_F(PickModes, UnderTheMouseFollowsTheCursor) {
  ::SendMessageW(window_.hwnd(), WM_COMMAND, ids::UnderMouseCommand, 0);
  EXPECT_EQ(window_.State().ViewMode(), TViewMode::vmUnderMouse);
  HWND target = fixture_->Window("edit_multi");
  MouseTo(CentreOf(target));
  test::PumpMessagesFor(200);
  EXPECT_TRUE(Eventually([&] { return window_.State().CurrentHandle() == target; }));
}

TEST_F(PickModes, ForegroundModeSelectsAnotherProgramsWindowButNotOurs) {
  ::SendMessageW(window_.hwnd(), WM_COMMAND, ids::ForegroundModeCommand, 0);
  EXPECT_EQ(window_.State().ViewMode(), TViewMode::vmForeground);
  HWND other = fixture_->Window("apostrophe");
  ASSERT_TRUE(ForceForegroundWindow(other));
  EXPECT_TRUE(Eventually([&] { return window_.State().CurrentHandle() == other; }));
  EXPECT_TRUE(::SendMessageW(window_.StandardToolbar(), TB_ISBUTTONENABLED, ids::TopMostCommand, 0));
  // Activating the program itself changes nothing.
  ForceForegroundWindow(window_.hwnd());
  test::PumpMessagesFor(300);
  EXPECT_EQ(window_.State().CurrentHandle(), other);
}

TEST_F(PickModes, FollowFocusSelectsTheFocusedControlOfAnotherProgram) {
  ::SendMessageW(window_.hwnd(), WM_COMMAND, ids::FollowFocusCommand, 0);
  EXPECT_EQ(window_.State().ViewMode(), TViewMode::vmFollowFocus);
  for (const char* name : {"edit_single", "dialog_edit"}) {
    HWND edit = fixture_->Window(name);
    MouseTo(CentreOf(edit));  // a click gives the control the keyboard focus
    Button(true);
    Button(false);
    EXPECT_TRUE(Eventually([&] { return window_.State().CurrentHandle() == edit; })) << name;
  }
}

TEST_F(PickModes, ShiftF9MovesToTheNextMode) {
  struct Step {
    unsigned from;
    TViewMode next;
  };
  const Step cycle[] = {{ids::UnderMouseCommand, TViewMode::vmFollowFocus},
                        {ids::FollowFocusCommand, TViewMode::vmForeground},
                        {ids::ForegroundModeCommand, TViewMode::vmPickWindow},
                        {ids::PickWindowCommand, TViewMode::vmUnderMouse}};
  for (const auto& step : cycle) {
    ::SendMessageW(window_.hwnd(), WM_COMMAND, step.from, 0);
    ::SendMessageW(window_.hwnd(), WM_COMMAND, ids::NextPickModeCommand, 0);
    EXPECT_EQ(window_.State().ViewMode(), step.next) << step.from;
    EXPECT_FALSE(window_.State().Dragging()) << "the cycle never starts a drag";
  }
}

TEST(WindowFrame, DrawingTwiceRestoresTheScreen) {
  // A window of this process: Wine keeps every process's window surface to
  // itself, so only our own drawing can be read back here.
  HWND target =
      ::CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"", WS_POPUP | WS_VISIBLE | SS_WHITERECT, 100,
                        100, 200, 120, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(target, nullptr);
  test::PumpMessagesFor(200);
  auto pixel = [target](int x, int y) {
    HDC dc = ::GetWindowDC(target);
    COLORREF c = ::GetPixel(dc, x, y);
    ::ReleaseDC(target, dc);
    return c;
  };
  const POINT onFrame{2, 60}, inside{100, 60};
  COLORREF before = pixel(onFrame.x, onFrame.y);
  COLORREF insideBefore = pixel(inside.x, inside.y);
  DrawWindowFrame(target);
  EXPECT_NE(pixel(onFrame.x, onFrame.y), before);
  EXPECT_EQ(pixel(inside.x, inside.y), insideBefore) << "only the border is drawn";
  DrawWindowFrame(target);
  EXPECT_EQ(pixel(onFrame.x, onFrame.y), before);
  ::DestroyWindow(target);
}

TEST(ChildWindowAt, FindsDisabledControlsWindowFromPointSkips) {
  test::FixtureProcess fixture;
  HWND disabled = fixture.Window("button_disabled");
  POINT p = CentreOf(disabled);
  EXPECT_NE(::WindowFromPoint(p), disabled);
  EXPECT_EQ(ChildWindowAt(p), disabled);
}

}  // namespace
}  // namespace quilbo
