#pragma once
// The one base of every window of the program: the static procedure finds the
// object through the window's user data and forwards each message to a virtual
// handler. No exception ever leaves the procedure.
#include <windows.h>

namespace quilbo::win {

class Window {
 public:
  Window() = default;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  virtual ~Window();

  HWND hwnd() const { return hwnd_; }

  // Registers a class whose windows are served by Window objects.
  static ATOM RegisterWindowClass(const wchar_t* className, HICON icon, HICON smallIcon,
                                  HBRUSH background, UINT style = CS_HREDRAW | CS_VREDRAW);

 protected:
  HWND CreateWindowObject(DWORD exStyle, const wchar_t* className, const wchar_t* title,
                          DWORD style, int x, int y, int width, int height, HWND parent,
                          HMENU menu);
  virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::DefWindowProcW(hwnd_, message, wParam, lParam);
  }

 private:
  static LRESULT CALLBACK StaticWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  HWND hwnd_ = nullptr;
};

}  // namespace quilbo::win
