/*
 * Shows computer-information categories as top-level tree items whose lParam is kCategory.
 * Expanding a category makes ReadCategory delete its old children and insert the provider's
 * entries recursively; each entry's value goes into values_, and the item's lParam is that value's
 * index. Custom draw paints each item's value to the right of a split line after the tree has
 * drawn the item. The parent must forward WM_NOTIFY to OnNotify for expansion, selection blocking
 * and value drawing to work.
 */
#include "viewer/system_info_view.h"

#include "system/computer_info.h"

namespace quilbo::viewer {

namespace {

// The lParam of category rows; −1 is never a values_ index, since those start at 0.
constexpr LPARAM kCategory = -1;
// The name column's share of the client width: a 400-pixel-wide tree splits at 156.
constexpr int kNamePercent = 39;
constexpr int kRowHeight = 16;

HTREEITEM InsertItem(HWND tree, HTREEITEM parent, const std::wstring& text, LPARAM data,
                     bool hasChildren) {
  TVINSERTSTRUCTW insert{};
  insert.hParent = parent;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN;
  insert.item.pszText = const_cast<wchar_t*>(text.c_str());
  insert.item.lParam = data;
  insert.item.cChildren = hasChildren ? 1 : 0;
  return reinterpret_cast<HTREEITEM>(
      ::SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

}  // namespace

// Created hidden and 10×10; the parent sizes and shows it.
bool SystemInfoView::Create(HWND parent) {
  tree_ = ::CreateWindowExW(
      0, WC_TREEVIEWW, L"",
      WS_CHILD | WS_TABSTOP | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_HASLINES | TVS_DISABLEDRAGDROP,
      0, 0, 10, 10, parent, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  if (!tree_) return false;
  ::SendMessageW(tree_, TVM_SETITEMHEIGHT, kRowHeight, 0);
  ::SendMessageW(tree_, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)),
                 FALSE);
  return true;
}

// Redraw stays off while all items are deleted and re-added. values_ is cleared together with the
// items, so no remaining lParam points at an old index.
void SystemInfoView::Fill() {
  ::SendMessageW(tree_, WM_SETREDRAW, FALSE, 0);
  ::SendMessageW(tree_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  values_.clear();
  for (const std::wstring& category : system::ComputerInfoCategories())
    InsertItem(tree_, TVI_ROOT, category, kCategory, true);
  ::SendMessageW(tree_, WM_SETREDRAW, TRUE, 0);
}

void SystemInfoView::Reread() {
  // Only top-level categories that are expanded are reread; a collapsed one is read when it is
  // next expanded.
  for (HTREEITEM item = TreeView_GetRoot(tree_); item; item = TreeView_GetNextSibling(tree_, item))
    if (TreeView_GetItemState(tree_, item, TVIS_EXPANDED) & TVIS_EXPANDED) ReadCategory(item);
}

void SystemInfoView::ReadCategory(HTREEITEM category) {
  // The category's text, up to 255 characters, names what the provider is asked for.
  wchar_t name[256] = {};
  TVITEMW item{};
  item.mask = TVIF_TEXT;
  item.hItem = category;
  item.pszText = name;
  item.cchTextMax = 256;
  ::SendMessageW(tree_, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
  // Drop what the last expansion read.
  while (HTREEITEM child = reinterpret_cast<HTREEITEM>(::SendMessageW(
             tree_, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(category))))
    ::SendMessageW(tree_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(child));

  // A generic lambda that passes itself in to recurse. Each value is pushed before its item is
  // inserted, so the item's lParam is the index of its value; object entries store an empty value.
  auto insertAll = [&](auto& self, HTREEITEM parent,
                       const std::vector<system::InfoEntry>& entries) -> void {
    for (const system::InfoEntry& entry : entries) {
      values_.push_back(entry.IsObject ? std::wstring() : entry.Value);
      HTREEITEM inserted =
          InsertItem(tree_, parent, entry.Name, static_cast<LPARAM>(values_.size() - 1),
                     !entry.Members.empty());
      self(self, inserted, entry.Members);
    }
  };
  insertAll(insertAll, category, system::ReadComputerInfoCategory(name));
}

void SystemInfoView::DrawValue(NMTVCUSTOMDRAW* draw) {
  const LPARAM index = draw->nmcd.lItemlParam;
  RECT client{};
  ::GetClientRect(tree_, &client);
  // Integer percentage of the client width: 39% of 400 is 156.
  const int split = client.right * kNamePercent / 100;
  RECT row = draw->nmcd.rc;
  RECT valueArea{split, row.top, client.right, row.bottom};
  ::FillRect(draw->nmcd.hdc, &valueArea, ::GetSysColorBrush(COLOR_WINDOW));
  HPEN pen = reinterpret_cast<HPEN>(::GetStockObject(DC_PEN));
  ::SetDCPenColor(draw->nmcd.hdc, ::GetSysColor(COLOR_BTNFACE));
  // The stock DC pen takes the colour set just above, and the previous pen is put back after the
  // two lines.
  HGDIOBJ old = ::SelectObject(draw->nmcd.hdc, pen);
  ::MoveToEx(draw->nmcd.hdc, split, row.top, nullptr);
  ::LineTo(draw->nmcd.hdc, split, row.bottom);
  ::MoveToEx(draw->nmcd.hdc, 0, row.bottom - 1, nullptr);
  ::LineTo(draw->nmcd.hdc, client.right, row.bottom - 1);
  ::SelectObject(draw->nmcd.hdc, old);
  // Category rows (−1) and out-of-range indexes get the grid lines but no value text.
  if (index < 0 || static_cast<size_t>(index) >= values_.size()) return;
  const std::wstring& value = values_[static_cast<size_t>(index)];
  RECT text{split + 4, row.top, client.right - 2, row.bottom};
  // The tree's own font: the post-paint DC may hold the system font again.
  const HGDIOBJ font = reinterpret_cast<HGDIOBJ>(::SendMessageW(tree_, WM_GETFONT, 0, 0));
  const HGDIOBJ previousFont = font ? ::SelectObject(draw->nmcd.hdc, font) : nullptr;
  ::SetBkMode(draw->nmcd.hdc, TRANSPARENT);
  ::SetTextColor(draw->nmcd.hdc, ::GetSysColor(COLOR_WINDOWTEXT));
  ::DrawTextW(draw->nmcd.hdc, value.c_str(), static_cast<int>(value.size()), &text,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  if (previousFont) ::SelectObject(draw->nmcd.hdc, previousFont);
}

bool SystemInfoView::OnNotify(NMHDR* header, LRESULT* result) {
  if (header->hwndFrom != tree_) return false;
  switch (header->code) {
    case TVN_SELCHANGINGW:
    case TVN_SELCHANGINGA:
      // Read-only: no row can be selected.
      *result = TRUE;
      return true;
    case TVN_ITEMEXPANDINGW:
    case TVN_ITEMEXPANDINGA: {
      auto* change = reinterpret_cast<NMTREEVIEWW*>(header);
      // Members are read only when a category is expanding; nested items carry value indexes, so
      // expanding them reads nothing. FALSE lets the expansion go ahead.
      if (change->action & TVE_EXPAND && change->itemNew.lParam == kCategory)
        ReadCategory(change->itemNew.hItem);
      *result = FALSE;
      return true;
    }
    case NM_CUSTOMDRAW: {
      auto* draw = reinterpret_cast<NMTVCUSTOMDRAW*>(header);
      switch (draw->nmcd.dwDrawStage) {
        // Asks for per-item notifications, then for a post-paint per item, so values are drawn
        // over the tree's own painting.
        case CDDS_PREPAINT:
          *result = CDRF_NOTIFYITEMDRAW;
          return true;
        case CDDS_ITEMPREPAINT:
          *result = CDRF_NOTIFYPOSTPAINT;
          return true;
        case CDDS_ITEMPOSTPAINT:
          DrawValue(draw);
          *result = CDRF_DODEFAULT;
          return true;
      }
      *result = CDRF_DODEFAULT;
      return true;
    }
  }
  return false;
}

}  // namespace quilbo::viewer
