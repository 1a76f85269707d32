/*
 * Feeds mouse and keyboard input into the system with SendInput and gives this thread's windows
 * time to react. MouseTo, Button and Key each pump messages for a fixed time afterwards, whereas
 * Chord sends all its events in one call and pumps nothing. WatchMenus runs a thread timer whose
 * callback closes any menu it finds and records it in the shared g_seen, which each call resets
 * before its step.
 */
#include "support/input.h"

#include "support/fixture_process.h"

#include <iterator>
#include <vector>

namespace quilbo::test {

void MouseTo(POINT p) {
  INPUT in{};
  in.type = INPUT_MOUSE;
  // Absolute moves use 0..65535 across the screen: on a screen 1920 wide, x 1919 maps to 65535 and
  // x 0 to 0.
  in.mi.dx = ::MulDiv(p.x, 65535, ::GetSystemMetrics(SM_CXSCREEN) - 1);
  in.mi.dy = ::MulDiv(p.y, 65535, ::GetSystemMetrics(SM_CYSCREEN) - 1);
  in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  ::SendInput(1, &in, sizeof in);
  test::PumpMessagesFor(150);
}

void Button(bool down, DWORD downFlag, DWORD upFlag) {
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dwFlags = down ? downFlag : upFlag;
  ::SendInput(1, &in, sizeof in);
  test::PumpMessagesFor(200);
}

void Key(WORD vk, bool down) {
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
  ::SendInput(1, &in, sizeof in);
  test::PumpMessagesFor(100);
}

void Chord(std::initializer_list<WORD> keys) {
  std::vector<INPUT> inputs;
  for (WORD key : keys) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = key;
    inputs.push_back(in);
  }
  // Releasing in reverse keeps modifiers held until the last key is up: Alt+C goes Alt down, C
  // down, C up, Alt up.
  for (auto key = std::rbegin(keys); key != std::rend(keys); ++key) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = *key;
    in.ki.dwFlags = KEYEVENTF_KEYUP;
    inputs.push_back(in);
  }
  ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

namespace {

// Written by the timer callback, read by WatchMenus when it returns; one watch at a time.
MenusSeen g_seen;

// Ticks inside the menu's own loop too.
void CALLBACK LookForMenus(HWND, UINT, UINT_PTR, DWORD) {
  // "#32768" is the system class of popup menu windows; only the first popup's menu is kept, and
  // EndMenu closes it so the step can go on.
  if (HWND popup = ::FindWindowW(L"#32768", nullptr); popup && ::IsWindowVisible(popup)) {
    if (!g_seen.popup)
      g_seen.popup = reinterpret_cast<HMENU>(::SendMessageW(popup, MN_GETHMENU, 0, 0));
    ::EndMenu();
    return;
  }
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  // No popup, yet this thread is in menu mode: the menu bar has been activated.
  if (::GetGUIThreadInfo(::GetCurrentThreadId(), &info) && (info.flags & GUI_INMENUMODE)) {
    g_seen.menuBarActive = true;
    ::EndMenu();
  }
}

}  // namespace

MenusSeen WatchMenus(const std::function<void()>& step, DWORD ms,
                     const std::function<bool(MSG&)>& take) {
  g_seen = {};
  // A timer without a window calls back from DispatchMessage, so it fires only while messages are
  // handled here or in a menu loop.
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 30, &LookForMenus);
  step();
  const ULONGLONG end = ::GetTickCount64() + ms;
  while (::GetTickCount64() < end) {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      // A message that `take` claims is not dispatched.
      if (take && take(message)) continue;
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
    ::Sleep(10);
  }
  ::KillTimer(nullptr, timer);
  return g_seen;
}

}  // namespace quilbo::test
