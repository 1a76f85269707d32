#pragma once
// The window tree as data: the nodes a tree view shows, the rules for their
// texts and icons, and the builds that fill it from any source of windows.
// A view reads rows from here; it never has to ask the window system itself.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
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
  void RebuildRows() const;

  std::vector<TreeNode> nodes_;
  int firstTop_ = kNoNode;
  int lastTop_ = kNoNode;
  mutable std::vector<int> rows_;
  mutable std::vector<long> rowOf_;
  mutable bool rowsValid_ = false;
};

// Where the builds read windows from: the window system, or a fake in tests.
class WindowSource {
 public:
  virtual ~WindowSource() = default;
  // Called when a build starts: whatever a source remembers for one build
  // (threads that did not answer) starts empty.
  virtual void BeginBuild() {}
  // Every descendant of the window in EnumChildWindows order: each window is
  // followed by its own descendants, siblings in z-order. For the desktop
  // window: every top-level window with its descendants.
  virtual std::vector<WindowHandle> Descendants(WindowHandle window) = 0;
  // The window's parent in the hierarchy (the desktop for a top-level window).
  virtual WindowHandle HierarchyParent(WindowHandle window) = 0;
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
void FillNodeData(WindowTree& tree, int node, WindowHandle handle, std::string_view className,
                  std::string_view caption, std::string_view text);

void ClearTree(WindowTree& tree);

struct TreeBuildSettings {
  Language language = Language::German;
  bool expandAll = true;  // "alles ausklappen"
};

// Replaces the tree with Root's descendants, under a node for Root unless noRootNode.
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
