// The object inspector window, created in this process, inspecting the
// fixture program's windows.
#include <gtest/gtest.h>

#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cwctype>
#include <string>
#include <vector>

#include "core/window_system.h"
#include "inspector/object_inspector.h"
#include "portable/texts/texts.h"
#include "support/fixture_process.h"
#include "support/input.h"
#include "win/language_switch.h"
#include "win/unicode.h"

namespace quilbo {
namespace {

using test::FixtureProcess;

// Lowercases each character, so a process path can be compared with the fixture's path when the
// two differ only in letter case.
std::wstring Lower(std::wstring s) {
  std::transform(s.begin(), s.end(), s.begin(), [](wchar_t c) { return std::towlower(c); });
  return s;
}

// Always passes four long long values to swprintf and leaves it to the format to use as many as it
// names. Callers' LONG and DWORD arguments widen to long long, which is what %lld and %llX expect;
// for example, Format(L"(%lld, %lld)", 3, 4) gives "(3, 4)". Output is cut at the 128-character
// buffer.
std::wstring Format(const wchar_t* format, long long a, long long b = 0, long long c = 0,
                    long long d = 0) {
  wchar_t buffer[128];
  std::swprintf(buffer, 128, format, a, b, c, d);
  return buffer;
}

// Reads the window's own WS_VISIBLE bit. IsWindowVisible would also need every ancestor to be
// shown, but this only asks whether the inspector showed or hid this editor.
bool HasVisibleStyle(HWND hwnd) { return (::GetWindowLongW(hwnd, GWL_STYLE) & WS_VISIBLE) != 0; }

// A timeout with SMTO_ABORTIFHUNG keeps a hung window in another process from holding up the test.
// The buffer starts zeroed, so a failed send gives an empty string; texts are cut at 4096
// characters.
std::wstring WindowTextOf(HWND hwnd) {
  wchar_t buffer[4096] = {};
  DWORD_PTR ignored = 0;
  ::SendMessageTimeoutW(hwnd, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG,
                        2000, &ignored);
  return buffer;
}

// The label the texts table holds for a key in the given language, widened to UTF-16 to compare
// with what the window shows.
std::wstring Table(const char* key, Language language) {
  return win::Widen(texts::kObjectInspector.Text(key, language));
}

// The 14 values, read by the test from the window system itself.
std::vector<std::wstring> ExpectedValues(HWND h, const std::wstring& exePath) {
  // Screen coordinates; on a destroyed window the call fails and the rectangle stays all zero.
  RECT r{};
  ::GetWindowRect(h, &r);
  HWND parent = ::GetParent(h);
  // The client position row is the window's top-left in its parent's client coordinates. A window
  // without a parent keeps its screen position, since the call is skipped.
  POINT topLeft{r.left, r.top};
  if (parent) ::MapWindowPoints(nullptr, parent, &topLeft, 1);
  wchar_t className[256] = {};
  ::GetClassNameW(h, className, 256);
  DWORD processId = 0;
  // The thread id is the return value; the process id comes through the out parameter.
  DWORD threadId = ::GetWindowThreadProcessId(h, &processId);
  auto flag = [](BOOL b) { return std::wstring(b ? L"True" : L"False"); };
  // Entries follow the same row order as kRowNameKeys. For example, a 100 by 50 window at (10, 20)
  // gives "(10, 20, 110, 70)" and "100 x 50", and process id 4660 gives "4660 ($1234)".
  return {
      WindowTextOf(h),
      className,
      std::to_wstring(HandleValue(h)),
      std::to_wstring(HandleValue(parent)),
      std::to_wstring(static_cast<int>(::GetWindowLongPtrW(h, GWLP_ID))),
      Format(L"(%lld, %lld, %lld, %lld)", r.left, r.top, r.right, r.bottom),
      Format(L"(%lld, %lld)", topLeft.x, topLeft.y),
      Format(L"%lld x %lld", r.right - r.left, r.bottom - r.top),
      flag(::IsWindowVisible(h)),
      flag(::IsWindowEnabled(h)),
      flag(::IsWindowUnicode(h)),
      exePath,
      Format(L"%lld ($%llX)", processId, processId),
      Format(L"%lld ($%llX)", threadId, threadId),
  };
}

// The menu a modal TrackPopupMenu shows, seen from a timer inside its loop.
HMENU g_shownMenu = nullptr;
// Timer procedure that runs inside TrackPopupMenu's modal loop, because that loop dispatches timer
// messages. It kills its own timer so it acts once. It looks through the visible popup-menu
// windows of class "#32768" that belong to this process and records the HMENU each reports through
// MN_GETHMENU, then calls EndMenu so the call that opened the menu returns. If no menu is showing,
// g_shownMenu stays null.
void CALLBACK RecordMenuAndClose(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  for (HWND h = ::FindWindowExW(nullptr, nullptr, L"#32768", nullptr); h;
       h = ::FindWindowExW(nullptr, h, L"#32768", nullptr)) {
    DWORD pid = 0;
    ::GetWindowThreadProcessId(h, &pid);
    if (pid == ::GetCurrentProcessId() && ::IsWindowVisible(h))
      g_shownMenu = reinterpret_cast<HMENU>(::SendMessageW(h, MN_GETHMENU, 0, 0));
  }
  ::EndMenu();
}

// Each test gets a fresh inspector window in this process, shown without activation. The host
// callbacks log every handle the inspector reports as current and every call it makes to open the
// file manager, so tests can check what reached the host.
class ObjectInspector : public test::SharedFixtureTest<ObjectInspector> {
 protected:
  void SetUp() override {
    TfrmOI::Host host;
    host.setCurrentHandle = [this](HWND h) { currentHandles_.push_back(h); };
    host.showInFileManager = [this](const std::wstring& a) { fileManagerCalls_.push_back(a); };
    // A failing ASSERT here ends SetUp, and the test body does not run.
    ASSERT_TRUE(oi_.Create(host));
    // Shown without activation: a drop-down needs a shown window to drop from.
    ::ShowWindow(oi_.hwnd(), SW_SHOWNOACTIVATE);
    test::PumpMessages();
  }
  // Some tests switch the language; switching back to German keeps the German row names that other
  // tests expect.
  void TearDown() override {
    win::SwitchLanguage(Language::German);
    // Without a window manager a shown top-level window takes seconds to destroy.
    ::ShowWindow(oi_.hwnd(), SW_HIDE);
  }

