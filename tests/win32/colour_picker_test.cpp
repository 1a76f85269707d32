// The colour picker as a user drives it: a drag from its picker button over
// a window painted in known colours.
#include "tools/colour_picker.h"

#include <gtest/gtest.h>

#include "support/fixture_process.h"
#include "support/input.h"
#include "support/test_pictures.h"
#include "win/clipboard.h"

namespace quilbo::tools {
namespace {

using Control = TfrmColorPicker::Control;

// The stripe colours, left to right. kSample has three different bytes so a wrong byte order
// shows: its constant notation is $00563412, blue first, then green, then red.
const COLORREF kRed = RGB(255, 0, 0), kSample = RGB(0x12, 0x34, 0x56), kMaroon = RGB(0x80, 0, 0);

class ColourPicker : public ::testing::Test {
 protected:
  // The picker must exist and be shown before its frame is measured. The 300 ms pump lets both
  // windows paint before any pixel under the pointer is read.
  void SetUp() override {
    ASSERT_TRUE(picker_.Create(nullptr));
    ::ShowWindow(picker_.hwnd(), SW_SHOW);
    // Beside the picker, never under it.
    RECT frame{};
    ::GetWindowRect(picker_.hwnd(), &frame);
    // A 300 by 100 window 20 pixels below the picker's bottom edge, painted as three stripes, so a
    // stripe's centre never lies on the picker itself.
    stripes_ =
        std::make_unique<test::PaintedWindow>(RECT{10, frame.bottom + 20, 310, frame.bottom + 120},
                                              std::vector<COLORREF>{kRed, kSample, kMaroon}, true);
    ::SetForegroundWindow(picker_.hwnd());
    test::PumpMessagesFor(300);
  }
  // Releases the left button after every test, so one that fails mid-drag does not leave it held
  // for the next.
  void TearDown() override { test::Button(false); }

  std::wstring Field(Control control) const { return picker_.ControlText(control); }
  // Checks all five fields at once. The red, green and blue fields each hold two upper-case hex
  // digits.
  void ExpectShows(const wchar_t* html, const wchar_t* constant, const wchar_t* red,
                   const wchar_t* green, const wchar_t* blue) {
    EXPECT_EQ(Field(Control::edHtmlColor), html);
    EXPECT_EQ(Field(Control::EditDelphColor), constant);
    EXPECT_EQ(Field(Control::edR), red);
    EXPECT_EQ(Field(Control::edG), green);
    EXPECT_EQ(Field(Control::edB), blue);
  }
  // The mouse helpers take screen coordinates, so the centre of the button's client rectangle is
  // converted before use.
  POINT PickerButton() const {
    RECT button = picker_.PickerButtonRect();
    POINT centre{(button.left + button.right) / 2, (button.top + button.bottom) / 2};
    ::ClientToScreen(picker_.hwnd(), &centre);
    return centre;
  }
  // Presses on the picker button and moves to the stripe, button still down.
  void DragTo(size_t stripe) {
    test::MouseTo(PickerButton());
    test::Button(true);
    test::MouseTo(stripes_->StripeCentre(stripe));
  }

