/*
 * Wraps a report list view of name and value rows and keeps its own copy of the rows in rows_, so
 * copying and toggle detection work from that data rather than from the list's text. SetRows
 * rebuilds every item while filling_ is set, which makes ToggledRow ignore the LVN_ITEMCHANGED
 * notifications the rebuild raises. The owner hands each WM_NOTIFY header to ToggledRow and
 * IsCtrlC and acts on what they return. FitValueColumn remembers its minimum so that each refill
 * can fit the value column again.
 */
#include "inspector/fact_page.h"

#include <commctrl.h>

#include <algorithm>

#include "win/skin_switch.h"
#include "win/unicode.h"

namespace quilbo {

namespace {

// State image 1 is the cleared box and 2 the ticked one; image 0 shows no box at all.
UINT CheckState(bool checked) { return INDEXTOSTATEIMAGEMASK(checked ? 2 : 1); }

}  // namespace

bool FactPage::Create(HWND parent, int id, bool checkBoxes) {
  list_ = ::CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                            WS_CHILD | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                            0, 0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                            ::GetModuleHandleW(nullptr), nullptr);
  if (!list_) return false;
  // Check boxes are added only on request; label tips show a cut value in full on hover.
  DWORD extended = LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER | LVS_EX_LABELTIP |
                   (checkBoxes ? LVS_EX_CHECKBOXES : 0);
  ::SendMessageW(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, extended, extended);
  for (int column = 0; column < 2; ++column) {
    LVCOLUMNW col{};
    col.mask = LVCF_WIDTH | LVCF_SUBITEM;
    col.cx = 100;  // the owner sizes both columns
    col.iSubItem = column;
    ::SendMessageW(list_, LVM_INSERTCOLUMNW, column, reinterpret_cast<LPARAM>(&col));
  }
  ApplySkin();
  return true;
}

void FactPage::ApplySkin() { win::ApplySkinToList(list_, win::CurrentSkin()); }

void FactPage::SetColumnTexts(const std::wstring& name, const std::wstring& value) {
  for (int column = 0; column < 2; ++column) {
    // A copy, because pszText needs a writable buffer and both parameters are const.
    std::wstring text = column == 0 ? name : value;
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT;
    col.pszText = text.data();
    ::SendMessageW(list_, LVM_SETCOLUMNW, column, reinterpret_cast<LPARAM>(&col));
  }
}

