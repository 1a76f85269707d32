#include "core/window_hierarchy.h"

#include <new>

#include "core/window_system.h"
#include "win/unicode.h"

namespace quilbo {

namespace {

BOOL CALLBACK CollectWindow(HWND hwnd, LPARAM context) {
  auto* windows = reinterpret_cast<std::vector<WindowHandle>*>(context);
  try {
    windows->push_back(HandleValue(hwnd));
  } catch (const std::bad_alloc&) {
    return FALSE;  // no exception may cross back into the window system
  }
  return TRUE;
}

// Class names are at most 256 characters long (RegisterClass refuses longer).
constexpr int kClassNameBuffer = 257;

// The list's 255-byte buffers hold at most 254 characters.
constexpr int kListTextBuffer = 255;

}  // namespace

WindowHandle DesktopWindowHandle() { return HandleValue(::GetDesktopWindow()); }

void Win32WindowSource::BeginBuild() {
  silentThreads_.clear();
  unansweredSends_ = 0;
}

std::vector<WindowHandle> Win32WindowSource::Descendants(WindowHandle window) {
  std::vector<WindowHandle> windows;
  ::EnumChildWindows(HandleFromValue(window), CollectWindow, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

WindowHandle Win32WindowSource::HierarchyParent(WindowHandle window) {
  return HandleValue(::GetAncestor(HandleFromValue(window), GA_PARENT));
}

WindowHandle Win32WindowSource::Parent(WindowHandle window) {
  return HandleValue(::GetParent(HandleFromValue(window)));
}

std::string Win32WindowSource::ClassName(WindowHandle window) {
  wchar_t buffer[kClassNameBuffer] = {};
  const int length = ::GetClassNameW(HandleFromValue(window), buffer, kClassNameBuffer);
  return win::Narrow(std::wstring_view(buffer, length > 0 ? static_cast<size_t>(length) : 0));
}

bool Win32WindowSource::Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                             UINT timeoutMs, DWORD_PTR* result) {
  ::SetLastError(ERROR_SUCCESS);
  DWORD_PTR answer = 0;
  const bool answered = ::SendMessageTimeoutW(hwnd, message, wParam, lParam, SMTO_ABORTIFHUNG,
                                              timeoutMs, &answer) != 0;
  if (result) *result = answered ? answer : 0;
  if (answered) return true;
  // A thread that let the time run out (or is known to hang) is asked nothing
  // more during this build. Other failures (a message refused across
  // processes, a window gone) say nothing about the thread.
  if (::GetLastError() == ERROR_TIMEOUT) {
    ++unansweredSends_;
    silentThreads_.insert(::GetWindowThreadProcessId(hwnd, nullptr));
  }
  return false;
}

bool Win32WindowSource::IsSilent(HWND hwnd) const {
  // While every thread has answered there is nothing to skip, and the thread
  // of each window need not be looked up.
  return !silentThreads_.empty() && silentThreads_.contains(::GetWindowThreadProcessId(hwnd, nullptr));
}

std::string Win32WindowSource::Text(WindowHandle window) {
  HWND hwnd = HandleFromValue(window);
  if (IsSilent(hwnd)) return {};
  DWORD_PTR length = 0;
  if (!Send(hwnd, WM_GETTEXTLENGTH, 0, 0, kTextTimeoutMs, &length) || length == 0)
    return {};
  // A length beyond any sane text (or a window that lies) must not make us
  // allocate gigabytes.
  if (length > 64 * 1024 * 1024) return {};
  std::wstring buffer(length + 1, L'\0');
  DWORD_PTR copied = 0;
  if (!Send(hwnd, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(buffer.data()),
            kTextTimeoutMs, &copied))
    return {};
  buffer.resize(wcsnlen(buffer.c_str(), length));
  return win::Narrow(buffer);
}

bool Win32WindowSource::HasOwnIcon(WindowHandle window) {
  HWND hwnd = HandleFromValue(window);
  for (WPARAM kind : {ICON_SMALL, ICON_BIG}) {
    if (IsSilent(hwnd)) break;
    DWORD_PTR icon = 0;
    if (Send(hwnd, WM_GETICON, kind, 0, kQueryTimeoutMs, &icon) && icon) return true;
  }
  return ::GetClassLongPtrW(hwnd, GCLP_HICONSM) != 0 || ::GetClassLongPtrW(hwnd, GCLP_HICON) != 0;
}

std::vector<WindowListRow> ListTopLevelWindows(bool invisibleWindows) {
  HWND desktop = ::GetDesktopWindow();
  std::vector<WindowHandle> candidates{HandleValue(desktop)};
  ::EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&candidates));

  std::vector<WindowListRow> rows;
  for (WindowHandle handle : candidates) {
    HWND hwnd = HandleFromValue(handle);
    const LONG_PTR style = ::GetWindowLongPtrW(hwnd, GWL_STYLE);
    HWND owner = reinterpret_cast<HWND>(::GetWindowLongPtrW(hwnd, GWLP_HWNDPARENT));
    WindowListFacts facts;
    facts.hasSystemMenu = (style & WS_SYSMENU) != 0;
    facts.ownedByOtherThanDesktop = owner != nullptr && owner != desktop;
    facts.visible = ::IsWindowVisible(hwnd) != FALSE;
    if (!ShowsInWindowList(facts, invisibleWindows)) continue;
    wchar_t title[kListTextBuffer] = {};
    wchar_t className[kListTextBuffer] = {};
    ::GetWindowTextW(hwnd, title, kListTextBuffer);
    ::GetClassNameW(hwnd, className, kListTextBuffer);
    rows.push_back({title, className, handle});
  }
  return rows;
}

}  // namespace quilbo
