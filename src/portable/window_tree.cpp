/*
 * Keeps a tree of window nodes in a vector of slots with reusable free slots. Nodes are linked by
 * parent, first and last child and next sibling, with the top level held in firstTop_ and
 * lastTop_. A cached list of visible rows is marked stale by every structural or expand change and
 * rebuilt on demand by the row queries. Builds walk a WindowSource breadth first from a root
 * window, turn each window into node data (caption, text, icon index by class name) and hand it to
 * a sink; the sink that fills a WindowTree relies on the tree being cleared first, so the indices
 * it gets back match the order the walk counts them. A path view instead collects a window's chain
 * of parents and lays it out as one line of nested nodes.
 */
#include "portable/window_tree.h"

#include <algorithm>
#include <array>
#include <deque>
#include <unordered_set>
#include <utility>

#include "portable/list_export.h"

namespace quilbo {

// ---- Node store ------------------------------------------------------------

void WindowTree::Clear() {
  // Dropping the free list too means the next slots come out as 0, 1, 2… in order, which the
  // builds count on when they predict node indices.
  nodes_.clear();
  free_.clear();
  firstTop_ = lastTop_ = kNoNode;
  rowsValid_ = false;
}

// Reuses the most recently freed slot before growing the vector; either way the slot holds a
// default node when returned.
int WindowTree::NewSlot() {
  if (free_.empty()) {
    nodes_.emplace_back();
    return static_cast<int>(nodes_.size()) - 1;
  }
  const int slot = free_.back();
  free_.pop_back();
  // Resetting also clears the Removed mark that Remove left on the slot.
  nodes_[static_cast<size_t>(slot)] = TreeNode{};
  return slot;
}

// With first set, the node goes to the head of its sibling list, otherwise to the tail. The
// parent's reference is taken only after NewSlot, because emplace_back there may move the vector's
// storage.
int WindowTree::Link(int parent, TTreeData data, bool first) {
  const int index = NewSlot();
  TreeNode node;
  node.Data = std::move(data);
  node.Parent = parent;
  int* head = &firstTop_;
  int* tail = &lastTop_;
  if (parent != kNoNode) {
    TreeNode& p = nodes_[static_cast<size_t>(parent)];
    node.Level = p.Level + 1;
    head = &p.FirstChild;
    tail = &p.LastChild;
  }
  if (first) {
    node.NextSibling = *head;
    *head = index;
    // A node put at the head of an empty list is also its tail.
    if (*tail == kNoNode) *tail = index;
  } else {
    // Appending to an empty list makes the node the head as well.
    if (*tail != kNoNode) nodes_[static_cast<size_t>(*tail)].NextSibling = index;
    else *head = index;
    *tail = index;
  }
  nodes_[static_cast<size_t>(index)] = std::move(node);
  rowsValid_ = false;
  return index;
}

// The caller must pass the sibling's real parent; only the tail is checked against it. Example:
// siblings A→B, inserting X after A gives A→X→B with B still the tail; inserting after B moves the
// tail to X.
int WindowTree::InsertAfter(int parent, int sibling, TTreeData data) {
  if (sibling == kNoNode) return Link(parent, std::move(data), true);
  const int next = Node(sibling).NextSibling;
  const int index = NewSlot();
  // Taken after NewSlot for the same reason as in Link; the sibling is re-indexed below rather
  // than held across the growth.
  TreeNode& node = nodes_[static_cast<size_t>(index)];
  node.Data = std::move(data);
  node.Parent = parent;
  node.Level = parent == kNoNode ? 0 : Node(parent).Level + 1;
  node.NextSibling = next;
  nodes_[static_cast<size_t>(sibling)].NextSibling = index;
  int& tail = parent == kNoNode ? lastTop_ : nodes_[static_cast<size_t>(parent)].LastChild;
  if (tail == sibling) tail = index;
  rowsValid_ = false;
  return index;
}

// Out-of-range or already removed nodes are ignored. Finding the previous sibling walks the
// parent's list, so removal is linear in the number of siblings.
void WindowTree::Remove(int node) {
  if (node < 0 || static_cast<size_t>(node) >= nodes_.size() || Node(node).Removed) return;
  const int parent = Node(node).Parent;
  int& head = parent == kNoNode ? firstTop_ : nodes_[static_cast<size_t>(parent)].FirstChild;
  int& tail = parent == kNoNode ? lastTop_ : nodes_[static_cast<size_t>(parent)].LastChild;
  int previous = kNoNode;
  for (int at = head; at != kNoNode && at != node; at = Node(at).NextSibling) previous = at;
  const int next = Node(node).NextSibling;
  if (previous == kNoNode) head = next;
  else nodes_[static_cast<size_t>(previous)].NextSibling = next;
  // Removing the only child leaves the tail at kNoNode, matching the emptied head.
  if (tail == node) tail = previous;
  // The node and its descendants, without recursion.
  std::vector<int> pending{node};
  while (!pending.empty()) {
    const int at = pending.back();
    pending.pop_back();
    // Children are read before the node is reset below, since the reset erases the links.
    for (int c = Node(at).FirstChild; c != kNoNode; c = Node(c).NextSibling) pending.push_back(c);
    TreeNode& gone = nodes_[static_cast<size_t>(at)];
    gone = TreeNode{};
    gone.Removed = true;
    free_.push_back(at);
  }
  rowsValid_ = false;
}

int WindowTree::AddChild(int parent, TTreeData data) { return Link(parent, std::move(data), false); }

int WindowTree::InsertFirstChild(int parent, TTreeData data) {
  return Link(parent, std::move(data), true);
}

// Pre-order successor over the whole tree, ignoring expand state: the first child, or else the
// next sibling of the nearest node on the way up that has one.
int WindowTree::Next(int node) const {
  if (node == kNoNode) return kNoNode;
  const TreeNode& n = Node(node);
  if (n.FirstChild != kNoNode) return n.FirstChild;
  for (int at = node; at != kNoNode; at = Node(at).Parent) {
    if (Node(at).NextSibling != kNoNode) return Node(at).NextSibling;
  }
  return kNoNode;
}

// The last node in pre-order: the last top-level node, then each last child down.
int WindowTree::Last() const {
  int at = lastTop_;
  while (at != kNoNode && Node(at).LastChild != kNoNode) at = Node(at).LastChild;
  return at;
}

// Scans every slot, skipping freed ones; an empty tree gives 0.
int WindowTree::DeepestLevel() const {
  int deepest = 0;
  for (const TreeNode& n : nodes_)
    if (!n.Removed) deepest = std::max(deepest, n.Level);
  return deepest;
}

int WindowTree::ChildCount(int node) const {
  int count = 0;
  for (int c = Node(node).FirstChild; c != kNoNode; c = Node(c).NextSibling) ++count;
  return count;
}

// Rows are only marked stale when the state really changes.
void WindowTree::SetExpanded(int node, bool expanded) {
  TreeNode& n = nodes_[static_cast<size_t>(node)];
  if (n.Expanded == expanded) return;
  n.Expanded = expanded;
  rowsValid_ = false;
}

// Also touches freed slots; NewSlot resets them before any reuse.
void WindowTree::ExpandAll() {
  for (TreeNode& n : nodes_) n.Expanded = true;
  rowsValid_ = false;
}

void WindowTree::CollapseAll() {
  for (TreeNode& n : nodes_) n.Expanded = false;
  rowsValid_ = false;
}

// Fills rows_ with the nodes in pre-order whose ancestors are all expanded, and rowOf_ with each
// slot's row or -1 for hidden and free slots. Example: A expanded with B and C, then D collapsed
// with E gives rows A, B, C, D and -1 for E.
void WindowTree::RebuildRows() const {
  rows_.clear();
  rowOf_.assign(nodes_.size(), -1);
  // Depth-first without recursion: a tree of windows may be deep.
  std::vector<int> pending;
  // Siblings are singly linked: collect them, then push in reverse.
  std::vector<int> tops;
  for (int t = firstTop_; t != kNoNode; t = Node(t).NextSibling) tops.push_back(t);
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) pending.push_back(*it);
  std::vector<int> children;
  while (!pending.empty()) {
    const int at = pending.back();
    pending.pop_back();
    rowOf_[static_cast<size_t>(at)] = static_cast<long>(rows_.size());
    rows_.push_back(at);
    const TreeNode& n = Node(at);
    if (!n.Expanded) continue;
    children.clear();
    for (int c = n.FirstChild; c != kNoNode; c = Node(c).NextSibling) children.push_back(c);
    // Pushing children in reverse makes the first child pop next, keeping sibling order.
    for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back(*it);
  }
  rowsValid_ = true;
}

