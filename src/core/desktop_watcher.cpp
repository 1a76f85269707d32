/*
 * Watches the windows under a root, the desktop unless one is given, on a detached thread of its
 * own and hands the changes it finds to its owner. Win32DesktopSource answers the watch's
 * questions from the live window system, naming processes from one snapshot per build. The thread
 * joins two sources: out-of-context WinEvent hooks name touched windows, which are rechecked
 * kEventDelay after the first of them, and a full comparison runs on request or when its period is
 * due, the period stretched by the processor time the last one took. Changes are stamped and
 * queued under the shared mutex, and the owner's callback is called at most once per wake interval
 * until it calls Take. The destructor sets stop and signals the wake event; the thread sees it on
 * its next round.
 */
#include "core/desktop_watcher.h"

#include <tlhelp32.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include "core/window_system.h"
#include "win/handles.h"
#include "win/unicode.h"

namespace quilbo {

// ---- The window system as a source ---------------------------------------------

void Win32DesktopSource::BeginBuild() {
  tree_.BeginBuild();
  // Each build takes a fresh process snapshot on its first ProcessName call.
  processNames_.reset();
}

std::optional<std::string> Win32DesktopSource::TryText(WindowHandle window) {
  const DWORD thread = ::GetWindowThreadProcessId(HandleFromValue(window), nullptr);
  // The set is read again on each call because reading the text can add this thread to it.
  auto silent = [&] { return tree_.SilentThreads().contains(thread); };
  // A thread already marked silent is not asked at all, so a hung program costs no more waiting.
  if (silent()) return std::nullopt;
  std::string text = tree_.Text(window);
  // Timed out during this read: the text says nothing.
  if (silent()) return std::nullopt;
  return text;
}

WindowHandle Win32DesktopSource::Container(WindowHandle window) {
  return HandleValue(::GetAncestor(HandleFromValue(window), GA_PARENT));
}

WindowHandle Win32DesktopSource::PreviousSibling(WindowHandle window) {
  // The sibling just above this window in z-order; null for the topmost.
  return HandleValue(::GetWindow(HandleFromValue(window), GW_HWNDPREV));
}

bool Win32DesktopSource::Exists(WindowHandle window) {
  return ::IsWindow(HandleFromValue(window)) != FALSE;
}

bool Win32DesktopSource::Visible(WindowHandle window) {
  return ::IsWindowVisible(HandleFromValue(window)) != FALSE;
}

WindowBounds Win32DesktopSource::Bounds(WindowHandle window) {
  RECT r{};
  // A window that has gone gives empty bounds.
  if (!::GetWindowRect(HandleFromValue(window), &r)) return {};
  return {r.left, r.top, r.right, r.bottom};
}

DesktopSource::Owner Win32DesktopSource::OwnerOf(WindowHandle window) {
  DWORD process = 0;
  const DWORD thread = ::GetWindowThreadProcessId(HandleFromValue(window), &process);
  return {process, thread};
}

std::string Win32DesktopSource::ProcessName(uint32_t processId) {
  if (!processNames_) {
    // One snapshot names every process: no process is opened.
    processNames_.emplace();
    win::UniqueFileHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    // A failed snapshot leaves the map empty, so every process of this build is unnamed.
    if (snapshot)
      for (BOOL more = ::Process32FirstW(snapshot.get(), &entry);
           more && processNames_->size() < kMostWindowsOnADesktop;
           more = ::Process32NextW(snapshot.get(), &entry))
        processNames_->emplace(entry.th32ProcessID, win::Narrow(entry.szExeFile));
  }
  auto found = processNames_->find(processId);
  // A process started after the snapshot stays unnamed until the next BeginBuild.
  return found == processNames_->end() ? std::string() : found->second;
}

// ---- The watcher's thread ---------------------------------------------------------

namespace {

using Clock = std::chrono::steady_clock;

// What the WinEvent callback gathers on the watcher's thread.
struct EventLog {
  // Windows named by events since the last recheck, at most kMostRechecked.
  std::vector<WindowHandle> touched;
  // Some windows were dropped, so a full comparison must follow.
  bool overflow = false;
  // Every accepted event, dropped ones included; copied into the figures.
  size_t count = 0;
};
// The callback gets no context of its own; this points at Run's log only on the watcher's thread
// and only while Run runs.
thread_local EventLog* t_events = nullptr;

// This thread's processor time: a comparison that waits for a slow program
// costs the machine nothing while it waits.
std::chrono::microseconds ThreadCpuTime() {
  FILETIME created, exited, kernel, user;
  if (!::GetThreadTimes(::GetCurrentThread(), &created, &exited, &kernel, &user)) return {};
  auto us = [](FILETIME t) {
    // FILETIME counts 100 ns ticks: 30,000,000 ticks divided by 10 give 3,000,000 µs, or 3 s. A
    // failed call gives 0.
    return static_cast<int64_t>((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 10;
  };
  return std::chrono::microseconds(us(kernel) + us(user));
}

int64_t NowMicroseconds() {
  FILETIME now{};
  ::GetSystemTimePreciseAsFileTime(&now);
  const int64_t ticks = (static_cast<int64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  constexpr int64_t kTicksFrom1601To1970 = 116444736000000000;
  // The 1601-to-1970 gap in 100 ns ticks is taken off and the rest divided by 10, giving
  // microseconds since 1970.
  return (ticks - kTicksFrom1601To1970) / 10;
}

void CALLBACK OnWinEvent(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG child, DWORD,
                         DWORD) {
  EventLog* log = t_events;
  if (!log || !hwnd) return;
  // Events of a window itself; a reorder names the parent whose children moved.
  const bool ofWindow = object == OBJID_WINDOW && child == CHILDID_SELF;
  switch (event) {
    case EVENT_OBJECT_CREATE:
    case EVENT_OBJECT_DESTROY:
    case EVENT_OBJECT_SHOW:
    case EVENT_OBJECT_HIDE:
    case EVENT_OBJECT_NAMECHANGE:
    case EVENT_OBJECT_LOCATIONCHANGE:
    case EVENT_SYSTEM_FOREGROUND:
      // Events of objects inside a window, rather than of the window itself, are ignored for these
      // kinds.
      if (!ofWindow) return;
      break;
    case EVENT_OBJECT_REORDER:
      // Accepted for any object, since its window is the parent whose children changed order.
      break;
    default:
      return;
  }
  ++log->count;
  // Once the list is full, later windows are dropped and `overflow` turns the next recheck into a
  // full comparison.
  if (log->touched.size() >= DesktopWatch::kMostRechecked) {
    log->overflow = true;
    return;
  }
  try {
    log->touched.push_back(HandleValue(hwnd));
  } catch (...) {
    log->overflow = true;  // nothing may leave a callback of the window system
  }
}

// Unhooks when Run returns, on the thread that set the hook.
struct Hook {
  HWINEVENTHOOK hook;
  ~Hook() {
    if (hook) ::UnhookWinEvent(hook);
  }
};

}  // namespace

// Set before the thread starts and only read afterwards: options and changesWaiting. Everything
// from `mutex` on is guarded by it.
struct DesktopWatcher::Shared {
  Options options;
  std::function<void()> changesWaiting;
  // Auto-reset: each SetEvent cuts one wait of the thread short.
  win::UniqueHandle wake{::CreateEventW(nullptr, FALSE, FALSE, nullptr)};

  mutable std::mutex mutex;
  bool stop = false;
  bool compareNow = false;
  bool ready = false;
  std::optional<std::vector<WindowHandle>> extraParents;
  std::vector<DesktopChange> waiting;
  bool woken = false;      // the owner was woken and has not taken the changes yet
  bool wakeOwed = false;   // changes wait for the next wake interval
  Clock::time_point lastWake{};
  Figures figures;

  // All changes of one batch get the same time, taken before the lock. A base comparison makes
  // Ready true even when it found nothing. After stop nothing is queued, and changes past
  // kMostWaitingChanges are dropped.
  void Publish(std::vector<DesktopChange>& changes, bool base) {
    const int64_t seen = NowMicroseconds();
    for (DesktopChange& change : changes) change.timeUs = seen;
    std::lock_guard lock(mutex);
    if (base) ready = true;
    if (stop) return;
    for (DesktopChange& change : changes) {
      if (waiting.size() >= kMostWaitingChanges) break;
      waiting.push_back(std::move(change));
    }
    if (!waiting.empty() && !woken) wakeOwed = true;
    WakeOwnerIfDue(Clock::now());
  }

  // Runs with the mutex held, so changesWaiting is called under the lock and must not call Take,
  // Ready or Counts within that call.
  void WakeOwnerIfDue(Clock::time_point now) {
    if (!wakeOwed || woken || now - lastWake < options.wakeInterval) return;
    wakeOwed = false;
    woken = true;
    lastWake = now;
    if (changesWaiting) changesWaiting();
  }

  // When the owner is next due a wake; max() for none.
  Clock::time_point WakeDue() {
    std::lock_guard lock(mutex);
    // A wake owed while none is pending is due one wake interval after the last.
    return wakeOwed && !woken ? lastWake + options.wakeInterval : Clock::time_point::max();
  }

  void Run() {
    EventLog events;
    t_events = &events;
    // Out of context, events come as messages to this thread; this process's own windows are
    // skipped.
    const DWORD flags = WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS;
    // This range of events also covers reorder and location changes; the callback keeps only the
    // kinds it knows.
    Hook objects{::SetWinEventHook(EVENT_OBJECT_CREATE, EVENT_OBJECT_NAMECHANGE, nullptr,
                                   OnWinEvent, 0, 0, flags)};
    Hook foreground{::SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, nullptr,
                                      OnWinEvent, 0, 0, flags)};
    Win32DesktopSource source;
    const WindowHandle root = options.root ? options.root : DesktopWindowHandle();
    DesktopWatch watch(root, options.wholeSubtree);
    Clock::time_point nextCompare = Clock::now();
    // When the first event not yet acted on came; max() for none.
    Clock::time_point firstEvent = Clock::time_point::max();

    while (true) {
      // The wait ends at the nearest of the next comparison, the owner's next wake and the recheck
      // of pending events, and lasts at most 60 s.
      Clock::time_point due = std::min(nextCompare, WakeDue());
      if (firstEvent != Clock::time_point::max()) due = std::min(due, firstEvent + kEventDelay);
      const Clock::time_point now = Clock::now();
      // Rounding up keeps the thread from waking just before the due time and spinning: 2.3 ms
      // away waits 3 ms.
      const DWORD waitMs =
          due <= now ? 0
                     : static_cast<DWORD>(std::min<long long>(
                           std::chrono::ceil<std::chrono::milliseconds>(due - now).count(), 60000));
      HANDLE handles[] = {wake.get()};
      ::MsgWaitForMultipleObjects(1, handles, FALSE, waitMs, QS_ALLINPUT);
      // The events come as messages of this thread; a flood is taken in bounded rounds.
      MSG message;
      // At most 4096 messages per round, so a flood of events still leaves room for the checks
      // below.
      for (int i = 0; i < 4096 && ::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); ++i)
        ::DispatchMessageW(&message);

      bool compare = false;
      {
        std::lock_guard lock(mutex);
        // Leaving here ends Run, and the hooks are undone by their destructors.
        if (stop) break;
        if (extraParents) {
          // Applied on this thread because the watch belongs to it.
          watch.SetExtraParents({extraParents->begin(), extraParents->end()});
          extraParents.reset();
        }
        compare = compareNow;
        compareNow = false;
        figures.events = events.count;
        WakeOwnerIfDue(Clock::now());
      }
      // The delay counts from the first event not yet acted on, so a steady stream is still
      // rechecked every kEventDelay instead of being put off.
      if (!events.touched.empty() && firstEvent == Clock::time_point::max())
        firstEvent = Clock::now();
      if (firstEvent != Clock::time_point::max() && Clock::now() >= firstEvent + kEventDelay) {
        std::vector<WindowHandle> touched;
        touched.swap(events.touched);
        compare = compare || events.overflow;
        events.overflow = false;
        firstEvent = Clock::time_point::max();
        // Rechecked outside the lock, so the owner's calls are not held up while windows are read.
        std::vector<DesktopChange> changes = watch.Recheck(source, touched);
        {
          std::lock_guard lock(mutex);
          ++figures.rechecks;
        }
        Publish(changes, false);
      }
      if (compare || Clock::now() >= nextCompare) {
        const Clock::time_point start = Clock::now();
        const std::chrono::microseconds cpuBefore = ThreadCpuTime();
        // Taken before Compare: the first comparison sets the base.
        const bool base = !watch.HasBase();
        std::vector<DesktopChange> changes = watch.Compare(source);
        const Clock::time_point end = Clock::now();
        const auto took = std::chrono::duration_cast<std::chrono::microseconds>(end - start);
        const std::chrono::microseconds cpu = ThreadCpuTime() - cpuBefore;
        // Only processor time stretches the period: with a quiet factor of k, a comparison costing
        // 50 ms of processor waits at least 50k ms, while time spent waiting on a slow program
        // adds nothing.
        nextCompare = end + std::max<Clock::duration>(options.period, cpu * kQuietFactor);
        {
          std::lock_guard lock(mutex);
          ++figures.comparisons;
          figures.lastComparison = took;
        }
        Publish(changes, base);
      }
    }
    t_events = nullptr;
  }
};

DesktopWatcher::DesktopWatcher(Options options, std::function<void()> changesWaiting)
    : shared_(std::make_shared<Shared>()) {
  shared_->options = options;
  shared_->changesWaiting = std::move(changesWaiting);
  // The thread holds its own shared_ptr, so Shared lives until Run returns, even after the watcher
  // is destroyed.
  std::thread([shared = shared_] {
    try {
      shared->Run();
    } catch (...) {
      // Out of memory: the watch ends; nothing may leave a thread's function.
    }
  }).detach();
}

// Does not wait for the thread; a comparison under way finishes, and Publish then queues nothing.
DesktopWatcher::~DesktopWatcher() {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->stop = true;
    shared_->waiting.clear();
  }
  ::SetEvent(shared_->wake.get());
}

void DesktopWatcher::SetExtraParents(std::vector<WindowHandle> parents) {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->extraParents = std::move(parents);
    // New parents also ask for a full comparison.
    shared_->compareNow = true;
  }
  ::SetEvent(shared_->wake.get());
}

void DesktopWatcher::CompareNow() {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->compareNow = true;
  }
  ::SetEvent(shared_->wake.get());
}

std::vector<DesktopChange> DesktopWatcher::Take() {
  std::lock_guard lock(shared_->mutex);
  std::vector<DesktopChange> changes;
  changes.swap(shared_->waiting);
  // Clearing both flags lets the next Publish wake the owner again once the interval allows.
  shared_->woken = false;
  shared_->wakeOwed = false;
  return changes;
}

bool DesktopWatcher::Ready() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->ready;
}

DesktopWatcher::Figures DesktopWatcher::Counts() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->figures;
}

}  // namespace quilbo