  HWND List() const { return oi_.listHandle(); }

  // Column 0 holds the row names and column 1 the values. The zeroed buffer makes a row without
  // text read as an empty string.
  std::wstring Cell(int row, int column) const {
    std::vector<wchar_t> buffer(8192, L'\0');
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = buffer.data();
    item.cchTextMax = static_cast<int>(buffer.size());
    ::SendMessageW(List(), LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
    return buffer.data();
  }
  // Index -1 with a zero state first clears the selection on every row. The chosen row is then
  // marked selected and focused, so only that row ends up selected.
  void Select(int row) {
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED;
    ::SendMessageW(List(), LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                   reinterpret_cast<LPARAM>(&state));
    state.state = state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    ::SendMessageW(List(), LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&state));
  }
  // Searches from the start for the first selected row; -1 when none is selected.
  int SelectedRow() const {
    return static_cast<int>(
        ::SendMessageW(List(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  }
  HWND Edit() const { return oi_.buttonEdit().hwnd(); }
  HWND Combo() const { return oi_.comboHandle(); }
  // LVM_GETSUBITEMRECT takes the subitem in top and the kind of rectangle in left. Subitem 1 is
  // the value column, and the result is in the list's client coordinates.
  RECT ValueCell(int row) const {
    RECT cell{};
    cell.top = 1;
    cell.left = LVIR_BOUNDS;
    ::SendMessageW(List(), LVM_GETSUBITEMRECT, row, reinterpret_cast<LPARAM>(&cell));
    return cell;
  }
  // The RECT is mapped as its two corner points, from screen coordinates into the list's client
  // coordinates, so it can be compared with ValueCell.
  RECT RectInList(HWND child) const {
    RECT r{};
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, List(), reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  // Asks the tooltip for the text of the tool registered on the button edit for its inner edit
  // control. This is what the tooltip would show, which can differ from the Hint the button edit
  // stores.
  std::wstring HintShown() const {
    std::vector<wchar_t> buffer(4096, L'\0');
    TTTOOLINFOW info{};
    info.cbSize = sizeof info;
    info.hwnd = Edit();
    info.uId = reinterpret_cast<UINT_PTR>(oi_.buttonEdit().editHandle());
    info.lpszText = buffer.data();
    ::SendMessageW(oi_.buttonEdit().tooltipHandle(), TTM_GETTEXTW, buffer.size(),
                   reinterpret_cast<LPARAM>(&info));
    return buffer.data();
  }
  // A real key press yields WM_KEYDOWN, and after TranslateMessage a WM_CHAR. Both are sent
  // directly, so they are handled before this returns.
  void PressEnterInEdit() {
    ::SendMessageW(oi_.buttonEdit().editHandle(), WM_KEYDOWN, VK_RETURN, 0);
    ::SendMessageW(oi_.buttonEdit().editHandle(), WM_CHAR, L'\r', 0);
  }
  // Sends the BN_CLICKED notification the button would send its parent on a click, so the click is
  // handled at once without pumping.
  void ClickEditButton() {
    ::SendMessageW(Edit(), WM_COMMAND,
                   MAKEWPARAM(GetDlgCtrlID(oi_.buttonEdit().buttonHandle()), BN_CLICKED),
                   reinterpret_cast<LPARAM>(oi_.buttonEdit().buttonHandle()));
  }
  // The user's way: drop the list down, pick an entry, close it.
  void ChooseInCombo(const wchar_t* text) {
    ::SendMessageW(Combo(), CB_SHOWDROPDOWN, TRUE, 0);
    ::SendMessageW(Combo(), CB_SELECTSTRING, static_cast<WPARAM>(-1),
                   reinterpret_cast<LPARAM>(text));
    ::SendMessageW(Combo(), CB_SHOWDROPDOWN, FALSE, 0);
    // Lets anything the combo's closing posted run before the caller checks the target.
    test::PumpMessages();
  }
  // WM_INITMENUPOPUP makes the inspector update its menu as it would just before showing it.
  // Reading MF_GRAYED then tells whether Copy value is offered.
  bool CopyEnabled() {
    ::SendMessageW(oi_.hwnd(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(oi_.popUpMenuOI()), 0);
    return !(::GetMenuState(oi_.popUpMenuOI(), TfrmOI::kCmdCopyValue, MF_BYCOMMAND) & MF_GRAYED);
  }

  TfrmOI oi_;
  std::vector<HWND> currentHandles_;
  std::vector<std::wstring> fileManagerCalls_;
};

// Keys of the fourteen row names in row order, matching the order ExpectedValues builds.
const char* const kRowNameKeys[TfrmOI::kRowCount] = {
    "strsCAPTION",    "strsCLASS_NAME", "strHANDLE",        "strPARENT_HANDLE", "strCONTROL_ID",
    "strCOORDINATES", "strCLIENT_XY",   "strsWIDTH_HEIGHT", "strVISIBLE",       "strENABLED",
    "strUNICODE",     "strPROCESSPATH", "strPROCESSID",     "strTHREAD_ID"};

// Before anything is inspected, every row shows its German name and an empty value.
TEST_F(ObjectInspector, FourteenRowsShowWhatTheWindowSystemSays) {
  for (int row = 0; row < TfrmOI::kRowCount; ++row) {
    EXPECT_EQ(Cell(row, 0), Table(kRowNameKeys[row], Language::German)) << row;
    EXPECT_EQ(Cell(row, 1), L"") << row;
  }
  const char* const names[] = {"main",        "edit_unicode", "button_disabled", "dialog_ok",
                               "static_text", "hidden",       "owned",           "listview_report"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    HWND h = W(name);
    oi_.InspectWindow(h);
    ASSERT_FALSE(currentHandles_.empty());
    EXPECT_EQ(currentHandles_.back(), h);
    std::vector<std::wstring> expected = ExpectedValues(h, fixture_->ExePath());
    for (int row = 0; row < TfrmOI::kRowCount; ++row) {
      SCOPED_TRACE(row);
      // Only the process path is compared without regard to case; every other row must match
      // exactly.
      if (row == TfrmOI::kProcessPathRow)
        EXPECT_EQ(Lower(Cell(row, 1)), Lower(expected[row]));
      else
        EXPECT_EQ(Cell(row, 1), expected[row]);
      // The value shown in the list and the value the inspector keeps must be the same string.
      EXPECT_EQ(Cell(row, 1), oi_.rowValue(row));
    }
  }
}

// Inspecting a null handle keeps every value from the last window and reports no new current
// handle, so only the first inspection's entry is in the log.
TEST_F(ObjectInspector, HandleZeroLeavesTheValuesStanding) {
  oi_.InspectWindow(W("edit_single"));
  std::vector<std::wstring> before;
  for (int row = 0; row < TfrmOI::kRowCount; ++row) before.push_back(Cell(row, 1));
  oi_.InspectWindow(nullptr);
  for (int row = 0; row < TfrmOI::kRowCount; ++row) EXPECT_EQ(Cell(row, 1), before[row]) << row;
  EXPECT_EQ(currentHandles_.size(), 1u);
}

// A destroyed window's handle still shows as its number. Every query of the window system fails
// for it, so texts are empty, numbers zero and flags False.
TEST_F(ObjectInspector, AVanishedWindowGivesEmptyTextsZerosAndFalse) {
  HWND gone = ::CreateWindowExW(0, WC_STATICW, L"soon gone", WS_POPUP, 0, 0, 10, 10, nullptr,
                                nullptr, nullptr, nullptr);
  ASSERT_TRUE(gone);
  ::DestroyWindow(gone);
  oi_.InspectWindow(gone);
  const std::wstring expected[TfrmOI::kRowCount] = {
      L"",       L"",      std::to_wstring(HandleValue(gone)),
      L"0",      L"0",     L"(0, 0, 0, 0)",
      L"(0, 0)", L"0 x 0", L"False",
      L"False",  L"False", L"",
      L"0 ($0)", L"0 ($0)"};
  for (int row = 0; row < TfrmOI::kRowCount; ++row) EXPECT_EQ(Cell(row, 1), expected[row]) << row;
  // Its process path names no file: the button starts no file manager.
  Select(TfrmOI::kProcessPathRow);
  ClickEditButton();
  EXPECT_TRUE(fileManagerCalls_.empty());
}

// Which editor each row gets: a writable edit for the caption, combos for Visible and Enabled, a
// read-only edit for the process path, and none elsewhere. currentRow is -1 for rows without an
// editor.
TEST_F(ObjectInspector, SelectingARowShowsTheEditorOfItsKindOverTheValueCell) {
  oi_.InspectWindow(W("button_disabled"));
  enum Editor { None, Writable, ReadOnly, Combo };
  const Editor editors[TfrmOI::kRowCount] = {Writable, None,  None,  None, None,     None, None,
                                             None,     Combo, Combo, None, ReadOnly, None, None};
  for (int row = 0; row < TfrmOI::kRowCount; ++row) {
    SCOPED_TRACE(row);
    Select(row);
    Editor e = editors[row];
    EXPECT_EQ(HasVisibleStyle(Edit()), e == Writable || e == ReadOnly);
    EXPECT_EQ(HasVisibleStyle(this->Combo()), e == Combo);
    EXPECT_EQ(oi_.currentRow(), e == None ? -1 : row);
    if (e == None) continue;
    HWND editor = e == Combo ? this->Combo() : Edit();
    // Both kinds of editor must line up with the value cell's left, top and right edges.
    RECT cell = ValueCell(row), placed = RectInList(editor);
    EXPECT_EQ(placed.left, cell.left);
    EXPECT_EQ(placed.top, cell.top);
    EXPECT_EQ(placed.right, cell.right);
    // A combo box sets its own height, so only the edit's bottom is compared with the cell's.
    if (e == Combo) {
      int chosen = static_cast<int>(::SendMessageW(this->Combo(), CB_GETCURSEL, 0, 0));
      // The combo must preselect index 1 for "False" and index 0 for "True".
      EXPECT_EQ(chosen, oi_.rowValue(row) == L"False" ? 1 : 0);
      continue;
    }
    EXPECT_EQ(placed.bottom, cell.bottom);
    EXPECT_EQ(oi_.buttonEdit().Text(), oi_.rowValue(row));
    EXPECT_EQ(oi_.buttonEdit().IsReadOnly(), e == ReadOnly);
  }
}

// Uses real mouse and keyboard input. A single click on the caption's value must open the edit,
// focused, with the caret after the existing text.
TEST_F(ObjectInspector, OneClickOnTheCaptionLetsTheUserType) {
  oi_.InspectWindow(W("edit_single"));
  const std::wstring before = oi_.rowValue(TfrmOI::kCaptionRow);
  const RECT cell = ValueCell(TfrmOI::kCaptionRow);
  // The middle of the caption's value cell, turned into the screen point the synthesized mouse
  // moves to.
  POINT at{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
  ::ClientToScreen(List(), &at);
  test::MouseTo(at);
  test::Button(true);
  test::Button(false);
  test::PumpMessages();
  ASSERT_EQ(oi_.currentRow(), TfrmOI::kCaptionRow);
  wchar_t focusClass[64] = L"";
  ::GetClassNameW(::GetFocus(), focusClass, 64);
  EXPECT_EQ(::GetFocus(), oi_.buttonEdit().editHandle()) << win::Narrow(focusClass);
  test::Key('Q', true);
  test::Key('Q', false);
  test::PumpMessages();
  EXPECT_EQ(oi_.buttonEdit().Text(), before + L"q") << "typed at the end, nothing overwritten";
}

// Enter on the caption row sets the target's text and updates the cell. Enter on the process path
// row changes neither.
TEST_F(ObjectInspector, EnterSetsTheTextOnlyFromTheCaptionRow) {
  HWND target = W("edit_single");
  const std::wstring original = WindowTextOf(target);
  oi_.InspectWindow(target);

  Select(TfrmOI::kCaptionRow);
  ::SetWindowTextW(oi_.buttonEdit().editHandle(), L"set by the inspector");
  PressEnterInEdit();
  EXPECT_EQ(WindowTextOf(target), L"set by the inspector");
  EXPECT_EQ(Cell(TfrmOI::kCaptionRow, 1), L"set by the inspector");
  // The Enter key was not inserted into the edit and did not clear it.
  EXPECT_EQ(oi_.buttonEdit().Text(),
            L"set by the inspector");  // the key changed nothing in the edit

  Select(TfrmOI::kProcessPathRow);
  ::SetWindowTextW(oi_.buttonEdit().editHandle(), L"not a caption");
  PressEnterInEdit();
  EXPECT_EQ(WindowTextOf(target), L"set by the inspector");
  EXPECT_EQ(Cell(TfrmOI::kCaptionRow, 1), L"set by the inspector");

  ::SendMessageW(target, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(original.c_str()));
}

// Each step starts from the state the step before left. The second step of each pair undoes the
// first, so the target ends visible and enabled.
TEST_F(ObjectInspector, ClosingTheComboShowsHidesEnablesAndDisables) {
  HWND target = W("button_enabled");
  oi_.InspectWindow(target);
  struct Step {
    int row;
    const wchar_t* choice;
    bool visible, enabled;
  };
  const Step steps[] = {
      {TfrmOI::kVisibleRow, L"False", false, true},
      {TfrmOI::kVisibleRow, L"True", true, true},
      {TfrmOI::kEnabledRow, L"False", true, false},
      {TfrmOI::kEnabledRow, L"True", true, true},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.row);
    SCOPED_TRACE(s.choice);
    Select(s.row);
    ASSERT_TRUE(HasVisibleStyle(Combo()));
    ChooseInCombo(s.choice);
    EXPECT_EQ(::IsWindowVisible(target) != FALSE, s.visible);
    EXPECT_EQ(::IsWindowEnabled(target) != FALSE, s.enabled);
    EXPECT_EQ(Cell(s.row, 1), s.choice);
  }
}

TEST_F(ObjectInspector, TheEditHintShortensLongTextsAndMarksLineBreaks) {
  HWND target = W("edit_multi");
  const std::wstring original = WindowTextOf(target);
  std::wstring longText;
  while (longText.size() < 1500) longText += L"word" + std::to_wstring(longText.size()) + L" ";
  longText.resize(1500);
  struct Case {
    std::wstring text, hint;
  };
  // The expected hints: a long text is cut to its first 999 characters followed by a line break
  // and "[...]", and a line break in a short text shows as "@@".
  const Case cases[] = {
      {longText, longText.substr(0, 999) + L"\r\n[...]"},
      {L"a\r\nb", L"a@@b"},
  };
  for (const auto& c : cases) {
    ::SendMessageW(target, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(c.text.c_str()));
    oi_.InspectWindow(target);
    Select(TfrmOI::kCaptionRow);
    EXPECT_EQ(oi_.buttonEdit().Text(), c.text);
    EXPECT_EQ(oi_.buttonEdit().Hint(), c.hint);
    EXPECT_EQ(HintShown(), c.hint);
  }
  // A row without the button edit clears the hint.
  Select(1);
  EXPECT_EQ(HintShown(), L"");
  ::SendMessageW(target, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(original.c_str()));
}

// Copy is grayed while no row is selected. Rows 0, 1 and 12 include two that have no editor, so
// copying does not depend on an editor.
TEST_F(ObjectInspector, CopyValueNeedsASelectedRowAndCopiesItsValue) {
  oi_.InspectWindow(W("edit_unicode"));
  EXPECT_FALSE(CopyEnabled());
  for (int row : {0, 1, 12}) {
    Select(row);
    EXPECT_TRUE(CopyEnabled());
    ::SendMessageW(oi_.hwnd(), WM_COMMAND, TfrmOI::kCmdCopyValue, 0);
    ASSERT_TRUE(::OpenClipboard(nullptr));
    HANDLE data = ::GetClipboardData(CF_UNICODETEXT);
    // A missing clipboard entry counts as an empty string, so the comparison fails instead of
    // dereferencing null.
    std::wstring copied = data ? static_cast<const wchar_t*>(::GlobalLock(data)) : L"";
    if (data) ::GlobalUnlock(data);
    ::CloseClipboard();
    EXPECT_EQ(copied, Cell(row, 1)) << row;
  }
}

// SetUp's host sets no callbacks for viewing the text or font, so both entries must be grayed.
TEST_F(ObjectInspector, TheEditMenuOffersTheViewerOnlyWithAHostForIt) {
  ::SendMessageW(oi_.hwnd(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(oi_.popupEdTitel()), 0);
  EXPECT_TRUE(::GetMenuState(oi_.popupEdTitel(), TfrmOI::kCmdViewText, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_TRUE(::GetMenuState(oi_.popupEdTitel(), TfrmOI::kCmdFontInfo, MF_BYCOMMAND) & MF_GRAYED);
}

// A 300 ms timer fires inside the menu loop if a modal menu opens, records that menu and closes
// it. If no menu opens, the call returns first and the timer is killed before it fires, leaving
// g_shownMenu null.
TEST_F(ObjectInspector, TheCaptionRowsButtonAndRightClickOpenTheTextMenuOthersDoNot) {
  oi_.InspectWindow(W("edit_single"));
  struct Case {
    const char* how;
    int row;
    bool byButton;
    bool textMenu;
  };
  const Case cases[] = {{"button", TfrmOI::kCaptionRow, true, true},
                        {"right click", TfrmOI::kCaptionRow, false, true},
                        {"right click on the process path", TfrmOI::kProcessPathRow, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    Select(c.row);
    // Cleared before each case, so a menu recorded by an earlier case cannot pass for this one.
    g_shownMenu = nullptr;
    UINT_PTR timer = ::SetTimer(nullptr, 0, 300, &RecordMenuAndClose);
    if (c.byButton) {
      ClickEditButton();
    } else {
      RECT r{};
      ::GetWindowRect(oi_.buttonEdit().editHandle(), &r);
      ::SendMessageW(oi_.buttonEdit().editHandle(), WM_CONTEXTMENU,
                     reinterpret_cast<WPARAM>(oi_.buttonEdit().editHandle()),
                     MAKELPARAM(r.left + 5, r.top + 5));
    }
    ::KillTimer(nullptr, timer);
    EXPECT_EQ(g_shownMenu == oi_.popupEdTitel(), c.textMenu);
  }
}

// The button on the process path row passes "/select," and the quoted path to the host's file
// manager callback, once per click.
TEST_F(ObjectInspector, TheProcessPathButtonSelectsTheQuotedFileInTheFileManager) {
  oi_.InspectWindow(W("edit_single"));
  Select(TfrmOI::kProcessPathRow);
  ClickEditButton();
  ASSERT_EQ(fileManagerCalls_.size(), 1u);
  EXPECT_EQ(fileManagerCalls_[0], L"/select,\"" + oi_.rowValue(TfrmOI::kProcessPathRow) + L"\"");
  EXPECT_EQ(Lower(oi_.rowValue(TfrmOI::kProcessPathRow)), Lower(fixture_->ExePath()));
}

// A second visible window for the activation to move to.
TEST_F(ObjectInspector, LosingActivationHidesTheEditorsAndClearsTheSelection) {
  HWND other = ::CreateWindowExW(0, WC_STATICW, L"other", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50,
                                 nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(other);
  oi_.InspectWindow(W("edit_single"));
  ::SetActiveWindow(oi_.hwnd());
  test::PumpMessages();
  // The check only means something if the inspector really holds the activation first.
  ASSERT_EQ(::GetActiveWindow(), oi_.hwnd());
  for (int row : {TfrmOI::kCaptionRow, TfrmOI::kVisibleRow}) {
    SCOPED_TRACE(row);
    Select(row);
    ASSERT_NE(oi_.currentRow(), -1);
    ::SetActiveWindow(other);
    test::PumpMessages();
    EXPECT_FALSE(HasVisibleStyle(Edit()));
    EXPECT_FALSE(HasVisibleStyle(Combo()));
    // Losing activation must clear the list's selection as well as hide the editor.
    EXPECT_EQ(SelectedRow(), -1);
    EXPECT_EQ(oi_.currentRow(), -1);
    ::SetActiveWindow(oi_.hwnd());
    test::PumpMessages();
    // Coming back active must not reopen the editor that was hidden.
    EXPECT_FALSE(HasVisibleStyle(Edit()));
    EXPECT_FALSE(HasVisibleStyle(Combo()));
  }
  ::DestroyWindow(other);
}

// Halving the height while the caption editor is open must hide the editor and leave no current
// row.
TEST_F(ObjectInspector, ResizingHidesScrollingAndColumnsMoveTheEditor) {
  oi_.InspectWindow(W("edit_single"));
  RECT frame{};
  ::GetWindowRect(oi_.hwnd(), &frame);

  Select(TfrmOI::kCaptionRow);
  ASSERT_TRUE(HasVisibleStyle(Edit()));
  ::SetWindowPos(oi_.hwnd(), nullptr, 0, 0, frame.right - frame.left,
                 (frame.bottom - frame.top) / 2, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_FALSE(HasVisibleStyle(Edit()));
  EXPECT_EQ(oi_.currentRow(), -1);

  // A wider name column moves the open editor with the value cell.
  Select(1);
  Select(TfrmOI::kCaptionRow);
  ASSERT_TRUE(HasVisibleStyle(Edit()));
  int nameWidth = static_cast<int>(::SendMessageW(List(), LVM_GETCOLUMNWIDTH, 0, 0));
  ::SendMessageW(List(), LVM_SETCOLUMNWIDTH, 0, nameWidth + 30);
  EXPECT_EQ(RectInList(Edit()).left, ValueCell(TfrmOI::kCaptionRow).left);
  // The value column starts where the widened name column ends, 30 pixels further right than
  // before.
  EXPECT_EQ(RectInList(Edit()).left, nameWidth + 30);

  // Scrolling a line moves it along; scrolling the row under the header hides it.
  Select(TfrmOI::kVisibleRow);
  ASSERT_TRUE(HasVisibleStyle(Combo()));
  int before = RectInList(Combo()).top;
  ::SendMessageW(List(), WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(RectInList(Combo()).top, ValueCell(TfrmOI::kVisibleRow).top);
  EXPECT_LT(RectInList(Combo()).top, before);
  // Scrolls one line at a time, at most once per row, until the combo hides as its row goes under
  // the header.
  for (int i = 0; i < TfrmOI::kRowCount && HasVisibleStyle(Combo()); ++i)
    ::SendMessageW(List(), WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_FALSE(HasVisibleStyle(Combo()));
  HWND header = reinterpret_cast<HWND>(::SendMessageW(List(), LVM_GETHEADER, 0, 0));
  RECT headerRect{};
  ::GetWindowRect(header, &headerRect);
  // In report view the header covers the top of the list's client area, so a top above the
  // header's height means the row sits under it.
  EXPECT_LT(ValueCell(TfrmOI::kVisibleRow).top, headerRect.bottom - headerRect.top);
}

// A language switch relabels the caption, the four tabs, the sticky check box, both column headers
// and three menu entries. The row names keep the language the window was created in, German here.
TEST_F(ObjectInspector, TheLanguageSwitchRelabelsTheWindowButNotTheRowNames) {
  auto tabText = [](const TfrmOI& oi, int index) {
    wchar_t text[128] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 128;
    ::SendMessageW(oi.pagesHandle(), TCM_GETITEMW, index, reinterpret_cast<LPARAM>(&item));
    return std::wstring(text);
  };
  auto columnText = [](const TfrmOI& oi, int index) {
    wchar_t text[128] = {};
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT;
    col.pszText = text;
    col.cchTextMax = 128;
    ::SendMessageW(oi.listHandle(), LVM_GETCOLUMNW, index, reinterpret_cast<LPARAM>(&col));
    return std::wstring(text);
  };
  auto menuText = [](HMENU menu, UINT id) {
    wchar_t text[128] = {};
    ::GetMenuStringW(menu, id, text, 128, MF_BYCOMMAND);
    return std::wstring(text);
  };
  auto labels = [&](const TfrmOI& oi) {
    return std::vector<std::wstring>{WindowTextOf(oi.hwnd()),
                                     tabText(oi, 0),
                                     tabText(oi, 1),
                                     tabText(oi, 2),
                                     tabText(oi, 3),
                                     WindowTextOf(oi.stickyHandle()),
                                     columnText(oi, 0),
                                     columnText(oi, 1),
                                     menuText(oi.popUpMenuOI(), TfrmOI::kCmdCopyValue),
                                     menuText(oi.popupEdTitel(), TfrmOI::kCmdViewText),
                                     menuText(oi.popupEdTitel(), TfrmOI::kCmdFontInfo)};
  };
  const char* const keys[] = {"TfrmOI",       "tsGeneral",   "tsStyles",   "tsClass",
                              "tsProcess",    "chkSticky",   "colName",    "colValue",
                              "mnuCopyValue", "mnuViewText", "mnuFontInfo"};
  for (Language language : {Language::English, Language::German}) {
    SCOPED_TRACE(static_cast<int>(language));
    win::SwitchLanguage(language);
    std::vector<std::wstring> shown = labels(oi_);
    for (size_t i = 0; i < std::size(keys); ++i)
      EXPECT_EQ(shown[i], Table(keys[i], language)) << keys[i];
    for (int row = 0; row < TfrmOI::kRowCount; ++row)
      EXPECT_EQ(Cell(row, 0), Table(kRowNameKeys[row], Language::German)) << row;
  }
  // A window created in English names its rows in English.
  win::SwitchLanguage(Language::English);
  // A window created after the switch to English takes its row names from the English table.
  TfrmOI english;
  ASSERT_TRUE(english.Create({}));
  std::vector<wchar_t> buffer(256);
  LVITEMW item{};
  item.pszText = buffer.data();
  item.cchTextMax = 256;
  ::SendMessageW(english.listHandle(), LVM_GETITEMTEXTW, 1, reinterpret_cast<LPARAM>(&item));
  EXPECT_EQ(std::wstring(buffer.data()), Table("strsCLASS_NAME", Language::English));
}

// The client size is 274 by 315 at 96 DPI and scales with the screen DPI. At 144 DPI, for example,
// MulDiv gives 411 by 473, since 472.5 rounds up.
TEST_F(ObjectInspector, CreatedHiddenStickyAndPlacedBesideTheMainWindowOnShow) {
  HWND main = ::CreateWindowExW(0, WC_STATICW, L"main", WS_POPUP, 40, 30, 300, 200, nullptr,
                                nullptr, nullptr, nullptr);
  ASSERT_TRUE(main);
  TfrmOI::Host host;
  host.mainWindow = main;
  TfrmOI oi;
  ASSERT_TRUE(oi.Create(host));
  EXPECT_FALSE(::IsWindowVisible(oi.hwnd()));
  EXPECT_TRUE(oi.IsSticky());
  EXPECT_TRUE(::GetWindowLongW(oi.hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_TRUE(::GetWindowLongW(oi.hwnd(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  HDC screen = ::GetDC(nullptr);
  int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  RECT client{};
  ::GetClientRect(oi.hwnd(), &client);
  EXPECT_EQ(client.right, ::MulDiv(274, dpi, 96));
  EXPECT_EQ(client.bottom, ::MulDiv(315, dpi, 96));

  ::ShowWindow(oi.hwnd(), SW_SHOWNOACTIVATE);
  RECT placed{};
  ::GetWindowRect(oi.hwnd(), &placed);
  // When shown, it sits right beside the main window at its top: x = 40 + 300, y = 30.
  EXPECT_EQ(placed.left, 40 + 300);
  EXPECT_EQ(placed.top, 30);
  ::SendMessageW(oi.stickyHandle(), BM_CLICK, 0, 0);
  EXPECT_FALSE(oi.IsSticky());
  ::DestroyWindow(main);
}

// Tests DockedPlace as a pure function of the main window's rectangle, the inspector's size and a
// 1000 by 700 work area. The expected points place the inspector right of the main window when x +
// 200 <= 1000, else left of it at x = main.left - 200, else pull it back inside the work area. The
// top is the main window's top, kept between 0 and 700 - 300 = 400.
TEST(InspectorDocking, BesideTheMainWindowAndAlwaysOnItsMonitor) {
  const RECT work{0, 0, 1000, 700};
  const SIZE size{200, 300};
  struct Case {
    const char* what;
    RECT main;
    POINT want;
  };
  const Case cases[] = {
      {"room on the right", {100, 50, 500, 400}, {500, 50}},
      {"right edge exactly reached", {100, 50, 800, 400}, {800, 50}},
      {"no room right: on the left", {300, 50, 900, 400}, {100, 50}},
      {"no room on either side: kept on the monitor", {100, 50, 900, 400}, {800, 50}},
      {"main window above the top", {100, -80, 500, 300}, {500, 0}},
      {"main window low down", {100, 600, 500, 690}, {500, 400}},
      {"a second monitor's work area", {1100, 50, 1500, 400}, {800, 50}},
  };
  for (const Case& c : cases) {
    const POINT got = TfrmOI::DockedPlace(c.main, size, work);
    EXPECT_EQ(got.x, c.want.x) << c.what;
    EXPECT_EQ(got.y, c.want.y) << c.what;
  }
}

// The same rule on the primary monitor: no room on the right puts the inspector's right edge
// against the main window's left edge.
TEST(InspectorDocking, AMainWindowAtTheScreensRightEdgeGetsTheInspectorOnItsLeft) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  ::GetMonitorInfoW(::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT work = monitor.rcWork;
  HWND main = ::CreateWindowExW(0, WC_STATICW, L"main", WS_POPUP, work.right - 300, work.top + 20,
                                300, 200, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(main);
  TfrmOI::Host host;
  host.mainWindow = main;
  TfrmOI oi;
  ASSERT_TRUE(oi.Create(host));
  ::ShowWindow(oi.hwnd(), SW_SHOWNOACTIVATE);
  RECT placed{};
  ::GetWindowRect(oi.hwnd(), &placed);
  EXPECT_EQ(placed.right, work.right - 300) << "glued to the left edge";
  EXPECT_GE(placed.left, work.left);
  EXPECT_EQ(placed.top, work.top + 20);
  ::ShowWindow(oi.hwnd(), SW_HIDE);
  ::DestroyWindow(main);
}

// A simulated move to twice the current DPI must hide the open editor and scale the window, the
// columns and the rows.
TEST_F(ObjectInspector, ADpiChangeScalesColumnsRowsAndTheWindow) {
  oi_.InspectWindow(W("edit_single"));
  Select(TfrmOI::kCaptionRow);
  ASSERT_TRUE(HasVisibleStyle(Edit()));
  auto rowHeight = [this] {
    RECT r{};
    r.left = LVIR_BOUNDS;
    ::SendMessageW(List(), LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
    return static_cast<int>(r.bottom - r.top);
  };
  const int oldDpi = [] {
    HDC screen = ::GetDC(nullptr);
    int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    return dpi;
  }();
  // Each name with the strip before it and the list's margins (about 20
  // pixels, which do not grow with the DPI) stays within its column.
  auto EveryNameFits = [this](int dpi) {
    const int nameWidth = static_cast<int>(::SendMessageW(List(), LVM_GETCOLUMNWIDTH, 0, 0));
    for (int row = 0; row < TfrmOI::kRowCount; ++row) {
      wchar_t name[64] = {};
      LVITEMW item{};
      item.pszText = name;
      item.cchTextMax = 64;
      ::SendMessageW(List(), LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
      const auto width =
          ::SendMessageW(List(), LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(name));
      EXPECT_LE(width + ::MulDiv(15, dpi, 96) + 20, nameWidth) << win::Narrow(name) << " " << dpi;
    }
  };
  EveryNameFits(oldDpi);
  const int newDpi = oldDpi * 2;
  const int oldRowHeight = rowHeight();
  // WM_DPICHANGED carries a suggested window rectangle. It is the design client size at the new
  // DPI, grown by the frame the window's styles add.
  RECT suggested{0, 0, ::MulDiv(274, newDpi, 96), ::MulDiv(315, newDpi, 96)};
  ::AdjustWindowRectEx(&suggested, ::GetWindowLongW(oi_.hwnd(), GWL_STYLE), FALSE,
                       ::GetWindowLongW(oi_.hwnd(), GWL_EXSTYLE));
  ::SendMessageW(oi_.hwnd(), WM_DPICHANGED, MAKEWPARAM(newDpi, newDpi),
                 reinterpret_cast<LPARAM>(&suggested));
  EXPECT_FALSE(HasVisibleStyle(Edit()));
  // The name column keeps its design width, or is wider where a name in the
  // new font would be cut.
  EXPECT_GE(::SendMessageW(List(), LVM_GETCOLUMNWIDTH, 0, 0), ::MulDiv(100, newDpi, 96));
  EveryNameFits(newDpi);
  // Doubling the DPI should about double the row height; the 2 pixels allow for rounding.
  EXPECT_GE(rowHeight(), 2 * oldRowHeight - 2);
  RECT client{};
  ::GetClientRect(oi_.hwnd(), &client);
  EXPECT_EQ(client.right, ::MulDiv(274, newDpi, 96));
  // The value column still fills the rest of the list.
  RECT listClient{};
  ::GetClientRect(List(), &listClient);
  // Name width plus value width must equal the list's client width.
  EXPECT_EQ(::SendMessageW(List(), LVM_GETCOLUMNWIDTH, 0, 0) +
                ::SendMessageW(List(), LVM_GETCOLUMNWIDTH, 1, 0),
            listClient.right);
}

// Moved topmost to a fixed place and redrawn at once, so the list's pixels are freshly painted and
// nothing covers them when they are read.
TEST_F(ObjectInspector, RowsArePaintedWithStripLinesAndColours) {
  // edit_empty: row 0 has no value, so its name is grey.
  oi_.InspectWindow(W("edit_empty"));
  ::SetWindowPos(oi_.hwnd(), HWND_TOPMOST, 500, 100, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  ::RedrawWindow(List(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  test::PumpMessages();
  HDC dc = ::GetDC(List());
  // The strip's width at this DPI, the same scaling as the painting uses: 15 pixels at 96 DPI.
  const int strip = ::MulDiv(15, ::GetDeviceCaps(dc, LOGPIXELSY), 96);
  auto anyPixel = [dc](const RECT& r, COLORREF colour) {
    for (int x = r.left; x < r.right; ++x)
      for (int y = r.top; y < r.bottom; ++y)
        if (::GetPixel(dc, x, y) == colour) return true;
    return false;
  };
  struct Case {
    int row;
    COLORREF nameColour;
  };
  // Row 0 has no value, so its name must be painted grey; row 2 has a value, so its name is black.
  const Case cases[] = {{TfrmOI::kCaptionRow, RGB(128, 128, 128)}, {2, RGB(0, 0, 0)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    RECT bounds{};
    bounds.left = LVIR_BOUNDS;
    ::SendMessageW(List(), LVM_GETITEMRECT, c.row, reinterpret_cast<LPARAM>(&bounds));
    RECT value = ValueCell(c.row);
    int middle = (bounds.top + bounds.bottom) / 2;
    EXPECT_EQ(::GetPixel(dc, bounds.left + 3, middle), RGB(255, 251, 240));      // cream strip
    EXPECT_EQ(::GetPixel(dc, bounds.left + strip, middle), RGB(212, 208, 200));  // its right edge
    EXPECT_EQ(::GetPixel(dc, value.left + 20, bounds.top), RGB(212, 208, 200));  // line on top
    EXPECT_EQ(::GetPixel(dc, value.left, middle), RGB(212, 208, 200));  // value column edge
    // The name area lies between the strip and the value column, one pixel inside the lines, so
    // the lines' own colour does not count.
    RECT name{bounds.left + strip + 1, bounds.top + 1, value.left - 1, bounds.bottom - 1};
    RECT text{value.left + 1, bounds.top + 1, value.right - 1, bounds.bottom - 1};
    EXPECT_TRUE(anyPixel(name, c.nameColour));
    // Only a row with a value has navy text to find.
    if (!oi_.rowValue(c.row).empty()) {
      EXPECT_TRUE(anyPixel(text, RGB(0, 0, 128)));  // navy value
    }
  }
  ::ReleaseDC(List(), dc);
}

}  // namespace
}  // namespace quilbo
