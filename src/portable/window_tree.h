#pragma once
// The window tree as data: the nodes a tree view shows, the rules for their
// texts and icons, and the builds that fill it from any source of windows.
// A view reads rows from here; it never has to ask the window system itself.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "portable/language.h"

namespace quilbo {

// Window handles are 32-bit values on every Windows.
using WindowHandle = uint32_t;

// The data of one tree node.
struct TTreeData {
  std::string Text;       // the window text, "..." appended beyond 45 characters
  std::string Caption;    // the node's one-line text
  WindowHandle Handle = 0;
  std::string ClassName;
  int ImageIndex = 9;
};

inline constexpr int kNoNode = -1;

struct TreeNode {
  TTreeData Data;
  int Parent = kNoNode;
  int FirstChild = kNoNode;
  int LastChild = kNoNode;
  int NextSibling = kNoNode;
  int Level = 0;
  bool Expanded = false;
  bool Bold = false;
  // The view shows the window's own icon instead of ImageIndex (the root of a
  // subtree build whose window has one).
  bool UsesWindowIcon = false;
  // The window has gone; a live view shows the node marked until it removes it.
  bool Gone = false;
  // Unlinked by Remove: the slot waits for the next node added.
  bool Removed = false;
};

// A flat store of nodes linked by index. Visible rows are kept in a cache that
// is rebuilt only after the expansion or the shape changed, so a virtual view
// asks "row i" in constant time even with tens of thousands of nodes.
class WindowTree {
 public:
  void Clear();
  // parent kNoNode: a top-level node.
  int AddChild(int parent, TTreeData data);
  int InsertFirstChild(int parent, TTreeData data);
  // After `sibling`, a child of `parent` (top-level with kNoNode); first among
  // the parent's children when `sibling` is kNoNode.
  int InsertAfter(int parent, int sibling, TTreeData data);
  // Unlinks the node and everything below it. Their indexes stay unused until
  // later nodes take them, so a tree that keeps changing does not grow.
  void Remove(int node);
  void SetGone(int node, bool gone) { nodes_[static_cast<size_t>(node)].Gone = gone; }

  size_t Count() const { return nodes_.size(); }
  bool Empty() const { return nodes_.empty(); }
  const TreeNode& Node(int index) const { return nodes_[static_cast<size_t>(index)]; }
  TTreeData& Data(int index) { return nodes_[static_cast<size_t>(index)].Data; }
  void SetBold(int index, bool bold) { nodes_[static_cast<size_t>(index)].Bold = bold; }
  void SetUsesWindowIcon(int index, bool uses) {
    nodes_[static_cast<size_t>(index)].UsesWindowIcon = uses;
  }

  int FirstTopLevel() const { return firstTop_; }
  // Tree order: every node before its children, collapsed branches included.
  int First() const { return firstTop_; }
  int Next(int node) const;
  int Last() const;
  int DeepestLevel() const;
  int ChildCount(int node) const;

  void SetExpanded(int node, bool expanded);
  void ExpandAll();
  void CollapseAll();

  // Rows a view shows: top-level nodes and the children of expanded nodes.
  size_t VisibleRowCount() const;
  int VisibleNode(size_t row) const;
  // kNoNode-like -1 when the node sits inside a collapsed branch.
  long RowOfNode(int node) const;

  // Reorders the top-level nodes only; children keep the order they were met in.
  void SortTopLevel(const std::function<bool(const TTreeData&, const TTreeData&)>& less);

 private:
  int Link(int parent, TTreeData data, bool first);
  // A slot for a new node: a removed node's, or a new one at the end.
  int NewSlot();
  void RebuildRows() const;

