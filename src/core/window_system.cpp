#include "core/window_system.h"

namespace quilbo {

bool TrySendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT timeoutMs,
                    DWORD_PTR* result) {
  DWORD_PTR answer = 0;
  bool ok = ::SendMessageTimeoutW(hwnd, message, wParam, lParam, SMTO_ABORTIFHUNG, timeoutMs,
                                  &answer) != 0;
  if (result) *result = ok ? answer : 0;
  return ok;
}

LRESULT SendMessageWithTimeout(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR answer = 0;
  TrySendMessage(hwnd, message, wParam, lParam, kQueryTimeoutMs, &answer);
  return static_cast<LRESULT>(answer);
}

}  // namespace quilbo
