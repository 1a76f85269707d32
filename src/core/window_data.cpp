#include "core/window_data.h"

#include <algorithm>
#include <vector>

#include "core/system_facts.h"
#include "core/window_system.h"

namespace quilbo {

Rect ToRect(const RECT& r) { return Rect{r.left, r.top, r.right, r.bottom}; }

TWindowData GetWindowData(HWND hwnd) {
  TWindowData data;
  data.Handle = HandleValue(hwnd);
  if (!::IsWindow(hwnd)) return data;

  HWND parent = ::GetParent(hwnd);
  data.ParentHandle = HandleValue(parent);
  data.ClassName = GetClassNameWide(hwnd);
  DWORD processId = 0;
  data.ThreadID = ::GetWindowThreadProcessId(hwnd, &processId);
  data.ProcessID = processId;

  RECT r{};
  if (::GetWindowRect(hwnd, &r)) {
    data.ScreenRect = ToRect(r);
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    if (parent) ::MapWindowPoints(nullptr, parent, corners, 2);
    data.ParentRect = Rect{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
  }

  // GetWindowText never sends to a window of another process, so it cannot hang.
  wchar_t caption[1000] = {};
  ::GetWindowTextW(hwnd, caption, 1000);
  data.Caption = caption;

  data.Visible = ::IsWindowVisible(hwnd) != FALSE;
  data.Enabled = ::IsWindowEnabled(hwnd) != FALSE;
  data.Unicode = ::IsWindowUnicode(hwnd) != FALSE;
  return data;
}

std::wstring ReadWindowText(HWND hwnd) {
  bool timedOut = false;
  return ReadWindowText(hwnd, timedOut);
}

std::wstring ReadWindowText(HWND hwnd, bool& timedOut) {
  bool cut = false;
  return ReadWindowText(hwnd, timedOut, kWindowTextMaxChars, cut);
}

std::wstring ReadWindowText(HWND hwnd, bool& timedOut, size_t maxChars, bool& cut) {
  timedOut = false;
  cut = false;
  if (!hwnd) return {};
  DWORD_PTR length = 0;
  SendOutcome outcome = SendWithTimeout(hwnd, WM_GETTEXTLENGTH, 0, 0, kTextTimeoutMs, &length);
  timedOut = outcome == SendOutcome::TimedOut;
  if (outcome != SendOutcome::Answered || length == 0) return {};
  // A longer text (or a window that lies about its length) is asked for only
  // as far as we take it: WM_GETTEXT copies no more than the buffer holds.
  if (length > maxChars) {
    cut = true;
    length = maxChars;
  }
  std::vector<wchar_t> buffer(length + 1, L'\0');
  outcome = SendWithTimeout(hwnd, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(buffer.data()),
                            kTextTimeoutMs, nullptr);
  timedOut = outcome == SendOutcome::TimedOut;
  if (outcome != SendOutcome::Answered) return {};
  buffer.back() = L'\0';
  return std::wstring(buffer.data());
}

std::wstring GetClassNameWide(HWND hwnd) {
  if (!::IsWindow(hwnd)) return {};
  // Class names are at most 256 characters: a buffer on the stack, not a
  // zero-filled 64 KB one per call (trees read thousands of them).
  wchar_t buffer[257] = {};
  int length = ::GetClassNameW(hwnd, buffer, 257);
  return std::wstring(buffer, length > 0 ? static_cast<size_t>(length) : 0);
}

std::string GetWindowTextAnsi(HWND hwnd) {
  // Read as UTF-16 and converted here: the A messages make the system convert
  // inside the target, and under Wine an A send to a hung window is not bounded
  // by its time-out.
  std::wstring wide = ReadWindowText(hwnd);
  if (wide.empty()) return {};
  int n = ::WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                nullptr, nullptr);
  std::string text(static_cast<size_t>(n), '\0');
  ::WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), text.data(), n,
                        nullptr, nullptr);
  return text;
}

std::wstring GetWindowTextWide(HWND hwnd) { return ReadWindowText(hwnd); }

uint32_t GetWindowProcessID(HWND hwnd) {
  if (!::IsWindow(hwnd)) return 0;
  DWORD processId = 0;
  ::GetWindowThreadProcessId(hwnd, &processId);
  return processId;
}

