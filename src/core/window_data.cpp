#include "core/window_data.h"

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

bool ForceForegroundWindow(HWND hwnd) {
  // Restoring, raising and activating wait on the window's thread, so a hung
  // program is left alone after one bounded probe. They stay synchronous after
  // it: handed over without waiting, they land after SetForegroundWindow has
  // asked, and the window does not come to the front.
  if (!::IsWindow(hwnd) || !WindowAnswers(hwnd)) return false;
  if (::IsIconic(hwnd)) ::ShowWindow(hwnd, SW_RESTORE);
  if (::GetForegroundWindow() == hwnd) return true;

  DWORD foregroundThread = ::GetWindowThreadProcessId(::GetForegroundWindow(), nullptr);
  DWORD targetThread = ::GetWindowThreadProcessId(hwnd, nullptr);
  if (::AttachThreadInput(targetThread, foregroundThread, TRUE)) {
    ::BringWindowToTop(hwnd);
    ::SetForegroundWindow(hwnd);
    ::AttachThreadInput(targetThread, foregroundThread, FALSE);
    // Detaching may drop the foreground again (Wine does); the window has
    // the right to it now, so one more request keeps it.
    if (::GetForegroundWindow() != hwnd) ::SetForegroundWindow(hwnd);
  } else {
    DWORD oldTimeout = 0;
    ::SystemParametersInfoW(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &oldTimeout, 0);
    ::SystemParametersInfoW(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, nullptr, SPIF_SENDCHANGE);
    ::BringWindowToTop(hwnd);
    ::SetForegroundWindow(hwnd);
    ::SystemParametersInfoW(SPI_SETFOREGROUNDLOCKTIMEOUT, 0,
                            reinterpret_cast<void*>(static_cast<uintptr_t>(oldTimeout)),
                            SPIF_SENDCHANGE);
  }
  return ::GetForegroundWindow() == hwnd;
}

bool IsCtrlKeyDown() {
  BYTE state[256] = {};
  if (!::GetKeyboardState(state)) return false;
  return (state[VK_CONTROL] & 0x80) != 0;
}

}  // namespace quilbo
