#include "readers/control_text_opener.h"

#include "portable/texts/texts.h"
#include "win/unicode.h"

namespace quilbo::readers {

std::wstring ControlTextCaption(const std::wstring& className) {
  return win::Widen(texts::kControlReaders.Text("strCONTROL_TEXT")) + className;
}

ListContent ViewerList(ListContent list) {
  if (list.Columns.empty()) list.Columns.push_back({});
  list.Columns.front().Width = 200;
  return list;
}

}  // namespace quilbo::readers
