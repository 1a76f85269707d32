#pragma once
// What another program's accessible objects say about a window or a screen
// point (MSAA), and its UI Automation element where the system has one.
//
// Every call into the other program runs on a worker thread of its own, in
// its own COM apartment: a provider that hangs blocks that thread, never the
// caller, who waits at most a time-out. A read given up on goes on until the
// program answers and then ends by itself; until then the window's thread
// counts as silent, and a new read of any of its windows ends at once as not
// answered, so a hung program costs one time-out and one blocked thread.
// The time-out counts from the last answer: a slow program that keeps
// answering is read on, its children until the listing budget is spent.
#include <windows.h>

#include <memory>
#include <optional>

#include "portable/accessibility.h"

namespace quilbo {

// A read whose program has not answered for this long is given up on.
inline constexpr DWORD kAccessibleTimeoutMs = 2000;
// Children are listed until this much time has passed since the read began.
inline constexpr DWORD kAccessibleListBudgetMs = 5000;

struct AccessibleQuery {
  HWND window = nullptr;        // whose client (and window) object to read
  std::optional<POINT> point;   // also the object at this screen point
  bool clientAndWindow = true;  // false: only the point's object
  bool children = true;         // the objects' children, up to the limit
  // Every fact of each child; otherwise only what a list of them shows (role,
  // name, states, default action), which takes less than half the calls.
  bool allChildFacts = true;
  bool automation = true;
  // Performed first when set: that object's default action. A point target
  // is the object at `point`.
  std::optional<AccessibleTarget> defaultAction;
};

class AccessibleRead {
 public:
  // Starts a read on its own thread. When it ends, `message` is posted to
  // `notify` (when given) with the read's address as lParam, so a window can
  // tell its current read from an older one.
  static std::shared_ptr<AccessibleRead> Start(const AccessibleQuery& query, HWND notify = nullptr,
                                               UINT message = 0);

  // The report once the read has ended; empty while it runs. Waits at most
  // `timeoutMs` for it.
  std::optional<AccessibilityReport> Wait(DWORD timeoutMs);
  // Whether its program has not answered for `quietMs`, or the read runs
  // longer than its listing budget and that time again: time to give up.
  bool Overdue(DWORD quietMs) const;
  // Gives a read that has not ended up: its thread is marked silent until it
  // ends. False for a read that has ended (nothing changes then).
  bool Abandon();

  struct Shared;  // what the read's thread and its owner share
  explicit AccessibleRead(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

 private:
  std::shared_ptr<Shared> shared_;
};

// Start, wait until it ends or is overdue, give up then: the report says the
// program did not answer.
AccessibilityReport ReadAccessibility(const AccessibleQuery& query,
                                      DWORD timeoutMs = kAccessibleTimeoutMs);

// Whether a read given up on still waits for a window of this thread.
bool AccessibleThreadSilent(DWORD threadId);

}  // namespace quilbo
