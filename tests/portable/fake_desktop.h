/*
 * Implements DesktopSource over an in-memory map of windows keyed by handle, with the desktop root
 * always present, so tree builds and desktop watches can run without a real system. Tests build a
 * desktop with Add, change it with Rename, Show, Move, SetOwner, Destroy and Silence, and then
 * check the public counters and the per-window class and text read counts to see how much a build
 * or comparison read. MakeNestedDesktop gives a fixed 13-window layout, and TreeDump turns a tree
 * into text so two trees can be compared as strings.
 */
#pragma once
// A desktop of made-up windows for the tree builds, counting what they read.
#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "portable/desktop_changes.h"
#include "portable/window_tree.h"

namespace quilbo::test {

class FakeDesktop : public DesktopSource {
 public:
  static constexpr WindowHandle kDesktop = 65552;

  // parent 0: a top-level window. getParent: what GetParent answers (a child's
  // parent, a pop-up's owner, else 0).
  WindowHandle Add(WindowHandle parent, std::string className, std::string text,
                   WindowHandle getParent = 0, bool icon = false) {
    // Handles start at 1000 and grow by 4, so each handle is unique within one desktop.
    const WindowHandle handle = next_;
    next_ += 4;
    Window& w = windows_[handle];
    // A top-level window is stored under kDesktop for Children and Container, while getParent
    // stays 0 unless an owner is given, as GetParent answers for an unowned top-level window.
    w.parent = parent == 0 ? kDesktop : parent;
    w.getParent = parent != 0 ? parent : getParent;
    w.className = std::move(className);
    w.text = std::move(text);
    w.icon = icon;
    // w stays valid across this insertion because std::map never moves its elements; an unknown
    // parent handle gets an empty entry created here.
    windows_[w.parent].children.push_back(handle);
    return handle;
  }

  // `parent`'s list of children names the window once more at its end, as
  // when a window moves while a build runs.
  void ListAlsoUnder(WindowHandle parent, WindowHandle window) {
    // extraChildren shows up only in Children. Destroy and PreviousSibling use the real list, so
    // the window is listed twice but still has one parent.
    windows_[parent].extraChildren.push_back(window);
  }

  // What a program does to its windows.
  void Rename(WindowHandle w, std::string text) { windows_.at(w).text = std::move(text); }
  void Show(WindowHandle w, bool visible) { windows_.at(w).visible = visible; }
  void Move(WindowHandle w, WindowBounds bounds) { windows_.at(w).bounds = bounds; }
  void SetOwner(WindowHandle w, uint32_t processId, uint32_t threadId) {
    windows_.at(w).owner = {processId, threadId};
  }
  void NameProcess(uint32_t processId, std::string name) { processNames_[processId] = std::move(name); }
  // The window and everything below it go.
  void Destroy(WindowHandle w) {
    // Unlinks w from its parent's list, then uses a stack to erase w and all its descendants; at()
    // throws if w is unknown.
    std::vector<WindowHandle> gone{w};
    auto& siblings = windows_.at(windows_.at(w).parent).children;
    siblings.erase(std::find(siblings.begin(), siblings.end(), w));
    while (!gone.empty()) {
      const WindowHandle at = gone.back();
      gone.pop_back();
      for (WindowHandle child : windows_.at(at).children) gone.push_back(child);
      windows_.erase(at);
    }
  }
  // A thread that does not answer: its windows' texts cannot be read.
  void Silence(WindowHandle w) { silent_.insert(w); }

  int classReads(WindowHandle w) const { return Count(classReads_, w); }
  int textReads(WindowHandle w) const { return Count(textReads_, w); }
  std::vector<WindowHandle> All() const {
    std::vector<WindowHandle> all;
    for (const auto& [handle, w] : windows_) {
      if (handle != kDesktop) all.push_back(handle);
    }
    return all;
  }
  int beginBuilds = 0;
  int childLists = 0;

