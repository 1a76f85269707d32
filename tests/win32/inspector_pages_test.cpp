// The inspector's Styles, Class and Process pages, created in this process,
// inspecting the fixture's windows: filled when shown, style check boxes that
// change the window, rows and pages copied.
#include <gtest/gtest.h>

#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <optional>
#include <string>
#include <vector>

#include "core/window_system.h"
#include "inspector/object_inspector.h"
#include "portable/skins.h"
#include "portable/texts/texts.h"
#include "support/fixture_process.h"
#include "win/language_switch.h"
#include "win/skin_switch.h"
#include "win/unicode.h"

namespace quilbo {
namespace {

bool HasVisibleStyle(HWND hwnd) { return (::GetWindowLongW(hwnd, GWL_STYLE) & WS_VISIBLE) != 0; }

// Reads one cell through LVM_GETITEMTEXTW into a zero-filled 4096-character buffer. Longer text is
// cut to fit. A call that writes nothing gives an empty string.
std::wstring Cell(HWND list, int row, int column) {
  std::vector<wchar_t> buffer(4096, L'\0');
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = buffer.data();
  item.cchTextMax = static_cast<int>(buffer.size());
  ::SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
  return buffer.data();
}

// Thread timer callback for the context-menu step. The menu runs its own modal loop, and this
// timer fires inside that loop. It kills itself so it runs once, and EndMenu closes the menu so
// the WM_CONTEXTMENU send returns.
void CALLBACK CloseMenu(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  ::EndMenu();
}

// Each test creates its own TfrmOI in SetUp. SetUp switches to English because the tests look rows
// up by their English captions. TearDown hides the inspector and puts the language back to German,
// the language the other suites here also switch to.
class InspectorPages : public test::SharedFixtureTest<InspectorPages> {
 protected:
  void SetUp() override {
    win::SwitchLanguage(Language::English);
    // ASSERT in SetUp stops the test before any step touches an inspector that was never created.
    ASSERT_TRUE(oi_.Create({}));
    ::ShowWindow(oi_.hwnd(), SW_SHOWNOACTIVATE);
    // Showing is what lets a page fill, so the show's messages are handled before a test inspects
    // anything.
    test::PumpMessages();
  }
  void TearDown() override {
    win::SwitchLanguage(Language::German);
    ::ShowWindow(oi_.hwnd(), SW_HIDE);
  }

  // The list view of one fact page. The test helpers below all read through this handle.
  HWND PageList(int page) const { return oi_.factPage(page).hwnd(); }
  // Linear search on column 0. The first row whose name matches wins, and -1 means no row has that
  // name.
  int RowNamed(int page, const std::wstring& name) const {
    HWND list = PageList(page);
    int count = static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < count; ++row)
      if (Cell(list, row, 0) == name) return row;
    return -1;
  }
  // "(missing)" makes a failed EXPECT_EQ print a readable value instead of an empty cell.
  std::wstring ValueOf(int page, const std::wstring& name) const {
    int row = RowNamed(page, name);
    return row < 0 ? L"(missing)" : Cell(PageList(page), row, 1);
  }
  // The state image index sits in bits 12 to 15. With list-view check boxes, 1 is unchecked, 2 is
  // checked and 0 is no box. For example, a state of 0x2000 shifted right by 12 gives 2, which is
  // checked.
  bool Checked(int page, int row) const {
    UINT state = static_cast<UINT>(
        ::SendMessageW(PageList(page), LVM_GETITEMSTATE, row, LVIS_STATEIMAGEMASK));
    return (state >> 12) == 2;
  }
  // The user's click on a check box: the list turns its state image.
  void ClickCheckBox(int page, int row) {
    // Toggles the row the way a click does: a checked row gets image 1 and any other row gets
    // image 2. A row with no box (image 0) would also get 2, so the page itself must refuse that
    // change.
    LVITEMW item{};
    item.stateMask = LVIS_STATEIMAGEMASK;
    item.state = INDEXTOSTATEIMAGEMASK(Checked(page, row) ? 1 : 2);
    ::SendMessageW(PageList(page), LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
    // Lets anything the page posts in response run before the test reads the state back.
    test::PumpMessages();
  }
  void SelectRow(int page, int row) {
    LVITEMW state{};
    // The chained assignment puts both bits in the mask and in the state, so the row becomes
    // selected and focused.
    state.state = state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    ::SendMessageW(PageList(page), LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&state));
  }

