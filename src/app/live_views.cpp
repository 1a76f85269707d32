/*
 * Keeps the window tree and the window list in step with the desktop between rebuilds. The
 * DesktopWatcher's callback only posts kLiveChangesWaiting to the tree page; OnPageMessage turns
 * that message into TakeChanges and the one-second timer into OnTick, so all changes to the views
 * run on the page's thread. TakeChanges applies a batch to the tree or the list, depending on the
 * view mode, and refreshes the current window; rows of gone windows are marked first and removed
 * by RemoveMarked once kMarkedFor has passed since the last mark. OnTick also tells the watcher
 * which expanded windows to follow.
 */
#include "app/live_views.h"

#include <commctrl.h>

#include <algorithm>
#include <unordered_set>

#include "app/main_window.h"
#include "app/window_views.h"
#include "core/window_system.h"
#include "portable/desktop_changes.h"
#include "win/unicode.h"

namespace quilbo {

namespace {

// Posted to the tree's page by the watcher's thread: changes wait.
constexpr UINT kLiveChangesWaiting = WM_APP + 0x11A;
// The page's timer: expanded nodes handed to the watcher, marked rows removed.
constexpr UINT_PTR kLiveTimer = 0x4C56;
constexpr UINT kLiveTimerMs = 1000;

// Decides whether a top-level window belongs in the window list by handing its system menu style,
// owner and visibility to ShowsInWindowList.
bool ShowsInList(HWND window, bool invisibleWindows) {
  // Read from the window system's own records: no message to the window.
  HWND owner = reinterpret_cast<HWND>(::GetWindowLongPtrW(window, GWLP_HWNDPARENT));
  WindowListFacts facts;
  facts.hasSystemMenu = (::GetWindowLongPtrW(window, GWL_STYLE) & WS_SYSMENU) != 0;
  // GWLP_HWNDPARENT of a top-level window holds its owner; a window owned by the desktop counts as
  // unowned.
  facts.ownedByOtherThanDesktop = owner != nullptr && owner != ::GetDesktopWindow();
  facts.visible = ::IsWindowVisible(window) != FALSE;
  return ShowsInWindowList(facts, invisibleWindows);
}

}  // namespace

LiveViews::LiveViews(WindowViews& views, TfrmQuilbo& main)
    : views_(views), main_(main), page_(main.Page(0)) {
  // The page handle is copied into the callback, which can run on the watcher's thread; it only
  // posts and never touches the views.
  HWND page = page_;
  DesktopWatcher::Options options;
  watcher_ = std::make_unique<DesktopWatcher>(
      options, [page] { ::PostMessageW(page, kLiveChangesWaiting, 0, 0); });
  // The first tick hands the expanded windows to the watcher before the timer starts.
  OnTick();
  ::SetTimer(page_, kLiveTimer, kLiveTimerMs, nullptr);
}

// The timer stops first, so no tick runs while the watcher is destroyed; marks still pending are
// removed at once instead of after kMarkedFor.
LiveViews::~LiveViews() {
  ::KillTimer(page_, kLiveTimer);
  watcher_.reset();
  RemoveMarked();
}

bool LiveViews::OnPageMessage(HWND page, UINT message, WPARAM wParam) {
  if (page != page_) return false;
  if (message == kLiveChangesWaiting) {
    TakeChanges();
    return true;
  }
  if (message == WM_TIMER && wParam == kLiveTimer) {
    OnTick();
    return true;
  }
  return false;
}

void LiveViews::TakeChanges() {
  const std::vector<DesktopChange> changes = watcher_->Take();
  if (changes.empty()) return;
  const TViewMode mode = main_.State().ViewMode();
  if (mode == TViewMode::vmWindowTree || mode == TViewMode::vmProcessTree) ApplyToTree(changes);
  if (mode == TViewMode::vmWindowList) ApplyToList(changes);
  // The inspector reads the chosen window again when it changed.
  const WindowHandle current = HandleValue(main_.State().CurrentHandle());
  // Only a change to the current window other than its creation or destruction counts, such as a
  // rename.
  const bool currentChanged =
      current != 0 && std::any_of(changes.begin(), changes.end(), [current](const DesktopChange& c) {
        return c.window.handle == current && c.kind != DesktopChangeKind::Created &&
               c.kind != DesktopChangeKind::Destroyed;
      });
  if (currentChanged) main_.State().SetCurrentHandle(main_.State().CurrentHandle());
}

void LiveViews::ApplyToTree(const std::vector<DesktopChange>& changes) {
  // A build under way reads the desktop as it is now.
  if (views_.treeBuild_ || views_.nodes_.Empty()) return;
  // The process view groups new top-level windows by their process only at its next build.
  const WindowHandle topParent =
      main_.State().ViewMode() == TViewMode::vmWindowTree ? DesktopWindowHandle() : 0;
  // ApplyChangesToTree returns false when no node changed; then the tree is not redrawn.
  if (!ApplyChangesToTree(views_.nodes_, changes, topParent)) return;
  if (std::any_of(changes.begin(), changes.end(), [](const DesktopChange& c) {
        return c.kind == DesktopChangeKind::Destroyed;
      })) {
    // Destroyed windows' nodes stay until RemoveMarked drops gone nodes after kMarkedFor.
    marked_ = true;
    lastMark_ = Clock::now();
  }
  views_.TreeView().Reset(false);
}

// Example: with invisible windows not listed, a listed window that is hidden gets the cut state
// and is removed about a second later, unless it shows again first, which clears its mark.
void LiveViews::ApplyToList(const std::vector<DesktopChange>& changes) {
  if (views_.listBuild_) return;
  const bool invisible = views_.InvisibleWindowsChecked();
  HWND list = views_.windowList_;
  auto& rows = views_.windows_.rows;
  auto rowOf = [&rows](HWND window) {
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].window == window) return static_cast<int>(i);
    return -1;
  };
  const HWND desktop = ::GetDesktopWindow();
  bool redraw = false;
  for (const DesktopChange& change : changes) {
    const WatchedWindow& w = change.window;
    // Only top-level windows, the desktop's children, have rows.
    if (w.parent != HandleValue(desktop)) continue;
    HWND window = HandleFromValue(w.handle);
    // rowOf searches the rows linearly, one pass per change.
    const int row = rowOf(window);
    const bool marked = row >= 0 && markedRows_.contains(window);
    bool shows = false;
    switch (change.kind) {
      case DesktopChangeKind::Destroyed:
        shows = false;
        break;
      case DesktopChangeKind::Renamed:
        if (row >= 0) {
          rows[static_cast<size_t>(row)].cells[0] = win::Widen(w.text);
          LVITEMW item{};
          item.iSubItem = 0;
          item.pszText = rows[static_cast<size_t>(row)].cells[0].data();
          ::SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row),
                         reinterpret_cast<LPARAM>(&item));
          redraw = true;
        }
        // Renames and moves never add, mark or unmark a row.
        continue;
      case DesktopChangeKind::Moved:
        continue;
      default:
        // Other changes re-check the window, which may be gone by the time this thread reads it.
        shows = ::IsWindow(window) && ShowsInList(window, invisible);
        break;
    }
    if (shows && row < 0) {
      // The class's icon: a live row sends the window no message.
      int image = 0;
      if (auto icon = reinterpret_cast<HICON>(::GetClassLongPtrW(window, GCLP_HICONSM)))
        image = std::max(0, ::ImageList_ReplaceIcon(views_.windowIcons_.get(), -1, icon));
      rows.push_back({{win::Widen(w.text), win::Widen(w.className), std::to_wstring(w.handle)},
                      image,
                      window,
                      {}});
      WindowViews::AddRow(list, rows.back(), static_cast<int>(rows.size()) - 1);
      redraw = true;
    } else if (shows && marked) {
      markedRows_.erase(window);
      ListView_SetItemState(list, row, 0, LVIS_CUT);
      redraw = true;
    } else if (!shows && row >= 0 && !marked) {
      markedRows_.insert(window);
      ListView_SetItemState(list, row, LVIS_CUT, LVIS_CUT);
      marked_ = true;
      lastMark_ = Clock::now();
      redraw = true;
    }
  }
  // One repaint covers the whole batch.
  if (redraw) ::InvalidateRect(list, nullptr, FALSE);
}

