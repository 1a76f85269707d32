// The inspector's Accessibility page, created in this process, reading the
// fixture's window with an accessible object of its own: filled when shown
// and while the window answers, the object under the mouse, the default
// action of a selected row, and a program that does not answer.
#include <gtest/gtest.h>

#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <string>
#include <vector>

#include "../fixtures/fixture.h"
#include "inspector/object_inspector.h"
#include "support/fixture_process.h"
#include "win/language_switch.h"
#include "win/unicode.h"

namespace quilbo {
namespace {

std::wstring ListCell(HWND list, int row, int column) {
  std::vector<wchar_t> buffer(4096, L'\0');
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = buffer.data();
  item.cchTextMax = static_cast<int>(buffer.size());
  ::SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
  return buffer.data();
}

std::wstring WindowTitle(HWND window) {
  wchar_t text[128] = {};
  ::GetWindowTextW(window, text, 128);
  return text;
}

class InspectorAccessibility : public test::SharedFixtureTest<InspectorAccessibility> {
 protected:
  void SetUp() override {
    win::SwitchLanguage(Language::English);
    ASSERT_TRUE(oi_.Create({}));
    ::ShowWindow(oi_.hwnd(), SW_SHOWNOACTIVATE);
    test::PumpMessages();
  }
  void TearDown() override {
    win::SwitchLanguage(Language::German);
    ::ShowWindow(oi_.hwnd(), SW_HIDE);
  }

  HWND Page() const { return oi_.factPage(TfrmOI::kAccessibilityPage).hwnd(); }
  // Handles messages until the page's read has ended (a few seconds at most).
  void AwaitRead() {
    for (int i = 0; i < 200 && oi_.AccessibleReadRunning(); ++i) test::PumpMessagesFor(20);
    ASSERT_FALSE(oi_.AccessibleReadRunning());
  }
  int RowNamed(const std::wstring& name) const {
    const int count = static_cast<int>(::SendMessageW(Page(), LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < count; ++row)
      if (ListCell(Page(), row, 0) == name) return row;
    return -1;
  }
  std::wstring ValueOf(const std::wstring& name) const {
    const int row = RowNamed(name);
    return row < 0 ? L"(missing)" : ListCell(Page(), row, 1);
  }
  // As a click does: the selection leaves every other row.
  void SelectRow(int row) {
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED;
    ::SendMessageW(Page(), LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                   reinterpret_cast<LPARAM>(&state));
    state.state = state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    ::SendMessageW(Page(), LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&state));
    test::PumpMessages();
  }
  bool ButtonEnabled() const { return ::IsWindowEnabled(oi_.defaultActionButton()) != FALSE; }
  void ClickButton() {
    HWND button = oi_.defaultActionButton();
    ::SendMessageW(oi_.hwnd(), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(button), BN_CLICKED),
                   reinterpret_cast<LPARAM>(button));
  }

