/*
 * Follows the windows below a root from one snapshot to the next, reports what changed, and
 * applies those reports to a displayed window tree. Compare walks the hierarchy breadth first
 * through a DesktopSource. From its second call on, it reports windows destroyed, then created,
 * then renamed, shown, hidden or moved, and finally replaces the known map. Recheck updates only
 * the listed windows against that same map, using Forget to drop a window and its known
 * descendants. ApplyChangesToTree adds, marks or renames tree nodes, and RemoveGoneNodes later
 * takes out the marked ones.
 */
#include "portable/desktop_changes.h"

#include <deque>
#include <utility>

namespace quilbo {

std::string_view ChangeName(DesktopChangeKind kind) {
  switch (kind) {
    case DesktopChangeKind::Created: return "created";
    case DesktopChangeKind::Destroyed: return "destroyed";
    case DesktopChangeKind::Renamed: return "renamed";
    case DesktopChangeKind::Shown: return "shown";
    case DesktopChangeKind::Hidden: return "hidden";
    case DesktopChangeKind::Moved: return "moved";
  }
  // Reached only for a value outside the enumerators listed above.
  return "";
}

bool DesktopWatch::Watches(WindowHandle parent) const {
  if (parent == root_) return true;
  // In whole-subtree mode, any known window is followed. Otherwise a parent must be both in extra_
  // and known.
  if (wholeSubtree_) return known_.contains(parent);
  return extra_.contains(parent) && known_.contains(parent);
}

WatchedWindow DesktopWatch::Read(DesktopSource& source, WindowHandle window, WindowHandle parent,
                                 WindowHandle previous, const WatchedWindow* before) {
  WatchedWindow w;
  w.handle = window;
  w.parent = parent;
  w.previous = previous;
  // A window keeps its class for life: known windows are not asked again.
  w.className = before ? before->className : source.ClassName(window);
  std::optional<std::string> text = source.TryText(window);
  // A failed text read keeps the previous text, so it reports no rename. A new window whose read
  // fails gets an empty text.
  w.text = text ? std::move(*text) : (before ? before->text : std::string());
  w.visible = source.Visible(window);
  w.bounds = source.Bounds(window);
  return w;
}

namespace {

void AddDifferences(const WatchedWindow& before, const WatchedWindow& now,
                    std::vector<DesktopChange>& changes) {
  // The changes for one window come in a fixed order: renamed, then shown or hidden, then moved.
  if (before.text != now.text) changes.push_back({DesktopChangeKind::Renamed, now});
  if (before.visible != now.visible)
    changes.push_back({now.visible ? DesktopChangeKind::Shown : DesktopChangeKind::Hidden, now});
  if (before.bounds != now.bounds) changes.push_back({DesktopChangeKind::Moved, now});
}

}  // namespace

std::vector<DesktopChange> DesktopWatch::Compare(DesktopSource& source) {
  source.BeginBuild();
  std::unordered_map<WindowHandle, WatchedWindow> now;
  std::vector<WindowHandle> order;  // parents first
  std::unordered_set<WindowHandle> listed;  // the parents whose lists were read
  // Breadth first and without recursion; a window met twice is read once.
  std::deque<WindowHandle> pending{root_};
  while (!pending.empty() && now.size() < kMostWindowsOnADesktop) {
    const WindowHandle parent = pending.front();
    pending.pop_front();
    listed.insert(parent);
    WindowHandle previous = 0;
    for (WindowHandle child : source.Children(parent)) {
      if (now.size() >= kMostWindowsOnADesktop) break;
      if (child == root_ || now.contains(child)) continue;
      auto before = known_.find(child);
      // A window met under a different parent is read as new, so its class is asked again.
      const WatchedWindow* known =
          before != known_.end() && before->second.parent == parent ? &before->second : nullptr;
      now.emplace(child, Read(source, child, parent, previous, known));
      order.push_back(child);
      previous = child;
      // Only windows added to the queue here have their own children listed.
      if (wholeSubtree_ || extra_.contains(child)) pending.push_back(child);
    }
  }

  std::vector<DesktopChange> changes;
  // The first call records a base and returns no changes.
  if (hasBase_) {
    // Gone: missing from its parent's list, or below a window that is gone.
    // A window whose parent is no longer watched (a view folded it) is
    // forgotten without a word. Moved to another parent: gone and come again.
    std::unordered_map<WindowHandle, std::vector<WindowHandle>> knownChildren;
    std::vector<WindowHandle> gone;
    for (const auto& [handle, before] : known_) {
      auto found = now.find(handle);
      if (found == now.end()) {
        knownChildren[before.parent].push_back(handle);
        // A missing window counts as gone only when its parent's list was read this time. Its
        // entry in knownChildren still lets a gone parent's missing children cascade in the loop
        // below.
        if (listed.contains(before.parent)) gone.push_back(handle);
      } else if (found->second.parent != before.parent) {
        gone.push_back(handle);
      }
    }
    // Without recursion: each window is taken once, by its one parent.
    for (size_t i = 0; i < gone.size(); ++i) {
      auto below = knownChildren.find(gone[i]);
      if (below == knownChildren.end()) continue;
      gone.insert(gone.end(), below->second.begin(), below->second.end());
      knownChildren.erase(below);
    }
    // All destroyed windows come first. Created windows then follow walk order, parents before
    // children, so a child's Created finds its parent's node already added.
    for (WindowHandle handle : gone) changes.push_back({DesktopChangeKind::Destroyed, known_.at(handle)});
    for (WindowHandle handle : order) {
      const WatchedWindow& w = now.at(handle);
      auto before = known_.find(handle);
      // A reparented window is reported created under its new parent, after its destroyed report
      // above.
      if (before == known_.end() || before->second.parent != w.parent)
        changes.push_back({DesktopChangeKind::Created, w});
    }
    for (WindowHandle handle : order) {
      const WatchedWindow& w = now.at(handle);
      auto before = known_.find(handle);
      if (before != known_.end() && before->second.parent == w.parent)
        AddDifferences(before->second, w, changes);
    }
  }
  // The new snapshot replaces the old one whole. Windows the walk did not reach, whether past the
  // cap or under unfollowed parents, leave known_.
  known_ = std::move(now);
  hasBase_ = true;
  return changes;
}

void DesktopWatch::Forget(WindowHandle window, std::vector<DesktopChange>& changes) {
  auto found = known_.find(window);
  if (found == known_.end()) return;
  // The window is reported before any of its descendants.
  changes.push_back({DesktopChangeKind::Destroyed, found->second});
  known_.erase(found);
  // Whatever was known below it went with it.
  std::vector<WindowHandle> gone{window};
  // Each step scans all of known_ for children of one removed window, going depth first through
  // the stack.
  while (!gone.empty()) {
    const WindowHandle parent = gone.back();
    gone.pop_back();
    for (auto it = known_.begin(); it != known_.end();) {
      if (it->second.parent == parent) {
        gone.push_back(it->first);
        changes.push_back({DesktopChangeKind::Destroyed, it->second});
        it = known_.erase(it);
      } else {
        ++it;
      }
    }
  }
}

std::vector<DesktopChange> DesktopWatch::Recheck(DesktopSource& source,
                                                 const std::vector<WindowHandle>& windows) {
  std::vector<DesktopChange> changes;
  if (!hasBase_) return changes;
  source.BeginBuild();
  std::unordered_set<WindowHandle> seen;
  for (WindowHandle window : windows) {
    // At most kMostRechecked distinct windows are handled; later ones in the list are ignored.
    if (seen.size() >= kMostRechecked) break;
    if (window == root_ || !seen.insert(window).second) continue;
    auto before = known_.find(window);
    // A window that no longer exists gets parent 0: if it was known it is forgotten, and then it
    // is skipped.
    const WindowHandle parent = source.Exists(window) ? source.Container(window) : 0;
    if (before != known_.end() && before->second.parent != parent) Forget(window, changes);
    // The lookup is repeated because Forget may have erased the entry.
    before = known_.find(window);
    if (parent == 0 || !Watches(parent)) continue;
    if (before == known_.end()) {
      if (known_.size() >= kMostWindowsOnADesktop) continue;
      // A new window asks the source for its previous sibling. A known window keeps the one it had
      // recorded.
      WatchedWindow w = Read(source, window, parent, source.PreviousSibling(window), nullptr);
      changes.push_back({DesktopChangeKind::Created, w});
      known_.emplace(window, std::move(w));
      continue;
    }
    WatchedWindow now = Read(source, window, parent, before->second.previous, &before->second);
    AddDifferences(before->second, now, changes);
    before->second = std::move(now);
  }
  return changes;
}

// ---- Applying changes to a tree ---------------------------------------------------

namespace {

std::unordered_map<WindowHandle, int> NodesByWindow(const WindowTree& tree) {
  std::unordered_map<WindowHandle, int> nodes;
  // Gone nodes are left out, so changes never reach a node already marked gone.
  for (int node = tree.First(); node != kNoNode; node = tree.Next(node))
    if (!tree.Node(node).Gone) nodes.emplace(tree.Node(node).Data.Handle, node);
  return nodes;
}

}  // namespace

bool ApplyChangesToTree(WindowTree& tree, const std::vector<DesktopChange>& changes,
                        WindowHandle topParent) {
  if (changes.empty()) return false;
  std::unordered_map<WindowHandle, int> nodes = NodesByWindow(tree);
  bool changed = false;
  for (const DesktopChange& change : changes) {
    const WatchedWindow& w = change.window;
    auto found = nodes.find(w.handle);
    switch (change.kind) {
      case DesktopChangeKind::Created: {
        // A window that already has a node gets no second one.
        if (found != nodes.end()) break;
        int parent = kNoNode;
        // Windows under topParent become top-level nodes. A window whose parent has no node is
        // skipped.
        if (w.parent != topParent) {
          auto parentNode = nodes.find(w.parent);
          if (parentNode == nodes.end()) break;
          parent = parentNode->second;
        }
        int after = kNoNode;
        // The previous sibling is used only when its node sits under the same parent.
        if (auto sibling = nodes.find(w.previous);
            w.previous != 0 && sibling != nodes.end() && tree.Node(sibling->second).Parent == parent)
          after = sibling->second;
        const int node = tree.InsertAfter(
            parent, after, NodeData(w.handle, w.className, NodeCaption(w.className, w.text, w.handle),
                                    w.text));
        // A node that comes into an expanded parent shows open, as the build made them.
        if (parent == kNoNode || tree.Node(parent).Expanded) tree.SetExpanded(node, true);
        // Recorded at once so that later Created changes for its children find it.
        nodes[w.handle] = node;
        changed = true;
        break;
      }
      case DesktopChangeKind::Destroyed:
        if (found == nodes.end()) break;
        // The node is only marked; RemoveGoneNodes takes marked nodes out later.
        tree.SetGone(found->second, true);
        nodes.erase(found);
        changed = true;
        break;
      case DesktopChangeKind::Renamed: {
        if (found == nodes.end()) break;
        // The node keeps its class name; only the text and caption are refreshed.
        TTreeData& data = tree.Data(found->second);
        data.Text = NodeText(w.text);
        data.Caption = NodeCaption(data.ClassName, w.text, w.handle);
        changed = true;
        break;
      }
      default:
        break;  // the tree shows no visibility or place
    }
  }
  // True when any node was added, marked or renamed.
  return changed;
}

size_t RemoveGoneNodes(WindowTree& tree) {
  std::vector<int> gone;
  for (int node = tree.First(); node != kNoNode; node = tree.Next(node))
    if (tree.Node(node).Gone) gone.push_back(node);
  // Outer nodes first: a node removed with its parent is skipped.
  size_t removed = 0;
  for (int node : gone) {
    if (tree.Node(node).Removed) continue;
    tree.Remove(node);
    ++removed;
  }
  // Counts the Remove calls, not every node taken out along with a parent.
  return removed;
}

}  // namespace quilbo
