#include "readers/control_text_opener.h"

#include <commctrl.h>

#include "portable/texts/texts.h"
#include "win/unicode.h"

namespace quilbo::readers {

std::wstring ControlTextCaption(const std::wstring& className) {
  return win::Widen(texts::kControlReaders.Text("strCONTROL_TEXT")) + className;
}

namespace {

void ExpandWithChildren(HWND tree, HTREEITEM item) {
  SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
  for (auto child = reinterpret_cast<HTREEITEM>(
           SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item)));
       child; child = reinterpret_cast<HTREEITEM>(
                  SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(child))))
    ExpandWithChildren(tree, child);
}

}  // namespace

void ExpandFirstTopLevelNode(HWND tree) {
  if (!tree) return;
  if (auto root = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)))
    ExpandWithChildren(tree, root);
}

ListContent ViewerList(ListContent list) {
  if (list.Columns.empty()) list.Columns.push_back({});
  list.Columns.front().Width = 200;
  return list;
}

}  // namespace quilbo::readers
