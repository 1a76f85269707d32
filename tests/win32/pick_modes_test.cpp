// Choosing windows as a user does: the finder dragged with the mouse across
// another program's windows, and the modes the timer drives.
#include <windows.h>
// after windows.h
#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/commands.h"
#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "app/window_views.h"
#include "core/window_actions.h"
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
  // Polls up to 20 times with 50 ms of message pumping between checks, so about one second in all,
  // then checks once more so the final state decides the result.
  for (int i = 0; i < 20 && !pred(); ++i) test::PumpMessagesFor(50);
  return pred();
}

POINT CentreOf(HWND h) {
  RECT r{};
  ::GetWindowRect(h, &r);
  // Integer halves of the window rectangle, in screen coordinates: left 100 and right 205 give x =
  // 152.
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Enumeration callback: adds each visible window that has all three extended styles to the vector
// passed in LPARAM, and returns TRUE so the enumeration goes on.
BOOL CALLBACK CollectFrame(HWND w, LPARAM found) {
  const LONG_PTR wanted = WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOPMOST;
  // The masked style must equal all three bits, so a window that is only topmost, or only layered,
  // is not counted as a frame.
  if (::IsWindowVisible(w) && (::GetWindowLongPtrW(w, GWL_EXSTYLE) & wanted) == wanted)
    reinterpret_cast<std::vector<HWND>*>(found)->push_back(w);
  return TRUE;
}

// The frames this thread shows: visible topmost windows the mouse passes through.
std::vector<HWND> ShownFrames() {
  std::vector<HWND> frames;
  ::EnumThreadWindows(::GetCurrentThreadId(), CollectFrame, reinterpret_cast<LPARAM>(&frames));
  return frames;
}

// The rectangle of the one frame shown, empty when there is none or several.
RECT FrameArea() {
  RECT r{};
  const auto frames = ShownFrames();
  // With zero or several frames the zero-initialised rectangle is returned unchanged.
  if (frames.size() == 1) ::GetWindowRect(frames[0], &r);
  return r;
}

bool FramedExactly(HWND target) {
  RECT want{};
  ::GetWindowRect(target, &want);
  const RECT got = FrameArea();
  // When no frame or several are shown, the empty rectangle fails to match any target with a
  // non-empty area.
  return ::EqualRect(&want, &got) != FALSE;
}

// Each test gets a freshly created main window; fixture_->Window(name) yields a handle of the
// other program by name.
class PickModes : public test::SharedFixtureTest<PickModes> {
 protected:
  void SetUp() override {
    // The window class is registered before Create, which needs it.
    TfrmQuilbo::RegisterClass();
    ASSERT_TRUE(window_.Create());
    // Out of the fixture's way, at the screen's right edge.
    RECT r{};
    ::GetWindowRect(window_.hwnd(), &r);
    int width = r.right - r.left;
    ::SetWindowPos(window_.hwnd(), HWND_TOPMOST, ::GetSystemMetrics(SM_CXSCREEN) - width, 0, 0, 0,
                   SWP_NOSIZE | SWP_SHOWWINDOW);
    // Lets the window finish showing and painting before the test moves the mouse.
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
  // Pressing the mouse on the finder button starts the drag: capture, hidden menu bar.
  MouseTo(PickButtonCentre());
  Button(true);
  EXPECT_TRUE(window_.State().Dragging());
  EXPECT_EQ(::GetCapture(), window_.hwnd());
  EXPECT_EQ(::GetMenu(window_.hwnd()), nullptr) << "the menu bar is hidden while dragging";

  MouseTo(CentreOf(a));
  EXPECT_TRUE(Eventually([&] { return window_.State().CurrentHandle() == a; }));
  EXPECT_TRUE(FramedExactly(a)) << "the control under the finder is framed";
  MouseTo(CentreOf(b));
  EXPECT_TRUE(Eventually([&] { return window_.State().CurrentHandle() == b; }));
  EXPECT_TRUE(FramedExactly(b)) << "one frame at a time";
  // Over the program's own window nothing changes.
  MouseTo(CentreOf(window_.hwnd()));
  EXPECT_TRUE(Eventually([&] { return window_.State().CurrentHandle() == b; }));
  EXPECT_TRUE(FramedExactly(b));
  MouseTo(CentreOf(a));
  EXPECT_TRUE(Eventually([&] { return window_.State().CurrentHandle() == a; }));
  EXPECT_TRUE(FramedExactly(a));

  // Releasing ends the drag: the frame goes, capture and the menu bar return, and the last control
  // stays selected in the pick-window mode.
  Button(false);
  EXPECT_TRUE(ShownFrames().empty()) << "releasing the mouse removes the frame";
  EXPECT_FALSE(window_.State().Dragging());
  EXPECT_NE(::GetCapture(), window_.hwnd());
  EXPECT_NE(::GetMenu(window_.hwnd()), nullptr) << "the menu bar comes back";
  EXPECT_TRUE(Eventually([&] { return window_.State().CurrentHandle() == a; }));
  EXPECT_EQ(window_.State().ViewMode(), TViewMode::vmPickWindow);
  EXPECT_TRUE(::SendMessageW(window_.PickToolbar(), TB_ISBUTTONCHECKED, ids::PickWindowCommand, 0));
  // The end of a drag is when a screenshot may be taken.
  EXPECT_TRUE(::SendMessageW(window_.StandardToolbar(), TB_ISBUTTONENABLED, ids::ScreenshotCommand, 0));
}

int FinderGlyph(HWND bar) {
  TBBUTTONINFOW info{};
  info.cbSize = sizeof info;
  info.dwMask = TBIF_IMAGE;
  ::SendMessageW(bar, TB_GETBUTTONINFOW, ids::PickWindowCommand, reinterpret_cast<LPARAM>(&info));
  return info.iImage;
}

TEST_F(PickModes, ADragPutsTheTreeHeaderAndTheFinderGlyphAwayUntilItEnds) {
  window_.RunCommand(ids::TreeInColumnsCommand);
  win::TreeList& tree = window_.Views()->TreeControl();
  ASSERT_TRUE(tree.HeaderShown());
  const int glyph = FinderGlyph(window_.PickToolbar());
  ASSERT_GE(glyph, 0);
  // Released as usual, or cancelled: another window takes the mouse.
  for (bool cancelled : {false, true}) {
    SCOPED_TRACE(cancelled ? "cancelled" : "released");
    MouseTo(PickButtonCentre());
    Button(true);
    ASSERT_TRUE(window_.State().Dragging());
    EXPECT_FALSE(tree.HeaderShown());
    EXPECT_FALSE(::IsWindowVisible(tree.Header()));
    EXPECT_EQ(tree.HeaderHeight(), 0) << "the rows start at the top";
    EXPECT_EQ(FinderGlyph(window_.PickToolbar()), I_IMAGENONE) << "the cross-hair is in the hand";
    MouseTo(CentreOf(fixture_->Window("edit_single")));
    if (cancelled) {
      ::ReleaseCapture();
      EXPECT_TRUE(Eventually([&] { return !window_.State().Dragging(); }));
    }
    // Releases the physical button in both passes so the next pass starts from a clean mouse
    // state.
    Button(false);
    EXPECT_TRUE(Eventually([&] { return !window_.State().Dragging(); }));
    EXPECT_TRUE(tree.HeaderShown());
    EXPECT_GT(tree.HeaderHeight(), 0);
    EXPECT_EQ(FinderGlyph(window_.PickToolbar()), glyph);
  }
}

// How dark the caption strip of a button is, as the bar paints itself.
int CaptionInk(HWND bar, unsigned id) {
  RECT client{};
  ::GetClientRect(bar, &client);
  RECT button{};
  ::SendMessageW(bar, TB_GETRECT, id, reinterpret_cast<LPARAM>(&button));
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  // The client rectangle starts at 0,0, so right and bottom are its width and height.
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, client.right, client.bottom);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
  ::SendMessageW(bar, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
  // The caption sits under the glyph; the edges of a pressed button stay out.
  // Only the dark pixels of the letters count: a pressed button's lighter,
  // patterned face would otherwise weigh more than the wider strokes.
  int ink = 0;
  // Rows from 4 pixels below the button's middle to 3 above its bottom, columns inset 3 from each
  // side.
  for (int y = (button.top + button.bottom) / 2 + 4; y < button.bottom - 3; ++y)
    for (int x = button.left + 3; x < button.right - 3; ++x) {
      const COLORREF c = ::GetPixel(dc, x, y);
      const int light = GetRValue(c) + GetGValue(c) + GetBValue(c);
      // A pixel counts only if its channel sum is below 384, weighted by darkness: black adds 765,
      // grey 100,100,100 adds 465, grey 200,200,200 adds nothing.
      if (light < 3 * 128) ink += 3 * 255 - light;
    }
  ::SelectObject(dc, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
  return ink;
}

TEST_F(PickModes, OnlyThePressedModesCaptionIsBold) {
  const unsigned modes[] = {ids::PickWindowCommand, ids::ForegroundModeCommand,
                            ids::FollowFocusCommand, ids::UnderMouseCommand};
  HWND bar = window_.PickToolbar();
  // At start the window list shows: no mode is pressed.
  std::vector<int> normal;
  // Baseline ink of each caption while the window list shows and no mode is pressed.
  for (unsigned mode : modes) normal.push_back(CaptionInk(bar, mode));
  for (unsigned pressed : modes) {
    window_.RunCommand(pressed);
    for (size_t i = 0; i < std::size(modes); ++i) {
      SCOPED_TRACE(std::to_string(pressed) + " pressed, button " + std::to_string(modes[i]));
      const int ink = CaptionInk(bar, modes[i]);
      // With a baseline of 8000 the pressed caption must exceed 9000, and every other one stay at
      // or below 8500.
      if (modes[i] == pressed)
        EXPECT_GT(ink, normal[i] + normal[i] / 8) << "bold strokes are wider";
      else
        EXPECT_LE(ink, normal[i] + normal[i] / 16);
    }
  }
  // Returning to the window list must bring every caption back within the same tolerance.
  window_.RunCommand(ids::WindowListCommand);
  for (size_t i = 0; i < std::size(modes); ++i)
    EXPECT_LE(CaptionInk(bar, modes[i]), normal[i] + normal[i] / 16) << "back to normal";
}

TEST_F(PickModes, ADragShowsTheMousePositionOnlyWhenAskedTo) {
  HWND target = fixture_->Window("edit_single");
  for (bool shown : {false, true}) {
    // The option is toggled only when it differs, so the first pass runs with it off and the
    // second with it on.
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
  // A new point one pixel to the right makes the mouse move again while Ctrl is down, so the
  // choice is made afresh.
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
  // Gives the mode's timer time to notice the cursor's position.
  test::PumpMessagesFor(200);
  EXPECT_TRUE(Eventually([&] { return window_.State().CurrentHandle() == target; }));
}

TEST_F(PickModes, ForegroundModeSelectsAnotherProgramsWindowButNotOurs) {
  ::SendMessageW(window_.hwnd(), WM_COMMAND, ids::ForegroundModeCommand, 0);
  EXPECT_EQ(window_.State().ViewMode(), TViewMode::vmForeground);
  HWND other = fixture_->Window("apostrophe");
  ASSERT_TRUE(ForceForegroundWindow(other));
  EXPECT_TRUE(Eventually([&] { return window_.State().CurrentHandle() == other; }));
  // Once another program's window is selected, the TopMost command becomes available.
  EXPECT_TRUE(::SendMessageW(window_.StandardToolbar(), TB_ISBUTTONENABLED, ids::TopMostCommand, 0));
  // Activating the program itself changes nothing.
  ForceForegroundWindow(window_.hwnd());
  test::PumpMessagesFor(300);
  EXPECT_EQ(window_.State().CurrentHandle(), other);
}

TEST_F(PickModes, FollowFocusSelectsTheFocusedControlOfAnotherProgram) {
  ::SendMessageW(window_.hwnd(), WM_COMMAND, ids::FollowFocusCommand, 0);
  EXPECT_EQ(window_.State().ViewMode(), TViewMode::vmFollowFocus);
  // Two controls in turn: a single-line edit and an edit inside a dialog.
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
  // Each step selects a mode, then asks for the next one; the last step wraps from pick-window
  // back to under-the-mouse.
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

TEST(WindowFrame, FramesAControlOfAnotherProgramAndTheSecondDrawingRemovesIt) {
  test::FixtureProcess fixture;
  HWND target = fixture.Window("edit_multi");
  RECT area{};
  ASSERT_TRUE(::GetWindowRect(target, &area));
  // No frame may be present before drawing, or the count below would be off.
  ASSERT_TRUE(ShownFrames().empty());

  DrawWindowFrame(target);
  const auto frames = ShownFrames();
  ASSERT_EQ(frames.size(), 1u) << "a control inside another program gets a frame";
  RECT placed{};
  ::GetWindowRect(frames[0], &placed);
  EXPECT_TRUE(::EqualRect(&placed, &area)) << "laid exactly over the control";
  // The 3-pixel ring only: the control stays visible inside it.
  HRGN ring = ::CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(::GetWindowRgn(frames[0], ring), ERROR);
  const int height = area.bottom - area.top;
  // Region points are relative to the frame's top-left: x = 1 lies in the 3-pixel ring and x = 4
  // lies in the hole.
  EXPECT_TRUE(::PtInRegion(ring, 1, height / 2));
  EXPECT_FALSE(::PtInRegion(ring, 4, height / 2));
  ::DeleteObject(ring);
  // Click-through: the mouse still finds the control on the frame itself.
  const POINT onFrame{area.left + 1, (area.top + area.bottom) / 2};
  // The frame is expected to be skipped by WindowFromPoint, so the point one pixel inside the left
  // edge still finds the control.
  EXPECT_EQ(::WindowFromPoint(onFrame), target);
  EXPECT_NE(::GetForegroundWindow(), frames[0]) << "the frame never takes the focus";

  // The second call with the same window removes the frame rather than drawing another.
  DrawWindowFrame(target);
  EXPECT_TRUE(ShownFrames().empty()) << "drawn twice: shown, then removed";
}

TEST(WindowFrame, FlashingEndsWithoutAFrame) {
  test::FixtureProcess fixture;
  FlashControl(fixture.Window("button_enabled"));
  FlashWindowPosition(fixture.Window("edit_single"));
  // Both flashing calls are checked right after they return, so each must have removed its frame
  // by then.
  EXPECT_TRUE(ShownFrames().empty());
}

TEST(ChildWindowAt, FindsDisabledControlsWindowFromPointSkips) {
  test::FixtureProcess fixture;
  HWND disabled = fixture.Window("button_disabled");
  POINT p = CentreOf(disabled);
  // WindowFromPoint does not return the disabled button at its own centre, while ChildWindowAt
  // does.
  EXPECT_NE(::WindowFromPoint(p), disabled);
  EXPECT_EQ(ChildWindowAt(p), disabled);
}

}  // namespace
}  // namespace quilbo
