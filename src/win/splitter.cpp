/*
 * Implements a sideways splitter drag: a left-button press captures the mouse and records where in
 * the splitter it was grabbed, each move reports the cursor's parent x minus that offset, and
 * release or loss of capture ends the drag.
 */
#include "win/splitter.h"

#include <windowsx.h>

namespace quilbo::win {

namespace {

constexpr wchar_t kSplitterClass[] = L"QuilboSplitter";

}  // namespace

bool Splitter::Create(HWND parent) {
  // The function-local static registers the class once per process, so a failed registration makes
  // every later Create fail too.
  static const ATOM registered =
      RegisterWindowClass(kSplitterClass, nullptr, nullptr, ::GetSysColorBrush(COLOR_BTNFACE));
  if (!registered) return false;
  return CreateWindowObject(0, kSplitterClass, L"", WS_CHILD, 0, 0, 0, 0, parent, nullptr) !=
         nullptr;
}

void Splitter::OnMouseMove() {
  if (!dragging_ || !onMove_) return;
  // The cursor itself, not the message's point: a move that comes late still
  // goes where the mouse is now.
  POINT cursor{};
  ::GetCursorPos(&cursor);
  ::ScreenToClient(::GetParent(hwnd()), &cursor);
  // For example, grabbed 3 px in with the cursor at parent x 200 reports a left edge of 197.
  onMove_(cursor.x - grabOffset_);
}

LRESULT Splitter::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETCURSOR:
      ::SetCursor(::LoadCursorW(nullptr, IDC_SIZEWE));
      return TRUE;
    case WM_LBUTTONDOWN:
      dragging_ = true;
      grabOffset_ = GET_X_LPARAM(lParam);
      ::SetCapture(hwnd());
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove();
      return 0;
    case WM_LBUTTONUP:
      // Reports the release point before dragging_ is cleared, since OnMouseMove ignores moves
      // once it is false.
      OnMouseMove();
      dragging_ = false;
      ::ReleaseCapture();
      return 0;
    case WM_CAPTURECHANGED:
      // Losing capture to another window ends the drag without a last report.
      dragging_ = false;
      return 0;
    default:
      return Default(message, wParam, lParam);
  }
}

}  // namespace quilbo::win
