#include "support/input.h"

#include "support/fixture_process.h"

namespace quilbo::test {

void MouseTo(POINT p) {
  INPUT in{};
  in.type = INPUT_MOUSE;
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

}  // namespace quilbo::test