size_t WindowTree::VisibleRowCount() const {
  if (!rowsValid_) RebuildRows();
  return rows_.size();
}

int WindowTree::VisibleNode(size_t row) const {
  if (!rowsValid_) RebuildRows();
  return row < rows_.size() ? rows_[row] : kNoNode;
}

long WindowTree::RowOfNode(int node) const {
  if (!rowsValid_) RebuildRows();
  // Any index outside the slots gives -1, the same as a hidden node.
  if (node < 0 || static_cast<size_t>(node) >= rowOf_.size()) return -1;
  return rowOf_[static_cast<size_t>(node)];
}

// Reorders only the top level, keeping equal items in their old order; children keep their order
// and links.
void WindowTree::SortTopLevel(const std::function<bool(const TTreeData&, const TTreeData&)>& less) {
  std::vector<int> tops;
  for (int t = firstTop_; t != kNoNode; t = Node(t).NextSibling) tops.push_back(t);
  std::stable_sort(tops.begin(), tops.end(),
                   [&](int a, int b) { return less(Node(a).Data, Node(b).Data); });
  firstTop_ = lastTop_ = kNoNode;
  for (int t : tops) {
    // Each old link is cut first so the last node in the new order ends the list.
    nodes_[static_cast<size_t>(t)].NextSibling = kNoNode;
    if (lastTop_ != kNoNode) nodes_[static_cast<size_t>(lastTop_)].NextSibling = t;
    else firstTop_ = t;
    lastTop_ = t;
  }
  rowsValid_ = false;
}

