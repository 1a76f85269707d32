#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include "core/window_facts.h"
#include "win/unicode.h"

namespace quilbo {

namespace {

std::string ClassNameOf(HWND hwnd) {
  wchar_t name[257] = {};
  int length = ::GetClassNameW(hwnd, name, 257);
  return win::Narrow(std::wstring_view(name, length > 0 ? length : 0));
}

bool OnOurThread(HWND hwnd) {
  return ::GetWindowThreadProcessId(hwnd, nullptr) == ::GetCurrentThreadId();
}

}  // namespace

StyleFacts ReadStyleFacts(HWND hwnd) {
  StyleFacts facts;
  facts.className = ClassNameOf(hwnd);
  facts.style = static_cast<uint32_t>(::GetWindowLongPtrW(hwnd, GWL_STYLE));
  facts.exStyle = static_cast<uint32_t>(::GetWindowLongPtrW(hwnd, GWL_EXSTYLE));
  if (styles::ControlExtendedStylesFor(facts.className)) {
    DWORD_PTR answer = 0;
    if (TrySendMessage(hwnd, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0, kQueryTimeoutMs, &answer))
      facts.controlExStyle = static_cast<uint32_t>(answer);
  }
  return facts;
}

SendOutcome SetStyleFlag(HWND hwnd, styles::StyleWord word, const styles::StyleFlag& flag,
                         bool on) {
  if (!::IsWindow(hwnd) || word == styles::StyleWord::Class) return SendOutcome::Failed;
  // Changing another thread's style sends it WM_STYLECHANGING and waits for
  // the answer, so a thread that does not answer now is not asked at all.
  const bool ours = OnOurThread(hwnd);
  if (!ours) {
    SendOutcome probe = SendWithTimeout(hwnd, WM_NULL, 0, 0, kQueryTimeoutMs, nullptr);
    if (probe != SendOutcome::Answered) return probe;
  }
  if (word == styles::StyleWord::ControlExtended) {
    // The control's own message takes the bits to change and their new values.
    return SendWithTimeout(hwnd, LVM_SETEXTENDEDLISTVIEWSTYLE, flag.mask, on ? flag.value : 0,
                           kQueryTimeoutMs, nullptr);
  }
  const int index = word == styles::StyleWord::Extended ? GWL_EXSTYLE : GWL_STYLE;
  const auto old = static_cast<uint32_t>(::GetWindowLongPtrW(hwnd, index));
  const uint32_t next = styles::WithFlag(flag, old, on);
  if (next == old) return SendOutcome::Answered;
  ::SetLastError(ERROR_SUCCESS);
  // Sign-extended like the value GetWindowLongPtr gives back.
  if (!::SetWindowLongPtrW(hwnd, index, static_cast<LONG_PTR>(static_cast<int32_t>(next))) &&
      ::GetLastError() != ERROR_SUCCESS)
    return SendOutcome::Failed;
  // The frame is drawn again from the new style; another program's window
  // does so on its own thread, without holding ours.
  ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED |
                     (ours ? 0 : SWP_ASYNCWINDOWPOS));
  ::InvalidateRect(hwnd, nullptr, TRUE);
  return SendOutcome::Answered;
}

}  // namespace quilbo
