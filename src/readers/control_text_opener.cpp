/*
 * Helpers for showing a read control's content in the viewer. They build the caption, build the
 * status text with its cut-short note, give the list's first column a width of 200, and expand the
 * tree page's first top-level node and every node under it.
 */
#include "readers/control_text_opener.h"

#include <commctrl.h>

#include <vector>

#include "portable/texts/texts.h"
#include "win/unicode.h"

namespace quilbo::readers {

std::wstring ControlTextCaption(const std::wstring& className) {
  return win::Widen(texts::kControlReaders.Text("strCONTROL_TEXT")) + className;
}

namespace {

// Our own copy of a tree read from another program may be thousands of levels
// deep: walked with a stack of our own, not by recursion.
void ExpandWithChildren(HWND tree, HTREEITEM item) {
  auto next = [tree](WPARAM relation, HTREEITEM from) {
    return reinterpret_cast<HTREEITEM>(
        SendMessageW(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(from)));
  };
  SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
  // The stack holds next siblings and first children, with the child popped first. A null handle
  // means there is no such node and is skipped, so the walk ends once every branch is used up.
  std::vector<HTREEITEM> pending{next(TVGN_CHILD, item)};
  while (!pending.empty()) {
    HTREEITEM current = pending.back();
    pending.pop_back();
    if (!current) continue;
    SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(current));
    pending.push_back(next(TVGN_NEXT, current));
    pending.push_back(next(TVGN_CHILD, current));
  }
}

}  // namespace

void ExpandFirstTopLevelNode(HWND tree) {
  if (!tree) return;
  if (auto root = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)))
    ExpandWithChildren(tree, root);
}

std::wstring ViewerStatus(const ControlContent& content) {
  // A count of 42 on a cut read gives "42", two spaces and the cut-short text. No count and an
  // uncut read give an empty string.
  std::wstring status = content.Count ? std::to_wstring(*content.Count) : std::wstring();
  if (content.Truncated) {
    if (!status.empty()) status += L"  ";
    status += win::Widen(texts::kControlReaders.Text("strREAD_CUT_SHORT"));
  }
  return status;
}

ListContent ViewerList(ListContent list) {
  // A list with no columns gets a default column, so the width below always has a column to set.
  if (list.Columns.empty()) list.Columns.push_back({});
  list.Columns.front().Width = 200;
  return list;
}

}  // namespace quilbo::readers
