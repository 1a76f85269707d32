#include "core/window_hierarchy.h"

#include <chrono>
#include <new>
#include <utility>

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

// One round of ProbeThreads: the windows asked, and which have answered.
struct ThreadProbe {
  std::vector<HWND> windows;
  std::vector<bool> answered;
  size_t pending = 0;
};
// The round this thread waits for; answers that come after it has ended
// find none (or, on a later round, a window they do not match).
thread_local ThreadProbe* t_probe = nullptr;

void CALLBACK ProbeAnswered(HWND hwnd, UINT /*message*/, ULONG_PTR index, LRESULT /*result*/) {
  ThreadProbe* probe = t_probe;
  if (!probe || index >= probe->windows.size() || probe->windows[index] != hwnd ||
      probe->answered[index])
    return;
  probe->answered[index] = true;
  --probe->pending;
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
  if (HandleFromValue(window) == ::GetDesktopWindow()) ProbeThreads(children);
  return children;
}

void Win32WindowSource::ProbeThreads(const std::vector<WindowHandle>& windows) {
  using Clock = std::chrono::steady_clock;
  // Asked one after the other, each hung program would cost its own
  // time-out; asked together, they cost one between them.
  ThreadProbe probe;
  std::unordered_set<DWORD> seen;
  const DWORD self = ::GetCurrentThreadId();
  for (WindowHandle window : windows) {
    HWND hwnd = HandleFromValue(window);
    const DWORD thread = ::GetWindowThreadProcessId(hwnd, nullptr);
    if (thread == 0 || thread == self || silentThreads_.contains(thread) ||
        !seen.insert(thread).second)
      continue;
    if (::IsHungAppWindow(hwnd)) {
      MarkSilentThread(thread);
      continue;
    }
    probe.windows.push_back(hwnd);
  }
  probe.answered.assign(probe.windows.size(), false);
  t_probe = &probe;
  for (size_t i = 0; i < probe.windows.size(); ++i) {
    // A send that fails says nothing about the thread (the window is gone).
    if (::SendMessageCallbackW(probe.windows[i], WM_NULL, 0, 0, ProbeAnswered, i))
      ++probe.pending;
    else
      probe.answered[i] = true;
  }
  // The answers come as this thread serves the messages sent to it.
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kTextTimeoutMs);
  for (Clock::time_point now = Clock::now(); probe.pending > 0 && now < deadline;
       now = Clock::now()) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left), QS_SENDMESSAGE);
    MSG message;
    ::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
  t_probe = nullptr;
  for (size_t i = 0; i < probe.windows.size(); ++i)
    if (!probe.answered[i]) MarkSilent(probe.windows[i]);
}

WindowHandle Win32WindowSource::Parent(WindowHandle window) {
  return HandleValue(::GetParent(HandleFromValue(window)));
}

std::string Win32WindowSource::ClassName(WindowHandle window) {
  wchar_t buffer[kClassNameBuffer] = {};
  const int length = ::GetClassNameW(HandleFromValue(window), buffer, kClassNameBuffer);
  return win::Narrow(std::wstring_view(buffer, length > 0 ? static_cast<size_t>(length) : 0));
}

bool Win32WindowSource::Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT timeoutMs,
                             DWORD_PTR* result) {
  SendOutcome outcome = SendWithTimeout(hwnd, message, wParam, lParam, timeoutMs, result);
  if (outcome == SendOutcome::TimedOut) MarkSilent(hwnd);
  return outcome == SendOutcome::Answered;
}

void Win32WindowSource::MarkSilent(HWND hwnd) {
  // A thread that let the time run out (or is known to hang) is asked nothing
  // more during this build. Other failures (a message refused across
  // processes, a window gone) say nothing about the thread.
  MarkSilentThread(::GetWindowThreadProcessId(hwnd, nullptr));
}

void Win32WindowSource::MarkSilentThread(DWORD thread) {
  ++unansweredSends_;
  silentThreads_.insert(thread);
}

bool Win32WindowSource::IsSilent(HWND hwnd) const {
  // While every thread has answered there is nothing to skip, and the thread
  // of each window need not be looked up.
  return !silentThreads_.empty() &&
         silentThreads_.contains(::GetWindowThreadProcessId(hwnd, nullptr));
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
  return Icon(window, kQueryTimeoutMs) != nullptr;
}

HICON Win32WindowSource::Icon(WindowHandle window, UINT timeoutMs) {
  HWND hwnd = HandleFromValue(window);
  for (WPARAM kind : {ICON_SMALL, ICON_BIG}) {
    if (IsSilent(hwnd)) break;
    DWORD_PTR icon = 0;
    if (Send(hwnd, WM_GETICON, kind, 0, timeoutMs, &icon) && icon)
      return reinterpret_cast<HICON>(icon);
  }
  if (auto icon = reinterpret_cast<HICON>(::GetClassLongPtrW(hwnd, GCLP_HICONSM))) return icon;
  return reinterpret_cast<HICON>(::GetClassLongPtrW(hwnd, GCLP_HICON));
}

void ListTopLevelWindows(bool invisibleWindows, const std::function<void(WindowListRow)>& add,
                         const std::atomic<bool>* cancel) {
  HWND desktop = ::GetDesktopWindow();
  std::vector<WindowHandle> candidates{HandleValue(desktop)};
  ::EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&candidates));

  // The list has always given a window 200 ms to name its icon.
  constexpr UINT kIconTimeoutMs = 200;
  Win32WindowSource source;
  source.BeginBuild();
  for (WindowHandle handle : candidates) {
    if (cancel && cancel->load(std::memory_order_relaxed)) return;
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
    add({title, className, handle, source.Icon(handle, kIconTimeoutMs)});
  }
}

std::vector<WindowListRow> ListTopLevelWindows(bool invisibleWindows) {
  std::vector<WindowListRow> rows;
  ListTopLevelWindows(invisibleWindows,
                      [&rows](WindowListRow row) { rows.push_back(std::move(row)); });
  return rows;
}

}  // namespace quilbo