namespace {

// The probe of each thread bringing to the front depends on: two of them and
// the waits still fit the budget.
constexpr UINT kFrontProbeMs = 500;
constexpr DWORD kFrontPollMs = 15;

bool OwnThread(HWND hwnd) {
  return ::GetWindowThreadProcessId(hwnd, nullptr) == ::GetCurrentThreadId();
}

// Waits until `done` holds or the deadline passes, handling only the messages
// other threads send us meanwhile: a target whose activation tells our
// windows they lost it must not wait on us in turn.
template <typename Done>
bool WaitUntil(ULONGLONG deadline, Done done) {
  for (;;) {
    if (done()) return true;
    const ULONGLONG now = ::GetTickCount64();
    if (now >= deadline) return false;
    ::MsgWaitForMultipleObjects(
        0, nullptr, FALSE, static_cast<DWORD>(std::min<ULONGLONG>(deadline - now, kFrontPollMs)),
        QS_SENDMESSAGE);
    MSG message;
    ::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

// Raises the window and asks for the foreground: requests that the window's
// own thread carries out later, so a thread that hangs meanwhile costs us
// nothing. The raise only orders the windows; the foreground request
// activates.
void RequestFront(HWND hwnd) {
  ::SetWindowPos(
      hwnd, HWND_TOP, 0, 0, 0, 0,
      SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | (OwnThread(hwnd) ? 0 : SWP_ASYNCWINDOWPOS));
  ::SetForegroundWindow(hwnd);
}

// The foreground lock keeps a program that has not had the user's input
// from taking the foreground; lifted for one request. The change is not
// announced to the other windows: that broadcast waits on each of them.
void RequestFrontUnlocked(HWND hwnd) {
  DWORD oldTimeout = 0;
  const bool read =
      ::SystemParametersInfoW(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &oldTimeout, 0) != FALSE;
  if (read) ::SystemParametersInfoW(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, nullptr, 0);
  RequestFront(hwnd);
  if (read)
    ::SystemParametersInfoW(SPI_SETFOREGROUNDLOCKTIMEOUT, 0,
                            reinterpret_cast<void*>(static_cast<uintptr_t>(oldTimeout)), 0);
}

}  // namespace

FrontResult BringToFront(HWND hwnd, bool show) {
  const ULONGLONG deadline = ::GetTickCount64() + kBringToFrontBudgetMs;
  if (!::IsWindow(hwnd)) return FrontResult::Gone;
  if (!WindowAnswers(hwnd, kFrontProbeMs))
    return ::IsWindow(hwnd) ? FrontResult::NotAnswering : FrontResult::Gone;
  auto inFront = [hwnd] { return ::GetForegroundWindow() == hwnd; };
  if (show && !::IsWindowVisible(hwnd)) {
    ::ShowWindowAsync(hwnd, SW_SHOW);
    WaitUntil(deadline, [hwnd] { return ::IsWindowVisible(hwnd) != FALSE; });
  }
  if (::IsIconic(hwnd)) {
    // Restored by its own thread; the foreground goes to the restored window.
    ::ShowWindowAsync(hwnd, SW_RESTORE);
    WaitUntil(deadline, [hwnd] { return !::IsIconic(hwnd); });
  }
  if (inFront()) return FrontResult::InFront;

  const HWND foreground = ::GetForegroundWindow();
  const DWORD foregroundThread = foreground ? ::GetWindowThreadProcessId(foreground, nullptr) : 0;
  const DWORD targetThread = ::GetWindowThreadProcessId(hwnd, nullptr);
  // Sharing input lets the window take the foreground from the thread that
  // holds it; shared with a hung thread, the window's activation would wait
  // on that thread for good. So only a foreground thread that answers now.
  const bool attached = foregroundThread != 0 && foregroundThread != targetThread &&
                        WindowAnswers(foreground, kFrontProbeMs) &&
                        ::AttachThreadInput(targetThread, foregroundThread, TRUE);
  if (attached) {
    RequestFront(hwnd);
    WaitUntil(deadline, inFront);
    ::AttachThreadInput(targetThread, foregroundThread, FALSE);
    // Detaching may drop the foreground again (Wine does); the window has
    // the right to it now, so one more request keeps it.
    if (!inFront()) ::SetForegroundWindow(hwnd);
  } else {
    RequestFrontUnlocked(hwnd);
  }
  return WaitUntil(deadline, inFront) ? FrontResult::InFront : FrontResult::NotInFront;
}

bool ForceForegroundWindow(HWND hwnd) { return BringToFront(hwnd) == FrontResult::InFront; }

bool IsCtrlKeyDown() {
  BYTE state[256] = {};
  if (!::GetKeyboardState(state)) return false;
  return (state[VK_CONTROL] & 0x80) != 0;
}

}  // namespace quilbo