  TfrmOI oi_;
};

TEST_F(InspectorPages, APageIsReadOnlyWhenItShowsAndAgainWithTheNextWindow) {
  // Right after a pick, every fact page is still empty: pages are read only when they show.
  HWND button = W("facts_button");
  oi_.InspectWindow(button);
  for (int page : {TfrmOI::kStylesPage, TfrmOI::kClassPage, TfrmOI::kProcessPage})
    EXPECT_TRUE(oi_.factPage(page).rows().empty()) << page;

  // Showing the Class page makes its list visible and hides the inspector's first list
  // (listHandle).
  oi_.SelectPage(TfrmOI::kClassPage);
  EXPECT_TRUE(HasVisibleStyle(PageList(TfrmOI::kClassPage)));
  EXPECT_FALSE(HasVisibleStyle(oi_.listHandle()));
  EXPECT_EQ(ValueOf(TfrmOI::kClassPage, L"Classname"), L"Button");
  // The Styles page was never shown, so it has read nothing yet.
  EXPECT_TRUE(oi_.factPage(TfrmOI::kStylesPage).rows().empty());

  // While the page shows, a new window refreshes it at once.
  oi_.InspectWindow(W("facts"));
  // The facts window has the fixture's own class, so these rows check values taken from that
  // class's registration.
  EXPECT_EQ(ValueOf(TfrmOI::kClassPage, L"Classname"), L"QuilboFixtureFacts");
  EXPECT_EQ(ValueOf(TfrmOI::kClassPage, L"Window extra bytes"), L"24");
  EXPECT_EQ(ValueOf(TfrmOI::kClassPage, L"Class style flags"),
            L"CS_DBLCLKS | CS_NOCLOSE | CS_SAVEBITS");
  EXPECT_EQ(ValueOf(TfrmOI::kClassPage, L"  QuilboFact"), L"0x00001234");

  // Hidden, the inspector reads nothing for a new pick.
  ::ShowWindow(oi_.hwnd(), SW_HIDE);
  // While the inspector is hidden, the pick reaches no page, so the previous class name stays.
  oi_.InspectWindow(button);
  EXPECT_EQ(ValueOf(TfrmOI::kClassPage, L"Classname"), L"QuilboFixtureFacts");
  ::ShowWindow(oi_.hwnd(), SW_SHOWNOACTIVATE);
  // Showing the inspector again and pumping fills the page for the pending pick.
  test::PumpMessages();
  EXPECT_EQ(ValueOf(TfrmOI::kClassPage, L"Classname"), L"Button");

  oi_.SelectPage(TfrmOI::kProcessPage);
  DWORD processId = 0;
  ::GetWindowThreadProcessId(button, &processId);
  wchar_t id[64];
  // Formats the expected ID as decimal and then hexadecimal after "$". For example, ID 300 gives
  // "300 ($12C)".
  swprintf(id, 64, L"%lu ($%lX)", processId, processId);
  EXPECT_EQ(ValueOf(TfrmOI::kProcessPage, L"Process ID"), id);
  // The test expects the fixture to run as a 64-bit process.
  EXPECT_EQ(ValueOf(TfrmOI::kProcessPage, L"Architecture"), L"64 Bit");
  EXPECT_EQ(ValueOf(TfrmOI::kProcessPage, L"Process Path"), fixture_->ExePath());
}

TEST_F(InspectorPages, AStyleCheckBoxChangesTheWindowAndThePageReadsItBack) {
  HWND button = W("facts_button");
  oi_.InspectWindow(button);
  oi_.SelectPage(TfrmOI::kStylesPage);
  // ASSERT stops here, so the later Checked calls never run with row -1.
  int disabled = RowNamed(TfrmOI::kStylesPage, L"WS_DISABLED");
  ASSERT_GE(disabled, 0);
  EXPECT_FALSE(Checked(TfrmOI::kStylesPage, disabled));
  // BS_PUSHBUTTON is 0 within the type field, yet its row shows checked because it is the field's
  // current value.
  EXPECT_TRUE(Checked(TfrmOI::kStylesPage, RowNamed(TfrmOI::kStylesPage, L"BS_PUSHBUTTON")));
  // Rows that are no flag have no check box.
  const int styleRow = RowNamed(TfrmOI::kStylesPage, L"Style");
  // Reads the raw state image of the "Style" row, which is not a flag.
  auto stateImage = [this, styleRow] {
    return ::SendMessageW(PageList(TfrmOI::kStylesPage), LVM_GETITEMSTATE, styleRow,
                          LVIS_STATEIMAGEMASK);
  };
  // 0 means the row has no check box at all.
  EXPECT_EQ(stateImage(), 0);
  // A click where its box would be gives it none and changes nothing.
  const LONG before = ::GetWindowLongW(button, GWL_STYLE);
  // ClickCheckBox would give this row image 2. The page must undo that and leave the window's
  // style as it was.
  ClickCheckBox(TfrmOI::kStylesPage, styleRow);
  EXPECT_EQ(stateImage(), 0);
  EXPECT_EQ(::GetWindowLongW(button, GWL_STYLE), before);

  // Checking WS_DISABLED sets the bit on the real button, which disables it.
  ClickCheckBox(TfrmOI::kStylesPage, disabled);
  EXPECT_FALSE(::IsWindowEnabled(button));
  // The row is looked up again rather than reusing `disabled`, so the check holds even if the page
  // rebuilt its rows after the change.
  EXPECT_TRUE(Checked(TfrmOI::kStylesPage, RowNamed(TfrmOI::kStylesPage, L"WS_DISABLED")));
  // The "Style flags" summary row now also names the flag.
  EXPECT_NE(ValueOf(TfrmOI::kStylesPage, L"Style flags").find(L"WS_DISABLED"), std::wstring::npos);
  ClickCheckBox(TfrmOI::kStylesPage, RowNamed(TfrmOI::kStylesPage, L"WS_DISABLED"));
  EXPECT_TRUE(::IsWindowEnabled(button));

  // A value of the type field: checked, the field takes it; unchecked, it falls back to 0.
  int checkBox = RowNamed(TfrmOI::kStylesPage, L"BS_AUTOCHECKBOX");
  // BS_AUTOCHECKBOX is a value inside the BS_TYPEMASK field, not a separate bit. Checking it
  // replaces the whole field.
  ClickCheckBox(TfrmOI::kStylesPage, checkBox);
  EXPECT_EQ(::GetWindowLongW(button, GWL_STYLE) & BS_TYPEMASK, BS_AUTOCHECKBOX);
  EXPECT_EQ(ValueOf(TfrmOI::kStylesPage, L"Control styles"), L"BS_AUTOCHECKBOX");
  // The field holds only one value, so the push-button row loses its check.
  EXPECT_FALSE(Checked(TfrmOI::kStylesPage, RowNamed(TfrmOI::kStylesPage, L"BS_PUSHBUTTON")));
  ClickCheckBox(TfrmOI::kStylesPage, RowNamed(TfrmOI::kStylesPage, L"BS_AUTOCHECKBOX"));
  // Unchecking the value leaves the field at 0, which is BS_PUSHBUTTON.
  EXPECT_EQ(::GetWindowLongW(button, GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
}

TEST_F(InspectorPages, RowsCopyByCtrlCAndByTheMenuAndAPageCopiesAsText) {
  oi_.InspectWindow(W("facts"));
  oi_.SelectPage(TfrmOI::kClassPage);
  HWND list = PageList(TfrmOI::kClassPage);
  int row = RowNamed(TfrmOI::kClassPage, L"Classname");
  SelectRow(TfrmOI::kClassPage, row);

  // A sent WM_KEYDOWN does not update the key state, so the thread's keyboard state is set by
  // hand. 0x80 marks Ctrl as down while the key is handled.
  BYTE keys[256] = {};
  ::GetKeyboardState(keys);
  keys[VK_CONTROL] = 0x80;
  ::SetKeyboardState(keys);
  ::SendMessageW(list, WM_KEYDOWN, 'C', 0);
  // Ctrl is released again so that later steps and tests do not see it held.
  keys[VK_CONTROL] = 0;
  ::SetKeyboardState(keys);
  // A copied row is its name and value joined by a tab.
  EXPECT_EQ(test::ClipboardText(), L"Classname\tQuilboFixtureFacts");

  // The page's context menu: Copy Row needs a selected row; Copy Page takes them all.
  RECT r{};
  ::GetWindowRect(list, &r);
  ::SetTimer(nullptr, 0, 50, &CloseMenu);
  ::SendMessageW(oi_.hwnd(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list),
                 MAKELPARAM(r.left + 5, r.top + 30));
  ::SendMessageW(oi_.hwnd(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(oi_.popupFacts()), 0);
  // The menu was built against the selected row and its state updated through WM_INITMENUPOPUP, so
  // Copy Row must not be grayed.
  EXPECT_FALSE(::GetMenuState(oi_.popupFacts(), TfrmOI::kCmdCopyRow, MF_BYCOMMAND) & MF_GRAYED);
  ::SendMessageW(oi_.hwnd(), WM_COMMAND, TfrmOI::kCmdCopyPage, 0);
  std::wstring page = test::ClipboardText();
  // Copy Page puts PageText of all the page's rows on the clipboard, widened, with one CRLF-ended
  // line per row.
  EXPECT_EQ(page, win::Widen(PageText(oi_.factPage(TfrmOI::kClassPage).rows())));
  EXPECT_NE(page.find(L"Classname\tQuilboFixtureFacts\r\n"), std::wstring::npos);
  EXPECT_NE(page.find(L"Window extra bytes\t24\r\n"), std::wstring::npos);
}

TEST_F(InspectorPages, ThePagesFollowTheLanguage) {
  oi_.InspectWindow(W("facts_button"));
  oi_.SelectPage(TfrmOI::kProcessPage);
  EXPECT_NE(RowNamed(TfrmOI::kProcessPage, L"Command line"), -1);
  // Switching the language renames the rows of the page that is showing. The English name must be
  // gone, not kept alongside the German one.
  win::SwitchLanguage(Language::German);
  EXPECT_NE(RowNamed(TfrmOI::kProcessPage, L"Befehlszeile"), -1);
  EXPECT_EQ(RowNamed(TfrmOI::kProcessPage, L"Command line"), -1);
  wchar_t text[64] = {};
  ::GetMenuStringW(oi_.popupFacts(), TfrmOI::kCmdCopyPage, text, 64, MF_BYCOMMAND);
  // The page's context menu captions follow the language too.
  EXPECT_EQ(std::wstring(text), L"Seite kopieren");
}

// In a dark scheme the fact pages are as dark as the inspector's first page,
// and back in the light one with the standard look.
TEST_F(InspectorPages, ThePagesTakeTheSkin) {
  oi_.InspectWindow(W("facts_button"));
  // An empty name stands for the standard skin, so the loop ends back on the light look.
  for (const char* name : {"Graphite", "Midnight", ""}) {
    // A non-empty name is looked up. The empty one takes kStandardSkin directly.
    const std::optional<int> skin = *name ? FindSkinByName(name) : kStandardSkin;
    // FindSkinByName gives no value for an unknown name, and the test stops for that skin.
    ASSERT_TRUE(skin) << name;
    win::SwitchSkin(*skin);
    // The skin's index picks its colours from the built-in table.
    const SkinColors& colours = BuiltInSkins()[static_cast<size_t>(*skin)].colors;
    for (int page : {TfrmOI::kStylesPage, TfrmOI::kClassPage, TfrmOI::kProcessPage}) {
      // Each page is shown and pumped so that it paints with the current skin before its colours
      // are read.
      oi_.SelectPage(page);
      test::PumpMessages();
      SCOPED_TRACE(std::string(name) + " page " + std::to_string(page));
      const HWND list = PageList(page);
      // Background and text background both use the skin's window colour, and the text uses its
      // text colour.
      EXPECT_EQ(static_cast<COLORREF>(::SendMessageW(list, LVM_GETBKCOLOR, 0, 0)),
                win::ToColorRef(colours.window));
      EXPECT_EQ(static_cast<COLORREF>(::SendMessageW(list, LVM_GETTEXTBKCOLOR, 0, 0)),
                win::ToColorRef(colours.window));
      EXPECT_EQ(static_cast<COLORREF>(::SendMessageW(list, LVM_GETTEXTCOLOR, 0, 0)),
                win::ToColorRef(colours.text));
    }
  }
  // Back to the standard skin, so that later tests start with the standard look.
  win::SwitchSkin(kStandardSkin);
}

}  // namespace
}  // namespace quilbo