void FactPage::SetFont(HFONT font) {
  ::SendMessageW(list_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

void FactPage::FitValueColumn(int minimum) {
  // Stored so SetRows can fit again with the same minimum. Example: a client width of 300 with a
  // name column of 130 gives 170; a width of 140 gives max(10, 20) = 20.
  minimumValueWidth_ = minimum;
  RECT client{};
  ::GetClientRect(list_, &client);
  int nameWidth = static_cast<int>(::SendMessageW(list_, LVM_GETCOLUMNWIDTH, 0, 0));
  ::SendMessageW(list_, LVM_SETCOLUMNWIDTH, 1, std::max<int>(client.right - nameWidth, minimum));
}

void FactPage::SetRows(std::vector<FactRow> rows) {
  // Only an equal row count counts as the same kind of rows, and only then are the old top row and
  // selection restored.
  const bool sameShape = rows.size() == rows_.size();
  const int top = static_cast<int>(::SendMessageW(list_, LVM_GETTOPINDEX, 0, 0));
  const int selected = SelectedRow();
  rows_ = std::move(rows);
  // While this is set, ToggledRow ignores the item changes raised by inserting rows and setting
  // their state images.
  filling_ = true;
  ::SendMessageW(list_, WM_SETREDRAW, FALSE, 0);
  ::SendMessageW(list_, LVM_DELETEALLITEMS, 0, 0);
  for (size_t i = 0; i < rows_.size(); ++i) {
    std::wstring name = win::Widen(rows_[i].name);
    std::wstring value = win::Widen(rows_[i].value);
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = static_cast<int>(i);
    item.pszText = name.data();
    int index = static_cast<int>(
        ::SendMessageW(list_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    item.iSubItem = 1;
    item.pszText = value.data();
    ::SendMessageW(list_, LVM_SETITEMTEXTW, index, reinterpret_cast<LPARAM>(&item));
    // Rows without a flag show no check box at all.
    LVITEMW state{};
    state.stateMask = LVIS_STATEIMAGEMASK;
    state.state = rows_[i].flag ? CheckState(rows_[i].checked) : INDEXTOSTATEIMAGEMASK(0);
    ::SendMessageW(list_, LVM_SETITEMSTATE, index, reinterpret_cast<LPARAM>(&state));
  }
  // Example: with 50 rows, 10 visible and an old top of 20, showing row 49 scrolls to the end,
  // then showing row 20 scrolls back up until it is the top row again. The min keeps an old top
  // inside a shorter list.
  if (sameShape && !rows_.empty()) {
    if (selected >= 0) {
      LVITEMW state{};
      state.state = state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
      ::SendMessageW(list_, LVM_SETITEMSTATE, selected, reinterpret_cast<LPARAM>(&state));
    }
    // Scrolled by rows: the last row first, then the old top row into view.
    ::SendMessageW(list_, LVM_ENSUREVISIBLE, rows_.size() - 1, FALSE);
    ::SendMessageW(list_, LVM_ENSUREVISIBLE, std::min<int>(top, static_cast<int>(rows_.size()) - 1),
                   FALSE);
  }
  // The rows may have brought a vertical scroll bar that narrows the list.
  FitValueColumn(minimumValueWidth_);
  ::SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
  ::InvalidateRect(list_, nullptr, TRUE);
  filling_ = false;
}

int FactPage::SelectedRow() const {
  return static_cast<int>(
      ::SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

int FactPage::ToggledRow(const NMHDR* header) {
  // filling_ screens out changes this page makes itself, and only this list's item changes count.
  if (filling_ || header->hwndFrom != list_ || header->code != LVN_ITEMCHANGED) return -1;
  const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
  if (!(change->uChanged & LVIF_STATE)) return -1;
  UINT before = change->uOldState & LVIS_STATEIMAGEMASK;
  UINT after = change->uNewState & LVIS_STATEIMAGEMASK;
  // A change that leaves the state image alone, such as a selection change, is not a toggle.
  if (before == after || change->iItem < 0 || change->iItem >= static_cast<int>(rows_.size()))
    return -1;
  if (!rows_[change->iItem].flag) {
    // A click on the empty box place of a row without a flag gives it none.
    filling_ = true;
    LVITEMW state{};
    state.stateMask = LVIS_STATEIMAGEMASK;
    state.state = INDEXTOSTATEIMAGEMASK(0);
    ::SendMessageW(list_, LVM_SETITEMSTATE, change->iItem, reinterpret_cast<LPARAM>(&state));
    filling_ = false;
    return -1;
  }
  // A toggle goes from one box image to the other; a change to or from image 0 (no box) is not
  // one.
  return before != 0 && after != 0 ? change->iItem : -1;
}

bool FactPage::IsCtrlC(const NMHDR* header) const {
  if (header->hwndFrom != list_ || header->code != LVN_KEYDOWN) return false;
  const auto* key = reinterpret_cast<const NMLVKEYDOWN*>(header);
  // The high bit of GetKeyState is set while Control is held down.
  return key->wVKey == 'C' && (::GetKeyState(VK_CONTROL) & 0x8000);
}

std::wstring FactPage::RowText(int row) const {
  // Out-of-range rows, including -1 for no selection, give an empty string.
  if (row < 0 || row >= static_cast<int>(rows_.size())) return {};
  return win::Widen(quilbo::RowText(rows_[row]));
}

std::wstring FactPage::PageText() const { return win::Widen(quilbo::PageText(rows_)); }

}  // namespace quilbo
