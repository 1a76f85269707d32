#pragma once
// The live desktop on a thread of its own: it listens to the system's
// WinEvents (where the system raises them) and compares the watched windows
// periodically (where it does not), and hands the changes to its owner. The
// owner never waits for another program: every read happens on the
// watcher's thread, bounded by the tree's time-outs.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/window_hierarchy.h"
#include "portable/desktop_changes.h"

namespace quilbo {

// The window system as a DesktopSource: the tree's reads (one message per
// short text, hung threads asked once per read), and what a live view shows.
class Win32DesktopSource : public DesktopSource {
 public:
  void BeginBuild() override;
  std::vector<WindowHandle> Children(WindowHandle window) override { return tree_.Children(window); }
  WindowHandle Parent(WindowHandle window) override { return tree_.Parent(window); }
  std::string ClassName(WindowHandle window) override { return tree_.ClassName(window); }
  std::string Text(WindowHandle window) override { return tree_.Text(window); }
  bool HasOwnIcon(WindowHandle window) override { return tree_.HasOwnIcon(window); }
  std::optional<std::string> TryText(WindowHandle window) override;
  WindowHandle Container(WindowHandle window) override;
  WindowHandle PreviousSibling(WindowHandle window) override;
  bool Exists(WindowHandle window) override;
  bool Visible(WindowHandle window) override;
  WindowBounds Bounds(WindowHandle window) override;
  Owner OwnerOf(WindowHandle window) override;
  // From one process snapshot per read, taken when first asked.
  std::string ProcessName(uint32_t processId) override;

 private:
  Win32WindowSource tree_;
  std::optional<std::unordered_map<uint32_t, std::string>> processNames_;
};

class DesktopWatcher {
 public:
  struct Options {
    WindowHandle root = 0;       // 0: the desktop
    bool wholeSubtree = false;   // every window below the root, not only its children
    // How often the watched windows are compared at most; a comparison that
    // took much processor time waits longer (kQuietFactor times that time),
    // so the watch costs a few per cent of one core at most, whatever the
    // desktop. Time spent waiting for a slow program does not count.
    std::chrono::milliseconds period{1000};
    // The owner is woken at most this often (its repaints follow).
    std::chrono::milliseconds wakeInterval{100};
  };
  static constexpr int kQuietFactor = 25;
  // Events are gathered this long before the windows they name are read.
  static constexpr std::chrono::milliseconds kEventDelay{30};
  // Changes waiting beyond this are dropped for one new base: an owner
  // that does not take them must not make the watcher grow.
  static constexpr size_t kMostWaitingChanges = 200000;

  // Starts at once: the first comparison is the base and reports nothing.
  // `changesWaiting` runs on the watcher's thread and must not block (a
  // PostMessage or SetEvent).
  DesktopWatcher(Options options, std::function<void()> changesWaiting);
  DesktopWatcher(const DesktopWatcher&) = delete;
  DesktopWatcher& operator=(const DesktopWatcher&) = delete;
  // Stops without waiting for a read in progress; the thread ends after it.
  ~DesktopWatcher();

  // The parents whose children are watched besides the root's (a view's
  // expanded nodes); read at once, so that their lists are known before
  // the next event about them.
  void SetExtraParents(std::vector<WindowHandle> parents);
  // Compares at once instead of at the next period.
  void CompareNow();

  // The changes since the last call, in the order found.
  std::vector<DesktopChange> Take();
  // The base has been read: later changes are reported.
  bool Ready() const;

  // Figures of the watch so far, for the benchmarks.
  struct Figures {
    size_t comparisons = 0;
    size_t rechecks = 0;
    size_t events = 0;
    std::chrono::microseconds lastComparison{0};
  };
  Figures Counts() const;

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

}  // namespace quilbo