// ---- Node texts and icons --------------------------------------------------

namespace {

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), which is the code point count
// for valid UTF-8.
size_t CodePointCount(std::string_view utf8) {
  size_t count = 0;
  for (unsigned char c : utf8) {
    if ((c & 0xC0) != 0x80) ++count;
  }
  return count;
}

// Only ASCII letters are folded; other bytes must match exactly.
char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualsAsciiNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

struct ClassIcon {
  std::string_view name;
  int index;
};

// Tried in this order, each entry first by its name and then with "T" in front.
constexpr ClassIcon kClassIcons[] = {
    {"AddressDisplay Control", 7},
    {"AdvRichEdit", 15},
    {"AfxControlBar70su", 30},
    {"AfxWnd70su", 13},
    {"Button", 1},
    {"CheckBox", 0},
    {"ComboBox", 4},
    {"ComboBoxEx", 4},
    {"ComboBoxEx32", 4},
    {"ControlBar", 30},
    {"Coolbar", 13},
    {"CoolBar", 30},  // never reached: "Coolbar" matches first when case is ignored
    {"DesktopComboBox", 4},
    {"DockToolBar", 13},
    {"Edit", 7},
    {"EditControl", 7},
    {"EditWindow", 7},
    {"GroupBox", 12},
    {"GroupBox32", 12},
    {"HotKey", 26},
    {"Internet Explorer_Server", 23},
    {"Label", 8},
    {"Listbox", 5},
    {"ListView", 11},
    {"Memo", 25},
    {"msctls_progress32", 22},
    {"msctls_statusbar32", 18},
    {"msctls_trackbar32", 32},
    {"PageControl", 19},
    {"Palette", 13},
    {"Panel", 2},
    {"Progman", 29},
    {"ProgressBar", 22},
    {"ReBarWindow32", 18},
    {"RichEdit", 15},
    {"RichEdit20W", 15},
    {"RichEdit32", 15},
    {"Shell_TrayWnd", 21},
    {"Static", 8},
    {"StatusBar", 18},
    {"StatusBar32", 18},
    {"StringGrid", 33},
    {"TAdvStringgrid", 33},
    {"SysListView32", 11},
    {"SysToolbar32", 13},
    {"SysTreeView32", 10},
    {"TabControl", 19},
    {"InspListBox", 5},
    {"ToolBar", 13},
    {"ToolbarWindow32", 13},
    {"TrackBar", 32},
    {"TRadioButton", 3},
    {"TrayClockWClass", 20},
    {"TreeControl", 10},
    {"TreeView", 10},
    {"TreeView20WndClass", 10},
    {"TreeMessageView", 10},
    {"TVirtualStringTree", 10},
};

