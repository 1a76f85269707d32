#pragma once
// The DPI a window is drawn at.
#include <windows.h>

namespace quilbo::win {

// GetDpiForWindow where the system has it (Windows 10 on); otherwise, or for
// no window, the screen's DPI, which a system-aware program draws at. Never 0.
UINT WindowDpi(HWND hwnd);

}  // namespace quilbo::win