void LiveViews::RemoveMarked() {
  if (!marked_) return;
  marked_ = false;
  if (RemoveGoneNodes(views_.nodes_) > 0 && views_.tree_.hwnd()) views_.tree_.Reset(false);
  auto& rows = views_.windows_.rows;
  // Going backwards keeps the indices of rows not yet visited equal in the vector and the list
  // view, since both lose the same index.
  for (size_t i = rows.size(); i-- > 0;) {
    if (!markedRows_.contains(rows[i].window)) continue;
    rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(i));
    ::SendMessageW(views_.windowList_, LVM_DELETEITEM, i, 0);
  }
  markedRows_.clear();
}

std::vector<WindowHandle> LiveViews::ExpandedWindows() const {
  std::vector<WindowHandle> expanded;
  const WindowTree& tree = views_.nodes_;
  for (int node = tree.First(); node != kNoNode; node = tree.Next(node)) {
    const TreeNode& n = tree.Node(node);
    // Gone nodes and nodes without a handle are left out.
    if (n.Expanded && !n.Gone && n.Data.Handle != 0) expanded.push_back(n.Data.Handle);
  }
  return expanded;
}

void LiveViews::OnTick() {
  const TViewMode mode = main_.State().ViewMode();
  const bool tree = mode == TViewMode::vmWindowTree || mode == TViewMode::vmProcessTree;
  std::vector<WindowHandle> expanded = tree && !views_.treeBuild_ ? ExpandedWindows()
                                                                  : std::vector<WindowHandle>{};
  // Only a changed set is sent; outside the tree views or during a build the set is empty.
  if (expanded != expandedSent_) {
    expandedSent_ = expanded;
    watcher_->SetExtraParents(std::move(expanded));
  }
  // With one tick a second a mark lives one to two seconds: marked 0.3 s after a tick, it is 0.7 s
  // old at the next tick and goes at the one after. Each new mark resets lastMark_, delaying
  // earlier marks too.
  if (marked_ && Clock::now() - lastMark_ >= kMarkedFor) RemoveMarked();
}

}  // namespace quilbo