constexpr int kPlainWindowIndex = 9;

}  // namespace

// The text is kept whole and "..." is appended once it exceeds 45 code points; 46 code points give
// the full text plus "...".
std::string NodeText(std::string_view text) {
  std::string result(text);
  if (CodePointCount(text) > 45) result += "...";
  return result;
}

// Example: class "Button", text "OK", handle 1234 give Button "OK" | 1234; an empty text leaves
// out the quoted part.
std::string NodeCaption(std::string_view className, std::string_view text, WindowHandle handle) {
  std::string caption(className);
  if (!text.empty()) {
    caption += " \"";
    caption += text;
    caption += '"';
  }
  caption += " | ";
  caption += std::to_string(handle);
  return caption;
}

// Unlike NodeCaption, the title is quoted even when empty, and labels are German or English by the
// setting.
std::string RootCaption(std::string_view className, std::string_view text, WindowHandle handle,
                        Language language) {
  const bool german = language == Language::German;
  std::string caption = german ? "Klassen Name: \"" : "Class Name: \"";
  caption += className;
  caption += german ? "\" | Titel: \"" : "\" | Title: \"";
  caption += text;
  caption += "\" | Handle: ";
  caption += std::to_string(handle);
  return caption;
}

// The first entry in table order wins. Each entry matches exactly (ASCII case ignored) or with one
// leading T or t, so "TButton" gives 1 and "TRadioButton" matches its own entry. No match gives
// kPlainWindowIndex.
int ClassImageIndex(std::string_view className) {
  for (const ClassIcon& entry : kClassIcons) {
    if (EqualsAsciiNoCase(className, entry.name)) return entry.index;
    if (className.size() == entry.name.size() + 1 && AsciiUpper(className[0]) == 'T' &&
        EqualsAsciiNoCase(className.substr(1), entry.name))
      return entry.index;
  }
  return kPlainWindowIndex;
}

TTreeData NodeData(WindowHandle handle, std::string className, std::string caption,
                   std::string_view text) {
  TTreeData data;
  data.Handle = handle;
  // The icon index is worked out before the class name is moved into the data.
  data.ImageIndex = ClassImageIndex(className);
  data.ClassName = std::move(className);
  data.Caption = std::move(caption);
  data.Text = NodeText(text);
  return data;
}

// Overwrites the data of a node that already exists, keeping its links and expand state.
void FillNodeData(WindowTree& tree, int node, WindowHandle handle, std::string_view className,
                  std::string_view caption, std::string_view text) {
  tree.Data(node) = NodeData(handle, std::string(className), std::string(caption), text);
}

