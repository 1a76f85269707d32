#pragma once
// The few rules every call to another program's window follows: handles travel
// as 32-bit values, and anything that may block is bounded by a time-out.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace quilbo {

// Time-outs for messages to windows that may belong to a hung program.
inline constexpr UINT kTextTimeoutMs = 200;
inline constexpr UINT kQueryTimeoutMs = 700;
inline constexpr UINT kCloseTimeoutMs = 1000;

// Window handles are 32-bit values on every Windows; 64-bit Windows sign-extends them.
inline uint32_t HandleValue(HWND hwnd) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hwnd));
}
inline HWND HandleFromValue(uint32_t value) {
  return reinterpret_cast<HWND>(static_cast<intptr_t>(static_cast<int32_t>(value)));
}

// SendMessageTimeout with SMTO_ABORTIFHUNG and 700 ms; 0 when the send fails or times out.
LRESULT SendMessageWithTimeout(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// How a bounded send ended. Only a time-out says the other thread is busy;
// a failure (a window gone, a message refused across processes) does not.
enum class SendOutcome { Answered, TimedOut, Failed };

// SendMessageTimeout with SMTO_ABORTIFHUNG and a caller's time-out; *result
// is 0 unless answered.
SendOutcome SendWithTimeout(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT timeoutMs,
                            DWORD_PTR* result);

// The same; false when it failed or timed out.
bool TrySendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT timeoutMs,
                    DWORD_PTR* result);

// Whether the window's thread answers a harmless message (WM_NULL) within
// `timeoutMs`; a window of this thread always does. Actions on another
// program's window ask this first, so a hung program costs one time-out.
bool WindowAnswers(HWND hwnd, UINT timeoutMs = kQueryTimeoutMs);
// The text a window reports, for the reads that ask every window of a desktop
// (the tree builds): the same text, time-outs and hung-thread verdict as
// ReadWindowText, in one WM_GETTEXT instead of two messages wherever the text
// is short. `timedOut` tells whether a message ran out of time.
std::wstring BulkReadWindowText(HWND hwnd, bool& timedOut);

// The one-message read's buffer, and the texts it takes as whole: shorter than
// a third of it, since a window of the ANSI kind, which the system answers
// through a byte buffer, may fill it with fewer characters (up to three bytes
// each) than a Unicode window would.
inline constexpr size_t kBulkTextBuffer = 768;
inline constexpr size_t kBulkTextWhole = kBulkTextBuffer / 3;

}  // namespace quilbo
