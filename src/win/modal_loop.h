#pragma once
// The message loop of a window shown modally: it runs until the window is
// hidden or destroyed, gives the window its dialog keys (Tab, Enter, Escape),
// and hands a quit request on to the outer loop. And a wait that keeps the
// windows alive meanwhile.
#include <windows.h>

namespace quilbo::win {

void RunModalLoop(HWND window);

// Lets `milliseconds` pass while this thread's windows keep painting and
// answering. False when a quit request came meanwhile: it is handed on to
// the outer loop and the wait ends at once.
bool WaitHandlingMessages(DWORD milliseconds);

}  // namespace quilbo::win
