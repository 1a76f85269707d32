// The windows that paint themselves take the skin's colours: a light and a
// dark skin, read back from the screen, so a window that keeps the system's
// colours fails. And the Skin menu is the table of built-in skins.
#include <windows.h>
// after windows.h
#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>

#include "app/commands.h"
#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "app/window_views.h"
#include "inspector/object_inspector.h"
#include "portable/skins.h"
#include "script/script_editor_frame.h"
#include "tools/colour_picker.h"
#include "viewer/content_viewer.h"
#include "win/skin_switch.h"
#include "win/tree_list.h"
#include "win/unicode.h"

namespace quilbo {
namespace {

void Pump() {
  for (int round = 0; round < 5; ++round) {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    ::Sleep(30);
  }
}

// A pixel of the client area, counted from its right (x < 0) or bottom
// (y < 0) edge where the number is negative.
COLORREF PixelAt(HWND window, int x, int y) {
  ::RedrawWindow(window, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  Pump();
  RECT client{};
  ::GetClientRect(window, &client);
  HDC dc = ::GetDC(window);
  const COLORREF pixel =
      ::GetPixel(dc, x < 0 ? client.right + x : x, y < 0 ? client.bottom + y : y);
  ::ReleaseDC(window, dc);
  return pixel;
}

// A pixel near the bottom-right corner, where no row or text reaches.
COLORREF CornerPixel(HWND window) { return PixelAt(window, -4, -4); }

struct SkinCase {
  const char* name;
  bool dark;
};
constexpr SkinCase kSkinCases[] = {{"Sand", false}, {"Midnight", true}};

class SkinnedWindows : public ::testing::Test {
 protected:
  void TearDown() override { win::SwitchSkin(kStandardSkin); }
};

TEST(SkinMenu, EntriesFollowTheBuiltInSkinsInOrder) {
  const auto skins = BuiltInSkins();
  ASSERT_EQ(skins.size(), 7u);
  const Command* standard = CommandRow(ids::NoSkinCommand);
  ASSERT_NE(standard, nullptr);
  EXPECT_STREQ(standard->textKey, "NoSkinCommand");
  for (size_t i = 1; i < skins.size(); ++i) {
    const Command* row = CommandRow(ids::FirstSkinCommand + static_cast<unsigned>(i) - 1);
    ASSERT_NE(row, nullptr) << i;
    ASSERT_NE(row->fixedText, nullptr) << i;
    EXPECT_EQ(row->fixedText, SkinMenuCaption(skins[i].description)) << i;
    EXPECT_GT(row->menu.order, standard->menu.order);
  }
}

TEST_F(SkinnedWindows, TreeInspectorAndViewerPaintWithTheSkinsWindowColour) {
  TfrmQuilbo::RegisterClass();
  TfrmQuilbo main;
  ASSERT_TRUE(main.Create());
  TfrmOI inspector;
  TfrmOI::Host host;
  host.mainWindow = main.hwnd();
  ASSERT_TRUE(inspector.Create(host));
  main.SetInspector(&inspector);
  ::ShowWindow(main.hwnd(), SW_SHOW);
  ASSERT_TRUE(main.RunCommand(ids::WindowTreeCommand));

  for (const SkinCase& skinCase : kSkinCases) {
    SCOPED_TRACE(skinCase.name);
    auto index = FindSkinByName(skinCase.name);
    ASSERT_TRUE(index.has_value());
    ASSERT_EQ(BuiltInSkins()[*index].dark, skinCase.dark);
    ASSERT_TRUE(main.RunCommand(ids::FirstSkinCommand + static_cast<unsigned>(*index) - 1));
    ASSERT_EQ(win::CurrentSkinIndex(), *index);
    EXPECT_TRUE(main.State().CurrentHandle() == nullptr) << "choosing a skin empties the tree";
    const COLORREF window = win::ToColorRef(win::CurrentSkin().colors.window);

    ::ShowWindow(inspector.hwnd(), SW_HIDE);
    EXPECT_EQ(CornerPixel(main.Views()->TreeControl().hwnd()), window) << "tree";

    ::ShowWindow(inspector.hwnd(), SW_SHOW);
    ::SetWindowPos(inspector.hwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(CornerPixel(inspector.listHandle()), window) << "inspector";
    ::ShowWindow(inspector.hwnd(), SW_HIDE);

    viewer::TfrmInfo2& shown = viewer::frmInfo2(main.hwnd());
    shown.SetList({});
    shown.Open(viewer::ViewerPage::List, false);
    EXPECT_EQ(CornerPixel(shown.PageControl(viewer::ViewerPage::List)), window) << "viewer list";
    shown.SetText(L"x");
    shown.Open(viewer::ViewerPage::Text, false);
    EXPECT_EQ(CornerPixel(shown.PageControl(viewer::ViewerPage::Text)), window) << "viewer editor";
    shown.Close();
  }
  ::DestroyWindow(main.hwnd());
}

// The script editor's bar and output pane, and the colour picker, in a light
// and a dark skin: chosen before the window exists and switched while it is open.
TEST_F(SkinnedWindows, ScriptEditorAndColourPickerFollowTheSkin) {
  HWND owner = ::CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 nullptr, nullptr);
  viewer::TfrmInfo2& shown = viewer::frmInfo2(owner);
  script::TframePScript& frame = script::TframePScript::framePScript(shown.ScriptPageHost(), {});
  frame.ScriptMemo().SetText(L"begin end.");
  tools::TfrmColorPicker picker;

  for (const SkinCase& skinCase : kSkinCases) {
    SCOPED_TRACE(skinCase.name);
    win::SwitchSkin(*FindSkinByName(skinCase.name));
    const SkinColors& c = win::CurrentSkin().colors;
    if (!picker.hwnd()) {
      ASSERT_TRUE(picker.Create(owner));
    }

    shown.Open(viewer::ViewerPage::Script, false);
    // The bar's free end shows the frame's face; the pane's inside its left edge.
    EXPECT_EQ(PixelAt(frame.hwnd(), -4, 4), win::ToColorRef(c.face)) << "script editor bar";
    EXPECT_EQ(PixelAt(frame.MemoDebug(), 4, -4), win::ToColorRef(c.window)) << "output pane";
    shown.Close();

    ::ShowWindow(picker.hwnd(), SW_SHOWNOACTIVATE);
    ::SetWindowPos(picker.hwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(CornerPixel(picker.hwnd()), win::ToColorRef(c.face)) << "colour picker";
    EXPECT_EQ(PixelAt(picker.ControlWindow(tools::TfrmColorPicker::edHtmlColor), -4, 4),
              win::ToColorRef(c.field))
        << "colour picker field";
    ::ShowWindow(picker.hwnd(), SW_HIDE);
  }
  ::DestroyWindow(picker.hwnd());
  ::DestroyWindow(owner);
}

}  // namespace
}  // namespace quilbo
