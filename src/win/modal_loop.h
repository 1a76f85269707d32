#pragma once
// The message loop of a window shown modally: it runs until the window is
// hidden or destroyed, gives the window its dialog keys (Tab, Enter, Escape),
// and hands a quit request on to the outer loop.
#include <windows.h>

namespace quilbo::win {

void RunModalLoop(HWND window);

}  // namespace quilbo::win