int AddBuiltNode(WindowTree& tree, BuiltNode node) {
  const int index = tree.AddChild(node.parent, std::move(node.data));
  if (node.usesWindowIcon) tree.SetUsesWindowIcon(index, true);
  return index;
}

void ClearTree(WindowTree& tree) { tree.Clear(); }

void ApplyExpandState(WindowTree& tree, bool expandAll) {
  if (expandAll) tree.ExpandAll();
  else tree.CollapseAll();
}

// ---- Builds ----------------------------------------------------------------

namespace {

// Each built node becomes the last child of its parent, and the index returned is dropped; parent
// indices in later nodes are only right when the tree was empty when the walk began.
class TreeFill : public TreeNodeSink {
 public:
  explicit TreeFill(WindowTree& tree) : tree_(tree) {}
  void Add(BuiltNode node) override { AddBuiltNode(tree_, std::move(node)); }

 private:
  WindowTree& tree_;
};

// A window's class name is read at most once per build; the chain already knows
// the class of the window it hands to the subtree build.
bool StreamTree(WindowSource& source, WindowHandle root, bool noRootNode,
                const TreeBuildSettings& settings, TreeNodeSink& sink,
                const std::atomic<bool>* cancel, const std::string* knownRootClass) {
  // Counts the nodes handed to the sink; the count at each hand-over is the index that node gets,
  // and later nodes use it as their parent. A root node, when made, is 0.
  int made = 0;
  int rootNode = kNoNode;
  if (!noRootNode) {
    std::string className = knownRootClass ? *knownRootClass : source.ClassName(root);
    const std::string text = source.Text(root);
    std::string caption = RootCaption(className, text, root, settings.language);
    sink.Add({kNoNode, NodeData(root, std::move(className), std::move(caption), text),
              source.HasOwnIcon(root)});
    rootNode = made++;
  }

  // The root is marked placed so a child list that names it again adds no node.
  std::unordered_set<WindowHandle> placed{root};
  return StreamDescendants(source, {{root, rootNode}}, made, placed, sink, cancel);
}

}  // namespace

// Carries on a walk from the given windows and their node indices, continuing the made count and
// the placed set. Returns false only when cancelled; passing the window cap still returns true
// with the nodes made so far.
bool StreamDescendants(WindowSource& source, std::vector<std::pair<WindowHandle, int>> from,
                       int& made, std::unordered_set<WindowHandle>& placed, TreeNodeSink& sink,
                       const std::atomic<bool>* cancel) {
  auto cancelled = [cancel] { return cancel && cancel->load(std::memory_order_relaxed); };
  // Breadth first, without recursion: each window is found in its parent's
  // list, so its parent's node is known and already made. The set is the
  // visited set: a window met twice (moved while the build ran) gets one node
  // and one read, and no list can lead the walk in a circle.
  std::deque<std::pair<WindowHandle, int>> pending(from.begin(), from.end());
  while (!pending.empty()) {
    // Copied out, since pop_front destroys the element.
    const auto [window, node] = pending.front();
    pending.pop_front();
    for (WindowHandle child : source.Children(window)) {
      // Checked for each child so a long list stops promptly; nodes already handed over stay.
      if (cancelled()) return false;
      if (placed.size() > kMostWindowsOnADesktop) return true;
      if (!placed.insert(child).second) continue;
      std::string className = source.ClassName(child);
      const std::string text = source.Text(child);
      std::string caption = NodeCaption(className, text, child);
      sink.Add({node, NodeData(child, std::move(className), std::move(caption), text)});
      // The child's index is the count before the increment, the same one the sink gave it just
      // above.
      pending.emplace_back(child, made++);
    }
  }
  return true;
}

