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

}  // namespace quilbo::win
