#pragma once
// "Live": the window list and the tree follow the desktop without F5. The
// watcher reads the desktop on its own thread (DesktopWatcher); its changes
// reach this thread as a message to the tree's page, at most ten times a
// second, and are applied to the rows the views keep: new windows are added
// in their place, gone ones are marked and removed a second later, texts
// are updated. Selection and expanded nodes stay, and the inspector reads
// the chosen window again when it changed.
#include <windows.h>

#include <chrono>
#include <memory>
#include <unordered_set>
#include <vector>

#include "core/desktop_watcher.h"

namespace quilbo {

class TfrmQuilbo;
class WindowViews;

class LiveViews {
 public:
  LiveViews(WindowViews& views, TfrmQuilbo& main);
  ~LiveViews();
  LiveViews(const LiveViews&) = delete;
  LiveViews& operator=(const LiveViews&) = delete;

  // The desktop's first reading is done: changes after it show.
  bool Ready() const { return watcher_->Ready(); }
  // A tree build has ended: its open nodes are watched from now on.
  void TreeBuilt() { OnTick(); }
  // The tree page's messages for the live views; true when it was one.
  bool OnPageMessage(HWND page, UINT message, WPARAM wParam);

  // Marks stay at least this long before the marked rows go.
  static constexpr std::chrono::milliseconds kMarkedFor{1000};

 private:
  using Clock = std::chrono::steady_clock;
  void TakeChanges();
  void OnTick();
  void ApplyToTree(const std::vector<DesktopChange>& changes);
  void ApplyToList(const std::vector<DesktopChange>& changes);
  void RemoveMarked();
  // The tree's expanded windows, for the watcher's comparison.
  std::vector<WindowHandle> ExpandedWindows() const;

  WindowViews& views_;
  TfrmQuilbo& main_;
  HWND page_;
  std::unique_ptr<DesktopWatcher> watcher_;
  std::vector<WindowHandle> expandedSent_;
  std::unordered_set<HWND> markedRows_;  // window list rows of windows gone or hidden
  bool marked_ = false;
  Clock::time_point lastMark_{};
};

}  // namespace quilbo
