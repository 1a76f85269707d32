#include "core/window_system.h"

namespace quilbo {

SendOutcome SendWithTimeout(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT timeoutMs,
                            DWORD_PTR* result) {
  ::SetLastError(ERROR_SUCCESS);
  DWORD_PTR answer = 0;
  bool ok = ::SendMessageTimeoutW(hwnd, message, wParam, lParam, SMTO_ABORTIFHUNG, timeoutMs,
                                  &answer) != 0;
  if (result) *result = ok ? answer : 0;
  if (ok) return SendOutcome::Answered;
  return ::GetLastError() == ERROR_TIMEOUT ? SendOutcome::TimedOut : SendOutcome::Failed;
}

bool TrySendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT timeoutMs,
                    DWORD_PTR* result) {
  return SendWithTimeout(hwnd, message, wParam, lParam, timeoutMs, result) == SendOutcome::Answered;
}

LRESULT SendMessageWithTimeout(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR answer = 0;
  TrySendMessage(hwnd, message, wParam, lParam, kQueryTimeoutMs, &answer);
  return static_cast<LRESULT>(answer);
}

bool WindowAnswers(HWND hwnd, UINT timeoutMs) {
  if (::GetWindowThreadProcessId(hwnd, nullptr) == ::GetCurrentThreadId()) return true;
  return TrySendMessage(hwnd, WM_NULL, 0, 0, timeoutMs, nullptr);
}

}  // namespace quilbo
