#include "win/modal_loop.h"

namespace quilbo::win {

void RunModalLoop(HWND window) {
  MSG message;
  while (::IsWindow(window) && ::IsWindowVisible(window)) {
    const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) {
      ::PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    if (got < 0) return;
    if (::IsDialogMessageW(window, &message)) continue;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

bool WaitHandlingMessages(DWORD milliseconds) {
  const ULONGLONG deadline = ::GetTickCount64() + milliseconds;
  for (;;) {
    // Checked after every message too, so that a stream of them cannot stretch the wait.
    ULONGLONG now = ::GetTickCount64();
    MSG message;
    while (now < deadline && ::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        ::PostQuitMessage(static_cast<int>(message.wParam));
        return false;
      }
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
      now = ::GetTickCount64();
    }
    if (now >= deadline) return true;
    ::MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(deadline - now), QS_ALLINPUT,
                                  MWMO_INPUTAVAILABLE);
  }
}

}  // namespace quilbo::win
