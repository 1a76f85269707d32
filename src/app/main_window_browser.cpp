// The main window's part of the browser inspection: the element under the
// mouse as property rows on the list page.
#include <windows.h>

#include <exception>
#include <optional>
#include <vector>

#include "app/main_window.h"
#include "app/window_views.h"
#include "portable/texts/texts.h"
#include "readers/browser_document.h"
#include "win/unicode.h"

namespace quilbo {

void TfrmQuilbo::ShowElementUnderMouse(HWND window) {
  if (!::IsWindowVisible(hwnd())) return;
  POINT point{};
  ::GetCursorPos(&point);
  ::ScreenToClient(window, &point);
  std::optional<readers::ElementPropertyRows> rows;
  try {
    rows = readers::ReadElementAt(window, point);
  } catch (const std::exception& error) {
    ::MessageBoxW(hwnd(), win::Widen(error.what()).c_str(), L"Quilbo", MB_OK | MB_ICONERROR);
    return;
  }
  if (!rows) return;  // no browser, or no element there: the list stays as it was
  ShowPage(1);
  const WindowViews::ListColumn columns[] = {
      {win::Widen(texts::kControlReaders.Text("strPROPERTY")), 200},
      {win::Widen(texts::kControlReaders.Text("strVALUE")), 500},
  };
  std::vector<WindowViews::ListRow> listRows;
  for (const auto& [caption, value] : *rows) listRows.push_back({.cells = {caption, value}});
  views_->FillGeneralList(columns, listRows);
}

}  // namespace quilbo
