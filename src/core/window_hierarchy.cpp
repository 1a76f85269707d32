#include "core/window_hierarchy.h"

#include <new>

#include "core/window_data.h"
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

std::vector<WindowHandle> Win32WindowSource::Children(WindowHandle window) {
  std::vector<WindowHandle> children;
  // The bound stops a chain that a program reordering its windows keeps
  // turning back on itself; the build drops the windows met twice.
  for (HWND child = ::GetWindow(HandleFromValue(window), GW_CHILD);
       child && children.size() < kMostWindowsOnADesktop; child = ::GetWindow(child, GW_HWNDNEXT))
    children.push_back(HandleValue(child));
  return children;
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
  SendOutcome outcome = SendWithTimeout(hwnd, message, wParam, lParam, timeoutMs, result);
  if (outcome == SendOutcome::TimedOut) MarkSilent(hwnd);
  return outcome == SendOutcome::Answered;
}

void Win32WindowSource::MarkSilent(HWND hwnd) {
  // A thread that let the time run out (or is known to hang) is asked nothing
  // more during this build. Other failures (a message refused across
  // processes, a window gone) say nothing about the thread.
  ++unansweredSends_;
  silentThreads_.insert(::GetWindowThreadProcessId(hwnd, nullptr));
}

bool Win32WindowSource::IsSilent(HWND hwnd) const {
  // While every thread has answered there is nothing to skip, and the thread
  // of each window need not be looked up.
  return !silentThreads_.empty() && silentThreads_.contains(::GetWindowThreadProcessId(hwnd, nullptr));
}

std::string Win32WindowSource::Text(WindowHandle window) {
  HWND hwnd = HandleFromValue(window);
  if (IsSilent(hwnd)) return {};
  bool timedOut = false;
  std::wstring text = BulkReadWindowText(hwnd, timedOut);
  if (timedOut) MarkSilent(hwnd);
  return win::Narrow(text);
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