namespace {

// With a null cancel the walk runs to the end or the cap. Without expandAll, nodes keep their
// default expand state, since collapse is not applied.
void BuildTree(WindowTree& tree, WindowSource& source, WindowHandle root, bool noRootNode,
               const TreeBuildSettings& settings, const std::string* knownRootClass) {
  ClearTree(tree);
  TreeFill fill(tree);
  StreamTree(source, root, noRootNode, settings, fill, nullptr, knownRootClass);
  if (settings.expandAll) ApplyExpandState(tree, true);
}

struct ChainLink {
  WindowHandle window;
  std::string className;
};

// Innermost first.
std::vector<ChainLink> CollectChain(WindowSource& source, WindowHandle handle) {
  std::vector<ChainLink> chain;
  WindowHandle window = handle;
  std::string className = source.ClassName(window);
  while (true) {
    chain.push_back({window, className});
    const WindowHandle parent = source.Parent(window);
    if (parent == 0) break;
    bool seen = false;
    for (const ChainLink& link : chain) seen = seen || link.window == parent;
    if (seen) break;
    std::string parentClass = source.ClassName(parent);
    if (className == "#32770" && parentClass == "Static") break;
    if (parentClass == "TApplication") break;
    window = parent;
    className = std::move(parentClass);
  }
  return chain;
}

}  // namespace

// Each entry point calls BeginBuild before any other read from the source.
bool StreamWindowTree(WindowSource& source, WindowHandle root, bool noRootNode,
                      const TreeBuildSettings& settings, TreeNodeSink& sink,
                      const std::atomic<bool>* cancel) {
  source.BeginBuild();
  return StreamTree(source, root, noRootNode, settings, sink, cancel, nullptr);
}

void BuildWindowTree(WindowTree& tree, WindowSource& source, WindowHandle root, bool noRootNode,
                     const TreeBuildSettings& settings) {
  source.BeginBuild();
  BuildTree(tree, source, root, noRootNode, settings, nullptr);
}

std::vector<WindowHandle> WindowPathChain(WindowSource& source, WindowHandle handle) {
  source.BeginBuild();
  std::vector<ChainLink> chain = CollectChain(source, handle);
  std::vector<WindowHandle> result;
  // Reversed so the outermost window comes first.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) result.push_back(it->window);
  return result;
}

void ShowWindowPath(WindowTree& tree, WindowSource& source, WindowHandle handle,
                    const TreeBuildSettings& settings) {
  source.BeginBuild();
  std::vector<ChainLink> chain = CollectChain(source, handle);
  // A chain of one is shown as a full tree at that window with a root caption, reusing its class
  // name so it is not read again.
  if (chain.size() == 1) {
    BuildTree(tree, source, handle, false, settings, &chain.front().className);
    return;
  }
  ClearTree(tree);
  int previous = kNoNode;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const std::string text = source.Text(it->window);
    // The outermost window becomes the only top node of the cleared tree; each inner window is the
    // first child of the one before it, so the view holds only the path, not the siblings along
    // it.
    const int node = previous == kNoNode ? tree.AddChild(kNoNode, {})
                                         : tree.InsertFirstChild(previous, {});
    FillNodeData(tree, node, it->window, it->className,
                 NodeCaption(it->className, text, it->window), text);
    previous = node;
  }
}

// ---- Text export -----------------------------------------------------------

std::string TreeText(const WindowTree& tree, char separator, const TreeTextColumns& columns) {
  // Copies the three column captions into the array WindowTreeTable takes.
  const std::array<std::string, 3> captions = {columns.captions[0], columns.captions[1],
                                               columns.captions[2]};
  return TreeTableToText(WindowTreeTable(tree, columns.show, captions), separator);
}

// Needs a system menu and no owner other than the desktop. The visible fact must differ from
// invisibleWindows, so true keeps only invisible windows and false only visible ones.
bool ShowsInWindowList(const WindowListFacts& facts, bool invisibleWindows) {
  return facts.hasSystemMenu && !facts.ownedByOtherThanDesktop &&
         facts.visible != invisibleWindows;
}

}  // namespace quilbo