  TfrmOI oi_;
};

TEST_F(InspectorAccessibility, ThePageReadsTheObjectOnlyWhenItShows) {
  HWND window = W("accessible");
  oi_.InspectWindow(window);
  EXPECT_FALSE(oi_.AccessibleReadRunning());
  EXPECT_TRUE(oi_.factPage(TfrmOI::kAccessibilityPage).rows().empty());

  oi_.SelectPage(TfrmOI::kAccessibilityPage);
  EXPECT_TRUE(::IsWindowVisible(Page()));
  EXPECT_TRUE(::IsWindowVisible(oi_.defaultActionButton()));
  AwaitRead();
  EXPECT_EQ(ValueOf(L"[Client object]"), win::Widen(win::Narrow(fixture::kAccessibleName)));
  EXPECT_EQ(ValueOf(L"Role"), L"list (33)");
  EXPECT_EQ(ValueOf(L"State"), L"read only, focusable");
  EXPECT_EQ(ValueOf(L"Value"), fixture::kAccessibleValue);
  EXPECT_EQ(ValueOf(L"Keyboard shortcut"), fixture::kAccessibleShortcut);
  EXPECT_EQ(ValueOf(L"Default action"), fixture::kAccessibleDefaultAction);
  EXPECT_EQ(ValueOf(L"Child count"), L"6");
  EXPECT_EQ(ValueOf(L"Children"), L"6 listed");
  EXPECT_EQ(ValueOf(L"Child 1"), L"push button: Button object [focusable]");
  EXPECT_EQ(ValueOf(L"Child 2"), L"list item: item 1 [selected, selectable]");
  EXPECT_EQ(ValueOf(L"Control type"), L"not available");
  EXPECT_EQ(ValueOf(L"Patterns"), L"not available");

  // Another page and back: nothing is read again for the same window.
  oi_.SelectPage(TfrmOI::kClassPage);
  oi_.SelectPage(TfrmOI::kAccessibilityPage);
  EXPECT_FALSE(oi_.AccessibleReadRunning());

  // In German, the page reads again with German names.
  win::SwitchLanguage(Language::German);
  AwaitRead();
  EXPECT_EQ(ValueOf(L"Rolle"), L"Liste (33)");
  EXPECT_EQ(ValueOf(L"Status"), L"schreibgeschützt, fokussierbar");
  EXPECT_EQ(ValueOf(L"Steuerelementtyp"), L"nicht verfügbar");
}

TEST_F(InspectorAccessibility, TheButtonDoesTheSelectedRowsDefaultAction) {
  HWND window = W("accessible");
  oi_.InspectWindow(window);
  oi_.SelectPage(TfrmOI::kAccessibilityPage);
  AwaitRead();
  // Rows that name no object (the children's count) offer no action.
  SelectRow(RowNamed(L"Children"));
  EXPECT_FALSE(ButtonEnabled());
  SelectRow(RowNamed(L"Child 4"));
  ASSERT_TRUE(ButtonEnabled());
  ClickButton();
  AwaitRead();
  EXPECT_EQ(ListCell(Page(), 0, 0), L"Default action");
  EXPECT_EQ(ListCell(Page(), 0, 1), L"done");
  for (int i = 0; i < 50 && WindowTitle(window) != L"Selected item 3"; ++i)
    test::PumpMessagesFor(20);
  EXPECT_EQ(WindowTitle(window), L"Selected item 3");
}

TEST_F(InspectorAccessibility, TheObjectUnderTheMouseComesFirst) {
  HWND window = W("accessible");
  const RECT row = fixture::AccessibleRowRect(window, 2);
  oi_.InspectAccessibleAt(window, POINT{(row.left + row.right) / 2, (row.top + row.bottom) / 2});
  oi_.InspectWindow(window);
  oi_.SelectPage(TfrmOI::kAccessibilityPage);
  AwaitRead();
  EXPECT_EQ(ListCell(Page(), 0, 0), L"[Object under the mouse]");
  EXPECT_EQ(ListCell(Page(), 0, 1), L"item 2");
  EXPECT_EQ(ValueOf(L"Child ID"), L"3");
  EXPECT_EQ(ValueOf(L"[Client object]"), win::Widen(win::Narrow(fixture::kAccessibleName)));
  // Another window forgets the point.
  oi_.InspectWindow(W("edit_single"));
  AwaitRead();
  EXPECT_EQ(RowNamed(L"[Object under the mouse]"), -1);
}

TEST(InspectorAccessibilitySilent, AProgramThatDoesNotAnswerCostsOneTimeOutAndSaysSo) {
  win::SwitchLanguage(Language::English);
  test::FixtureProcess fixture;
  HWND window = fixture.Window("accessible");
  ::PostMessageW(window, fixture::kHangRequest, 0, 0);  // for good
  TfrmOI oi;
  ASSERT_TRUE(oi.Create({}));
  ::ShowWindow(oi.hwnd(), SW_SHOWNOACTIVATE);
  oi.InspectWindow(window);
  oi.SelectPage(TfrmOI::kAccessibilityPage);
  // The inspector did not wait: the read runs while it handles messages.
  EXPECT_TRUE(oi.AccessibleReadRunning());
  for (int i = 0; i < 200 && oi.AccessibleReadRunning(); ++i) test::PumpMessagesFor(20);
  ASSERT_FALSE(oi.AccessibleReadRunning());
  HWND page = oi.factPage(TfrmOI::kAccessibilityPage).hwnd();
  EXPECT_EQ(ListCell(page, 0, 1), L"not answering (timed out)");
  EXPECT_FALSE(::IsWindowEnabled(oi.defaultActionButton()));
  ::ShowWindow(oi.hwnd(), SW_HIDE);
  win::SwitchLanguage(Language::German);
}

}  // namespace
}  // namespace quilbo
