#pragma once
// A user's mouse and keyboard, through SendInput; each step then lets this
// thread's windows handle what it caused.
#include <windows.h>

namespace quilbo::test {

void MouseTo(POINT screen);
// MOUSEEVENTF_LEFTDOWN / LEFTUP by default; pass the right button's flags for it.
void Button(bool down, DWORD downFlag = MOUSEEVENTF_LEFTDOWN, DWORD upFlag = MOUSEEVENTF_LEFTUP);
void Key(WORD vk, bool down);

}  // namespace quilbo::test
