#pragma once
// A desktop of made-up windows for the tree builds, counting what they read.
#include <map>
#include <string>
#include <vector>

#include "portable/window_tree.h"

namespace quilbo::test {

class FakeDesktop : public WindowSource {
 public:
  static constexpr WindowHandle kDesktop = 65552;

  // parent 0: a top-level window. getParent: what GetParent answers (a child's
  // parent, a pop-up's owner, else 0).
  WindowHandle Add(WindowHandle parent, std::string className, std::string text,
                   WindowHandle getParent = 0, bool icon = false) {
    const WindowHandle handle = next_;
    next_ += 4;
    Window& w = windows_[handle];
    w.parent = parent == 0 ? kDesktop : parent;
    w.getParent = parent != 0 ? parent : getParent;
    w.className = std::move(className);
    w.text = std::move(text);
    w.icon = icon;
    windows_[w.parent].children.push_back(handle);
    return handle;
  }

  // `parent`'s list of children names the window once more at its end, as
  // when a window moves while a build runs.
  void ListAlsoUnder(WindowHandle parent, WindowHandle window) {
    windows_[parent].extraChildren.push_back(window);
  }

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

 private:
  struct Window {
    WindowHandle parent = 0;
    WindowHandle getParent = 0;
    std::string className;
    std::string text;
    bool icon = false;
    std::vector<WindowHandle> children;
    std::vector<WindowHandle> extraChildren;
  };
  static int Count(const std::map<WindowHandle, int>& counts, WindowHandle w) {
    auto found = counts.find(w);
    return found == counts.end() ? 0 : found->second;
  }
  std::map<WindowHandle, Window> windows_{{kDesktop, Window{}}};
  std::map<WindowHandle, int> classReads_;
  std::map<WindowHandle, int> textReads_;
  WindowHandle next_ = 1000;
};

// Three top-level windows, nested two levels deep, 13 windows in all.
inline std::vector<WindowHandle> MakeNestedDesktop(FakeDesktop& desk) {
  std::vector<WindowHandle> all;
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
