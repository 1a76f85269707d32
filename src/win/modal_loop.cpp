/*
 * Runs the program's nested message loops and passes every message through one dispatch step that
 * can first offer it to a filter. RunMessagesWhile blocks in GetMessage until its condition fails,
 * and RunModalLoop builds on it for a window shown modally. PumpWaitingMessages empties only the
 * messages already queued, within a time limit. WaitHandlingMessages sleeps until its deadline but
 * still handles messages that arrive meanwhile.
 */
#include "win/modal_loop.h"

namespace quilbo::win {

namespace {

// How long one pump may go on while new messages keep arriving.
constexpr ULONGLONG kPumpLimitMs = 100;

// A filter that returns true has used the message itself, so it is neither translated nor
// dispatched; an empty filter lets every message through.
void Handle(MSG& message, const MessageFilter& filter) {
  if (filter && filter(message)) return;
  ::TranslateMessage(&message);
  ::DispatchMessageW(&message);
}

}  // namespace

bool RunMessagesWhile(const std::function<bool()>& keepRunning, const MessageFilter& filter) {
  MSG message;
  while (keepRunning()) {
    const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
    // GetMessage returns zero only when it took WM_QUIT off the queue; posting it again lets the
    // outer loop see the quit too.
    if (got == 0) {
      ::PostQuitMessage(static_cast<int>(message.wParam));
      return false;
    }
    // -1 means GetMessage failed, for example on a bad window handle; the loop ends rather than
    // spinning.
    if (got < 0) return false;
    Handle(message, filter);
  }
  return true;
}

// IsDialogMessageW turns Tab, Enter and Escape into dialog navigation; the loop stops once the
// window is destroyed or hidden.
void RunModalLoop(HWND window) {
  RunMessagesWhile([window] { return ::IsWindow(window) && ::IsWindowVisible(window); },
                   [window](MSG& message) { return ::IsDialogMessageW(window, &message) != 0; });
}

bool PumpWaitingMessages(const MessageFilter& filter) {
  const ULONGLONG deadline = ::GetTickCount64() + kPumpLimitMs;
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      ::PostQuitMessage(static_cast<int>(message.wParam));
      return false;
    }
    Handle(message, filter);
    // The deadline is checked only after a message is handled, so each pump handles at least one
    // waiting message.
    if (::GetTickCount64() >= deadline) break;
  }
  return true;
}

bool WaitHandlingMessages(DWORD milliseconds) {
  // Example: a call with 500 at tick 10 000 ends at tick 10 500, whether the thread sat idle or
  // handled a stream of messages in the meantime.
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
      Handle(message, {});
      now = ::GetTickCount64();
    }
    if (now >= deadline) return true;
    ::MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(deadline - now), QS_ALLINPUT,
                                  MWMO_INPUTAVAILABLE);
  }
}

}  // namespace quilbo::win