  TfrmColorPicker picker_;
  std::unique_ptr<test::PaintedWindow> stripes_;
};

// A new picker starts from black, with the brightness bar at 0 and the magnifier at level 50 but
// not yet shown.
TEST_F(ColourPicker, FreshPickerShowsBlackWithTheMagnifierHidden) {
  ExpectShows(L"#000000", L"clBlack", L"00", L"00", L"00");
  EXPECT_EQ(picker_.BrightnessPosition(), 0);
  EXPECT_EQ(picker_.SwatchColour(), RGB(0, 0, 0));
  EXPECT_FALSE(::IsWindowVisible(picker_.Zoom().hwnd()));
  EXPECT_EQ(picker_.Zoom().Level(), 50);
  EXPECT_FALSE(picker_.Picking());
}

// While the left button stays down, each move re-reads the pixel under the pointer and updates the
// fields and the swatch. The release stops picking but keeps the last colour.
TEST_F(ColourPicker, DragReadsThePixelUnderThePointerAndMagnifiesIt) {
  DragTo(0);
  EXPECT_TRUE(picker_.Picking());
  ExpectShows(L"#FF0000", L"clRed", L"FF", L"00", L"00");
  test::MouseTo(stripes_->StripeCentre(1));
  ExpectShows(L"#123456", L"$00563412", L"12", L"34", L"56");
  EXPECT_EQ(picker_.SwatchColour(), kSample);
  test::PumpMessagesFor(300);  // the magnifier refreshes every 100 ms
  // The centre cell is where the magnifier draws the pixel under the pointer. Its midpoint is
  // sampled and compared with the stripe's colour.
  const RECT cell = picker_.Zoom().CentreCell();
  EXPECT_EQ(
      picker_.Zoom().ShownColourAt({(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2}),
      kSample);
  test::Button(false);
  EXPECT_FALSE(picker_.Picking());
  EXPECT_FALSE(picker_.Zoom().Active());
  EXPECT_TRUE(::IsWindowVisible(picker_.Zoom().hwnd())) << "it keeps its last picture";
  // Moves after the release change nothing.
  test::MouseTo(stripes_->StripeCentre(0));
  ExpectShows(L"#123456", L"$00563412", L"12", L"34", L"56");
}

// Picks maroon (0x80, 0, 0) and then moves the brightness bar. Each step blends from the picked
// colour, not from the one shown last.
TEST_F(ColourPicker, BrightnessBarWorksFromThePickedColour) {
  DragTo(2);
  test::Button(false);
  ExpectShows(L"#800000", L"clMaroon", L"80", L"00", L"00");
  struct Step {
    int position;
    const wchar_t* html;
  };
  // Positive positions blend towards white and negative ones towards black, truncating. At 40, red
  // is 128 + (255 − 128) × 40 / 100 = 178.8 → 0xB2 and green is 255 × 40 / 100 = 102 = 0x66. At
  // -50, red is 128 × 50 / 100 = 64 = 0x40.
  const Step steps[] = {{50, L"#BF7F7F"},  {100, L"#FFFFFF"},  {0, L"#800000"},
                        {-50, L"#400000"}, {-100, L"#000000"}, {40, L"#B26666"}};
  for (const Step& step : steps) {
    picker_.SetBrightnessPosition(step.position);
    EXPECT_EQ(picker_.BrightnessPosition(), step.position);
    EXPECT_EQ(Field(Control::edHtmlColor), step.html) << step.position;
  }
  // The constant notation of #B26666: $00, then blue, green and red.
  EXPECT_EQ(Field(Control::EditDelphColor), L"$006666B2");
  // A pick with the bar at 40 shows the new colour and puts the bar back.
  DragTo(0);
  test::Button(false);
  // A new pick resets the bar to 0, so the new colour is shown unblended. At 100, red turns into
  // white, which has a named constant.
  EXPECT_EQ(picker_.BrightnessPosition(), 0);
  ExpectShows(L"#FF0000", L"clRed", L"FF", L"00", L"00");
  picker_.SetBrightnessPosition(100);
  EXPECT_EQ(Field(Control::EditDelphColor), L"clWhite");
}

// A right press on the picker button does not start a pick. Once a left-button pick runs, however,
// a right press and release ends it.
TEST_F(ColourPicker, RightButtonStartsNothingAndAnyReleaseEndsAPick) {
  test::MouseTo(PickerButton());
  test::Button(true, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
  test::MouseTo(stripes_->StripeCentre(0));
  EXPECT_FALSE(picker_.Picking());
  ExpectShows(L"#000000", L"clBlack", L"00", L"00", L"00");
  test::Button(false, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
  DragTo(0);
  ASSERT_TRUE(picker_.Picking());
  test::Button(true, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
  test::Button(false, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
  EXPECT_FALSE(picker_.Picking()) << "releasing the right button ends the pick";
}

// "Zoom in" magnifies: each screen pixel is drawn larger; "Zoom out" shows
// more of the screen, each pixel smaller.
TEST_F(ColourPicker, ZoomInMagnifiesAndZoomOutShowsMore) {
  // BM_CLICK runs the button's own click handling and returns only when it is done.
  auto click = [&](Control button) {
    ::SendMessageW(picker_.ControlWindow(button), BM_CLICK, 0, 0);
  };
  // The width of the centre cell is how wide one screen pixel is drawn, so it grows as the picker
  // zooms in.
  auto pixelWidth = [&] {
    const RECT cell = picker_.Zoom().CentreCell();
    return cell.right - cell.left;
  };
  const int start = pixelWidth();
  click(Control::ZoomInButton);
  EXPECT_GT(pixelWidth(), start);
  // The level falls with each zoom in and stops at 6. The repeated 6 shows that the third click
  // changes nothing.
  for (int expected : {12, 6, 6}) {
    click(Control::ZoomInButton);
    EXPECT_EQ(picker_.Zoom().Level(), expected);
  }
  const int largest = pixelWidth();
  click(Control::ZoomOutButton);
  EXPECT_LT(pixelWidth(), largest);
  // Twelve clicks are more than enough to reach the far end, where the level stays at
  // kLargestZoomLevel.
  for (int i = 0; i < 12; ++i) click(Control::ZoomOutButton);
  EXPECT_EQ(picker_.Zoom().Level(), kLargestZoomLevel);
  EXPECT_LT(pixelWidth(), start);
}

TEST_F(ColourPicker, BothCopyButtonsCopyTheConstantNotation) {
  DragTo(0);
  test::Button(false);
  for (Control button : {Control::CopyHexButton, Control::CopyDelphiButton}) {
    // Emptying the clipboard first keeps text left by the previous button from passing the check.
    win::PutTextOnClipboard(nullptr, L"");
    ::SendMessageW(picker_.ControlWindow(button), BM_CLICK, 0, 0);
    EXPECT_EQ(test::ClipboardText(), L"clRed") << "not the HTML notation";
  }
  // What the field holds by hand is what is copied.
  ::SetWindowTextW(picker_.ControlWindow(Control::EditDelphColor), L"$00ABCDEF");
  ::SendMessageW(picker_.ControlWindow(Control::CopyHexButton), BM_CLICK, 0, 0);
  EXPECT_EQ(test::ClipboardText(), L"$00ABCDEF");
}

TEST(ColourPickerScreen, PointsOffTheScreenHaveNoColour) {
  // A point far outside every monitor yields an empty optional rather than a colour.
  EXPECT_FALSE(GetScreenPixel(POINT{-30000, -30000}));
  test::PaintedWindow window({40, 40, 240, 140}, {kSample}, true);
  test::PumpMessagesFor(300);
  // The middle of the 200 by 100 window painted at (40, 40).
  const POINT centre{140, 100};
  EXPECT_EQ(GetScreenPixel(centre), std::optional<Colour>(kSample));
}

// Written by the timer procedure, which cannot capture anything, and read by the test once the
// modal picker returns.
HWND ownerWindow = nullptr;
bool ownerHiddenWhileOpen = false;
bool pickerFound = false;

// Notes whether the picker is up and its owner hidden, then presses Enter in a field.
void CALLBACK PressEnterInPicker(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  // Found by its window class name, since the modal call gives the test no handle while it runs.
  HWND picker = ::FindWindowW(L"TfrmColorPicker", nullptr);
  pickerFound = picker && ::IsWindowVisible(picker);
  ownerHiddenWhileOpen = !::IsWindowVisible(ownerWindow);
  if (picker)
    ::PostMessageW(::GetDlgItem(picker, TfrmColorPicker::edHtmlColor), WM_KEYDOWN, VK_RETURN, 0);
}

// The owner is hidden while the picker is open and comes back when Enter closes it.
TEST(ColourPickerModal, EnterClosesItAndTheOwnerReturns) {
  test::PaintedWindow owner({500, 40, 700, 140}, {kRed}, true);
  test::PumpMessagesFor(200);
  ownerWindow = owner.hwnd();
  ::SetTimer(nullptr, 0, 700, &PressEnterInPicker);
  // Blocks until the picker closes. The timer set just before therefore fires inside the picker's
  // own message loop 700 ms later.
  ShowColorPicker(owner.hwnd());
  EXPECT_TRUE(pickerFound);
  EXPECT_TRUE(ownerHiddenWhileOpen);
  EXPECT_TRUE(::IsWindowVisible(owner.hwnd()));
}

}  // namespace
}  // namespace quilbo::tools