  void BeginBuild() override { ++beginBuilds; }
  // Each call counts in childLists. An unknown window has no children, and the extra entries come
  // after the real ones.
  std::vector<WindowHandle> Children(WindowHandle window) override {
    ++childLists;
    auto found = windows_.find(window);
    if (found == windows_.end()) return {};
    std::vector<WindowHandle> out = found->second.children;
    out.insert(out.end(), found->second.extraChildren.begin(), found->second.extraChildren.end());
    return out;
  }
  WindowHandle Parent(WindowHandle window) override {
    auto found = windows_.find(window);
    return found == windows_.end() ? 0 : found->second.getParent;
  }
  std::string ClassName(WindowHandle window) override {
    ++classReads_[window];
    auto found = windows_.find(window);
    return found == windows_.end() ? "" : found->second.className;
  }
  std::string Text(WindowHandle window) override {
    ++textReads_[window];
    auto found = windows_.find(window);
    return found == windows_.end() ? "" : found->second.text;
  }
  bool HasOwnIcon(WindowHandle window) override {
    auto found = windows_.find(window);
    return found != windows_.end() && found->second.icon;
  }
  std::optional<std::string> TryText(WindowHandle window) override {
    // A silenced window answers nothing, and that attempt is not counted; otherwise the read goes
    // through Text and is counted there.
    if (silent_.contains(window)) return std::nullopt;
    return Text(window);
  }
  // Container gives the stored parent, which is kDesktop for a top-level window, while Parent
  // gives what GetParent would.
  WindowHandle Container(WindowHandle window) override {
    auto found = windows_.find(window);
    return found == windows_.end() ? 0 : found->second.parent;
  }
  // Returns 0 for the first child; otherwise the window listed just before it in its parent's real
  // list.
  WindowHandle PreviousSibling(WindowHandle window) override {
    auto found = windows_.find(window);
    if (found == windows_.end()) return 0;
    const auto& list = windows_.at(found->second.parent).children;
    auto at = std::find(list.begin(), list.end(), window);
    return at == list.begin() ? 0 : *(at - 1);
  }
  bool Exists(WindowHandle window) override { return windows_.contains(window); }
  bool Visible(WindowHandle window) override {
    auto found = windows_.find(window);
    return found != windows_.end() && found->second.visible;
  }
  WindowBounds Bounds(WindowHandle window) override {
    auto found = windows_.find(window);
    return found == windows_.end() ? WindowBounds{} : found->second.bounds;
  }
  Owner OwnerOf(WindowHandle window) override {
    auto found = windows_.find(window);
    return found == windows_.end() ? Owner{} : found->second.owner;
  }
  std::string ProcessName(uint32_t processId) override {
    ++processNameReads;
    auto found = processNames_.find(processId);
    return found == processNames_.end() ? "" : found->second;
  }
  int processNameReads = 0;

 private:
  struct Window {
    WindowHandle parent = 0;
    WindowHandle getParent = 0;
    std::string className;
    std::string text;
    bool icon = false;
    bool visible = true;
    WindowBounds bounds;
    // Every window starts out owned by process 1, thread 1, until SetOwner changes that.
    Owner owner{1, 1};
    std::vector<WindowHandle> children;
    std::vector<WindowHandle> extraChildren;
  };
  static int Count(const std::map<WindowHandle, int>& counts, WindowHandle w) {
    auto found = counts.find(w);
    return found == counts.end() ? 0 : found->second;
  }
  // The root entry exists from the start so that top-level windows can be listed under kDesktop.
  std::map<WindowHandle, Window> windows_{{kDesktop, Window{}}};
  std::map<WindowHandle, int> classReads_;
  std::map<WindowHandle, int> textReads_;
  std::map<uint32_t, std::string> processNames_;
  std::set<WindowHandle> silent_;
  WindowHandle next_ = 1000;
};

// Three top-level windows, nested two levels deep, 13 windows in all.
inline std::vector<WindowHandle> MakeNestedDesktop(FakeDesktop& desk) {
  std::vector<WindowHandle> all;
  // Tops 0 and 2 each get two Inner windows, each with a Leaf below it, plus a Last child, six
  // windows apiece. Top 1 gets none, so there are 6 + 1 + 6 = 13 windows, returned in the order
  // they were added.
  for (int top = 0; top < 3; ++top) {
    const WindowHandle t = desk.Add(0, "Top", "top " + std::to_string(top));
    all.push_back(t);
    if (top == 1) continue;
    for (int inner = 0; inner < 2; ++inner) {
      const WindowHandle i = desk.Add(t, "Inner", "");
      all.push_back(i);
      all.push_back(desk.Add(i, "Leaf", "leaf"));
    }
    all.push_back(desk.Add(t, "Last", "last"));
  }
  return all;
}

// Every node in tree order with all it shows: level, handle, class, text,
// caption, icon. Two trees with the same dump show the same.
inline std::string TreeDump(const WindowTree& tree) {
  std::string dump;
  // Walks the tree in its own order, one line per node. Expanded adds a plus sign, so the fold
  // state is compared as well.
  for (int n = tree.First(); n != kNoNode; n = tree.Next(n)) {
    const TreeNode& node = tree.Node(n);
    dump += std::to_string(node.Level) + " " + std::to_string(node.Data.Handle) + " " +
            node.Data.ClassName + " [" + node.Data.Text + "] " + node.Data.Caption + " " +
            std::to_string(node.Data.ImageIndex) + (node.UsesWindowIcon ? " own icon" : "") +
            (node.Expanded ? " +" : "") + "\n";
  }
  return dump;
}

}  // namespace quilbo::test
