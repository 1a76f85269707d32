/*
 * Returns a window's DPI, falling back to the screen's and finally to 96.
 */
#include "win/dpi.h"

namespace quilbo::win {

UINT WindowDpi(HWND hwnd) {
  using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
  // Looked up once per process, so the program still runs where user32 lacks the export; null
  // there.
  static const auto getDpi = reinterpret_cast<GetDpiForWindowFunction>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  if (getDpi && hwnd) {
    if (const UINT dpi = getDpi(hwnd)) return dpi;
  }
  HDC screen = ::GetDC(nullptr);
  // A window for which GetDpiForWindow returns 0 also falls back to the screen; a failed GetDC
  // gives 96.
  const int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSX) : 96;
  if (screen) ::ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

}  // namespace quilbo::win
