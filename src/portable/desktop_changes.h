#pragma once
// A desktop that changes while it is shown: what a watched part of it looks
// like at one moment, and what changed since the moment before. The window
// system (or a fake in tests) answers through DesktopSource; the comparison
// and the changes are plain data, so a view and the command line apply the
// same changes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "portable/window_tree.h"

namespace quilbo {

struct WindowBounds {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const WindowBounds&) const = default;
};

// A window source that can also say what a live view shows of a window.
class DesktopSource : public WindowSource {
 public:
  // The window that holds it in its list of children (the desktop for a
  // top-level window); 0 when the window is gone.
  virtual WindowHandle Container(WindowHandle window) = 0;
  // The sibling just above it in z-order; 0 for the first.
  virtual WindowHandle PreviousSibling(WindowHandle window) = 0;
  virtual bool Exists(WindowHandle window) = 0;
  virtual bool Visible(WindowHandle window) = 0;
  virtual WindowBounds Bounds(WindowHandle window) = 0;
  // The text, or nothing when the window did not answer in time: a busy
  // program is not a renamed window.
  virtual std::optional<std::string> TryText(WindowHandle window) { return Text(window); }
  // The process and thread that made the window; zeros when it is gone.
  struct Owner {
    uint32_t processId = 0;
    uint32_t threadId = 0;
  };
  virtual Owner OwnerOf(WindowHandle window) = 0;
  // The file name of a process's program ("notepad.exe"), empty when unknown.
  virtual std::string ProcessName(uint32_t processId) = 0;
};

// One window as a live view knows it.
struct WatchedWindow {
  WindowHandle handle = 0;
  WindowHandle parent = 0;    // the window whose list holds it
  WindowHandle previous = 0;  // the sibling above it when it was found; 0: first
  std::string className;
  std::string text;
  bool visible = false;
  WindowBounds bounds;
};

enum class DesktopChangeKind { Created, Destroyed, Renamed, Shown, Hidden, Moved };

// "created", "destroyed", "renamed", "shown", "hidden", "moved".
std::string_view ChangeName(DesktopChangeKind kind);

struct DesktopChange {
  DesktopChangeKind kind = DesktopChangeKind::Created;
  WatchedWindow window;  // as it is now; as it was last seen for Destroyed
  int64_t timeUs = 0;    // when it was seen: microseconds since 1970-01-01 UTC, 0 unknown
};

// The watched part of a desktop and the changes in it. The children of the
// root are always watched; with `wholeSubtree` every window below the root
// is, otherwise only the children of the extra parents a view names (the
// nodes it shows expanded). Windows are found parents first.
class DesktopWatch {
 public:
  DesktopWatch(WindowHandle root, bool wholeSubtree) : root_(root), wholeSubtree_(wholeSubtree) {}

  void SetExtraParents(std::unordered_set<WindowHandle> parents) { extra_ = std::move(parents); }

  // Reads every watched list and every window in it, and answers what
  // changed since the last read: windows gone (a window moved to another
  // parent goes and comes again) first, then windows come, parents before
  // their children, then changes of text, visibility and place. The first
  // read is the base and answers nothing. At most kMostWindowsOnADesktop
  // windows are read; a window's class name is read once.
  std::vector<DesktopChange> Compare(DesktopSource& source);

  // Reads again only the windows the system said something about (at most
  // kMostRechecked; the rest wait for the next Compare): a gone window and
  // the windows known below it are destroyed, a new window in a watched
  // list is created, a known one is compared with what was known.
  std::vector<DesktopChange> Recheck(DesktopSource& source, const std::vector<WindowHandle>& windows);
  static constexpr size_t kMostRechecked = 4096;

  const std::unordered_map<WindowHandle, WatchedWindow>& Known() const { return known_; }
  bool HasBase() const { return hasBase_; }

 private:
  bool Watches(WindowHandle parent) const;
  WatchedWindow Read(DesktopSource& source, WindowHandle window, WindowHandle parent,
                     WindowHandle previous, const WatchedWindow* before);
  void Forget(WindowHandle window, std::vector<DesktopChange>& changes);

  WindowHandle root_;
  bool wholeSubtree_;
  bool hasBase_ = false;
  std::unordered_set<WindowHandle> extra_;
  std::unordered_map<WindowHandle, WatchedWindow> known_;
};

// Applies changes to a tree built from the same desktop: a new window's node
// goes below its parent's node after its previous sibling's (first when it
// had none), a gone window's node is marked Gone (the view removes it later
// with RemoveGoneNodes), a renamed one gets its new caption. Windows whose
// parent has no node are left out, unless `topParent` is their parent (the
// root of the tree's top-level nodes). Answers whether the tree changed.
bool ApplyChangesToTree(WindowTree& tree, const std::vector<DesktopChange>& changes,
                        WindowHandle topParent);

// Removes the nodes marked Gone with what is below them; answers how many
// branches it took away.
size_t RemoveGoneNodes(WindowTree& tree);

}  // namespace quilbo
