#pragma once
// A user's mouse and keyboard, through SendInput; each step then lets this
// thread's windows handle what it caused.
#include <windows.h>

#include <functional>
#include <initializer_list>

namespace quilbo::test {

void MouseTo(POINT screen);
// MOUSEEVENTF_LEFTDOWN / LEFTUP by default; pass the right button's flags for it.
void Button(bool down, DWORD downFlag = MOUSEEVENTF_LEFTDOWN, DWORD upFlag = MOUSEEVENTF_LEFTUP);
void Key(WORD vk, bool down);
// Presses the keys in order and releases them in reverse, in one go (Alt+C:
// {VK_MENU, 'C'}), without handling any message.
void Chord(std::initializer_list<WORD> keys);

// The menus a step opens: the first popup menu, and whether the menu bar
// went into menu mode. Each is closed as soon as it is seen.
struct MenusSeen {
  HMENU popup = nullptr;
  bool menuBarActive = false;
};
// Runs `step`, then handles this thread's messages for `ms`, each first
// offered to `take` (a program's loop: true when it took the message).
MenusSeen WatchMenus(const std::function<void()>& step, DWORD ms,
                     const std::function<bool(MSG&)>& take = {});

}  // namespace quilbo::test