  std::vector<TreeNode> nodes_;
  int firstTop_ = kNoNode;
  int lastTop_ = kNoNode;
  std::vector<int> free_;
  mutable std::vector<int> rows_;
  mutable std::vector<long> rowOf_;
  mutable bool rowsValid_ = false;
};

// No desktop holds more windows than this (a session has 65,536 window
// handles). A list of windows or a build that goes beyond it reads a desktop
// that changes faster than it is read, and stops there.
inline constexpr size_t kMostWindowsOnADesktop = 65536;

// Where the builds read windows from: the window system, or a fake in tests.
class WindowSource {
 public:
  virtual ~WindowSource() = default;
  // Called when a build starts: whatever a source remembers for one build
  // (threads that did not answer) starts empty.
  virtual void BeginBuild() {}
  // The window's own children, in z-order; the desktop window's are the
  // top-level windows. A build learns each window's parent from the list it was
  // found in, so it needs no question per window about its place.
  virtual std::vector<WindowHandle> Children(WindowHandle window) = 0;
  // GetParent: a child's parent, a pop-up's owner, otherwise 0.
  virtual WindowHandle Parent(WindowHandle window) = 0;
  virtual std::string ClassName(WindowHandle window) = 0;
  virtual std::string Text(WindowHandle window) = 0;
  // A small, large or class icon of its own.
  virtual bool HasOwnIcon(WindowHandle window) = 0;
};

// The window text as a node keeps it: "..." appended when longer than 45
// characters (counted as Unicode code points), nothing cut.
std::string NodeText(std::string_view text);

// "%s "%s" | %d", or "%s | %d" for an empty text.
std::string NodeCaption(std::string_view className, std::string_view text, WindowHandle handle);
// The root of a subtree build, in German or English.
std::string RootCaption(std::string_view className, std::string_view text, WindowHandle handle,
                        Language language);

// The index in the tree's image list for a class name; 9 when no entry matches.
int ClassImageIndex(std::string_view className);

// Text is given, not read again: every window's text is read once per build.
TTreeData NodeData(WindowHandle handle, std::string className, std::string caption,
                   std::string_view text);
void FillNodeData(WindowTree& tree, int node, WindowHandle handle, std::string_view className,
                  std::string_view caption, std::string_view text);

void ClearTree(WindowTree& tree);

struct TreeBuildSettings {
  Language language = Language::German;
  bool expandAll = true;  // "alles ausklappen"
};

// One node as a build makes it. Nodes come parents first; `parent` counts the
// nodes made before it in this build (kNoNode: a top-level node), so adding
// them to an empty tree in order gives every node that same index.
struct BuiltNode {
  int parent = kNoNode;
  TTreeData data;
  bool usesWindowIcon = false;
};

// Adds a built node to a tree that holds exactly the nodes made before it.
int AddBuiltNode(WindowTree& tree, BuiltNode node);

// Receives a build's nodes as they are made.
class TreeNodeSink {
 public:
  virtual ~TreeNodeSink() = default;
  virtual void Add(BuiltNode node) = 0;
};

// Root's descendants as nodes, under a node for Root unless noRootNode: the
// top-level nodes first, then level by level, each window under the window in
// whose children it was found, siblings in z-order. A window met twice gets
// one node and one read. Stops before the next window once `cancel` is set
// and then answers false; the nodes made so far stay made. Does not expand.
bool StreamWindowTree(WindowSource& source, WindowHandle root, bool noRootNode,
                      const TreeBuildSettings& settings, TreeNodeSink& sink,
                      const std::atomic<bool>* cancel = nullptr);

// The descendants of windows that already have nodes (`from`: each window
// and its node), breadth first, as StreamWindowTree makes them below its
// root. `made` counts the nodes made so far and goes on counting; `placed`
// holds the windows that have nodes and takes the new ones. False when
// cancelled.
bool StreamDescendants(WindowSource& source, std::vector<std::pair<WindowHandle, int>> from,
                       int& made, std::unordered_set<WindowHandle>& placed, TreeNodeSink& sink,
                       const std::atomic<bool>* cancel);

// Replaces the tree with Root's descendants, under a node for Root unless
// noRootNode, and expands it as the settings say.
void BuildWindowTree(WindowTree& tree, WindowSource& source, WindowHandle root, bool noRootNode,
                     const TreeBuildSettings& settings);

// Replaces the tree with the chain from the window's outermost ancestor down to
// the window (its node last), or with its whole subtree (its node first) when
// the chain holds only the window.
void ShowWindowPath(WindowTree& tree, WindowSource& source, WindowHandle handle,
                    const TreeBuildSettings& settings);

// The chain ShowWindowPath shows, outermost window first.
std::vector<WindowHandle> WindowPathChain(WindowSource& source, WindowHandle handle);

// Expands every node, or collapses every node.
void ApplyExpandState(WindowTree& tree, bool expandAll);

// The tree's text: one line per node in tree order, each ended by CR LF.
// Without columns: as many separators as the node's level, then its caption.
// With columns: a header line, then class name (indented by level and padded to
// the deepest level), text and handle, joined by the separator; a column text
// that holds the separator or a double quote is quoted.
struct TreeTextColumns {
  bool show = false;
  std::string captions[3];  // class name, text, handle
};
std::string TreeText(const WindowTree& tree, char separator, const TreeTextColumns& columns);

// The window list's rule: a row for a window with WS_SYSMENU, without owner (or
// owned by the desktop), visible when invisible windows are not asked for and
// invisible when they are.
struct WindowListFacts {
  bool hasSystemMenu = false;
  bool ownedByOtherThanDesktop = false;
  bool visible = false;
};
bool ShowsInWindowList(const WindowListFacts& facts, bool invisibleWindows);

}  // namespace quilbo
