/*
 * Ties each native window to the Window object that made it. CreateWindowObject passes `this` as
 * the creation parameter, the static procedure stores it in the window's user data on WM_NCCREATE,
 * and every later message is looked up there and sent to the virtual HandleMessage. The link is
 * cut on WM_NCDESTROY, or by the destructor before it destroys the window. A message arriving
 * after that goes to the default procedure.
 */
#include "win/window_base.h"

namespace quilbo::win {

Window::~Window() {
  if (hwnd_) {
    // The object goes first: stop the procedure from reaching it during destruction.
    ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    ::DestroyWindow(hwnd_);
  }
}

ATOM Window::RegisterWindowClass(const wchar_t* className, HICON icon, HICON smallIcon,
                                 HBRUSH background, UINT style) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = style;
  wc.lpfnWndProc = &Window::StaticWindowProc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.hIcon = icon;
  wc.hIconSm = smallIcon;
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = background;
  wc.lpszClassName = className;
  return ::RegisterClassExW(&wc);
}

HWND Window::CreateWindowObject(DWORD exStyle, const wchar_t* className, const wchar_t* title,
                                DWORD style, int x, int y, int width, int height, HWND parent,
                                HMENU menu) {
  return ::CreateWindowExW(exStyle, className, title, style, x, y, width, height, parent, menu,
                           ::GetModuleHandleW(nullptr), this);
}

// Subclasses override this, and any message a subclass does not handle ends in the default
// procedure.
LRESULT Window::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return Default(message, wParam, lParam);
}

LRESULT CALLBACK Window::StaticWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* self = nullptr;
  if (message == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
    self = static_cast<Window*>(cs->lpCreateParams);
    if (self) {
      self->hwnd_ = hwnd;
      ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
  } else {
    self = reinterpret_cast<Window*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  }
  // Messages that come before WM_NCCREATE, or after the link is cut, find no object.
  if (!self) return ::DefWindowProcW(hwnd, message, wParam, lParam);

  LRESULT result = 0;
  try {
    result = self->HandleMessage(message, wParam, lParam);
  } catch (...) {
    // An exception must not unwind through the system's frames; the message
    // counts as not handled.
    result = ::DefWindowProcW(hwnd, message, wParam, lParam);
  }
  // This runs after the handler has seen WM_NCDESTROY. Afterwards hwnd() reads null, so the
  // destructor does not destroy a window that is already gone.
  if (message == WM_NCDESTROY) {
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    self->hwnd_ = nullptr;
  }
  return result;
}

}  // namespace quilbo::win
