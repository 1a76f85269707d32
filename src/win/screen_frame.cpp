#include "win/screen_frame.h"

#include <algorithm>

namespace quilbo::win {

namespace {

constexpr wchar_t kClassName[] = L"QuilboScreenFrame";

// Layered and transparent together make the mouse pass through the frame to
// the window under it, so a drag keeps finding the target, not the frame.
constexpr DWORD kExStyle =
    WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;

bool RegisterOnce() {
  static const bool registered =
      Window::RegisterWindowClass(kClassName, nullptr, nullptr,
                                  static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)), 0) != 0 ||
      ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  return registered;
}

// The ring the frame covers; a rectangle too small for a hole is covered whole.
HRGN MakeRing(int width, int height) {
  HRGN ring = ::CreateRectRgn(0, 0, width, height);
  const int t = ScreenFrame::kThickness;
  if (width > 2 * t && height > 2 * t) {
    HRGN hole = ::CreateRectRgn(t, t, width - t, height - t);
    ::CombineRgn(ring, ring, hole, RGN_DIFF);
    ::DeleteObject(hole);
  }
  return ring;
}

}  // namespace

bool ScreenFrame::ShowAround(const RECT& area) {
  const int width = std::max<LONG>(1, area.right - area.left);
  const int height = std::max<LONG>(1, area.bottom - area.top);
  if (!hwnd()) {
    if (!RegisterOnce()) return false;
    if (!CreateWindowObject(kExStyle, kClassName, L"", WS_POPUP, area.left, area.top, width, height,
                            nullptr, nullptr))
      return false;
    ::SetLayeredWindowAttributes(hwnd(), 0, 255, LWA_ALPHA);
  }
  // The window owns the region from here on.
  ::SetWindowRgn(hwnd(), MakeRing(width, height), FALSE);
  ::SetWindowPos(hwnd(), HWND_TOPMOST, area.left, area.top, width, height,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
  // Painted now: the flash waits without a message loop in between.
  ::RedrawWindow(hwnd(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ERASENOW | RDW_UPDATENOW);
  return true;
}

void ScreenFrame::Hide() {
  if (hwnd()) ::ShowWindow(hwnd(), SW_HIDE);
}

LRESULT ScreenFrame::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCHITTEST:
      return HTTRANSPARENT;
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    default:
      return Default(message, wParam, lParam);
  }
}

}  // namespace quilbo::win
