#include "core/window_system.h"

#include <cwchar>

#include "core/window_data.h"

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

std::wstring BulkReadWindowText(HWND hwnd, bool& timedOut) {
  timedOut = false;
  if (!hwnd) return {};
  // Zeroed, and the text taken up to its first zero, as the two-message read
  // does: a window that answers a count without writing gives no stale text.
  wchar_t buffer[kBulkTextBuffer] = {};
  DWORD_PTR copied = 0;
  SendOutcome outcome = SendWithTimeout(hwnd, WM_GETTEXT, kBulkTextBuffer,
                                        reinterpret_cast<LPARAM>(buffer), kTextTimeoutMs, &copied);
  timedOut = outcome == SendOutcome::TimedOut;
  if (outcome != SendOutcome::Answered) return {};
  buffer[kBulkTextBuffer - 1] = L'\0';
  const size_t found = std::wcslen(buffer);
  if (copied < kBulkTextWhole && found < kBulkTextWhole) return std::wstring(buffer, found);

  // Perhaps cut: the two-message read, whose answer is the text by definition.
  return ReadWindowText(hwnd, timedOut);
}

}  // namespace quilbo
