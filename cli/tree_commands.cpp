/*
 * Implements the tree, path and windows commands. Tree and path build a WindowTree from the live
 * desktop through a window source and pass it to PrintTree, which writes an HTML file, nested JSON
 * or tab-separated text. With --by-process, ProcessTree streams a process, thread and window tree
 * and walks it in step with the process groups to build JSON. Windows lists top-level windows as
 * JSON objects or as tab-joined lines ending in CR LF. Exit codes are 1 for a usage error or an
 * unwritable file, and 2 for a handle that is no window.
 */
#include "cli/tree_commands.h"

#include <windows.h>

#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "cli/output.h"
#include "core/desktop_watcher.h"
#include "core/window_hierarchy.h"
#include "core/window_system.h"
#include "portable/list_export.h"
#include "portable/process_tree.h"
#include "portable/texts/texts.h"
#include "portable/window_tree.h"
#include "win/unicode.h"

namespace quilbo::cli {

namespace {

struct TreeArguments {
  // Set only when a number parsed; handleText keeps the argument as typed, for error messages.
  std::optional<WindowHandle> handle;
  std::string handleText;
  bool columns = false;
  bool byProcess = false;
  std::string htmlFile;  // --html FILE: the tree's HTML document goes there
};

// Accepts the flag and at most one handle; false on anything else.
bool ParseTreeArguments(const Arguments& args, TreeArguments& parsed) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    unsigned long value = 0;
    if (arg == "--columns") parsed.columns = true;
    else if (arg == "--by-process") parsed.byProcess = true;
    else if (arg == "--html" && i + 1 < args.size() && parsed.htmlFile.empty()) parsed.htmlFile = args[++i];
    else if (!parsed.handle && ParseHandle(arg, value)) {
      parsed.handle = static_cast<WindowHandle>(value);
      parsed.handleText = arg;
    } else {
      return false;
    }
  }
  return true;
}

TreeBuildSettings Settings() { return {CurrentLanguage(), true}; }

nlohmann::ordered_json NodeJson(const TTreeData& data) {
  nlohmann::ordered_json o;
  o["handle"] = data.Handle;
  o["class"] = data.ClassName;
  o["text"] = data.Text;
  o["caption"] = data.Caption;
  o["children"] = nlohmann::ordered_json::array();
  return o;
}

// The node and everything below it, walked in tree order with the nodes'
// levels rather than by recursion: the windows decide how deep it goes.
nlohmann::ordered_json SubtreeJson(const WindowTree& tree, int top) {
  // Example: with top at level 1, a child at level 2 resizes into to 1 and lands in root's
  // children, and a grandchild at level 3 resizes to 2 and lands in that child's children.
  nlohmann::ordered_json root = NodeJson(tree.Node(top).Data);
  const int topLevel = tree.Node(top).Level;
  // The children array of each level on the way down to the node last added.
  std::vector<nlohmann::ordered_json*> into{&root["children"]};
  // The walk stops at the first node no deeper than top, which is where the subtree ends in tree
  // order.
  for (int node = tree.Next(top); node != kNoNode && tree.Node(node).Level > topLevel;
       node = tree.Next(node)) {
    // The resize drops the arrays of finished deeper branches, so back() is always the new node's
    // parent children array.
    into.resize(static_cast<size_t>(tree.Node(node).Level - topLevel));
    nlohmann::ordered_json& added = into.back()->emplace_back(NodeJson(tree.Node(node).Data));
    into.push_back(&added["children"]);
  }
  return root;
}

// The main window's tree indents each level by this many pixels.
constexpr int kTreeIndentPixels = 18;

std::array<std::string, 3> ColumnCaptions() {
  return {texts::kMainWindow.Text("IDS_174"), texts::kMainWindow.Text("IDS_175"),
          texts::kMainWindow.Text("IDS_176")};
}

// Prints the tree, or writes its HTML document when a file is named. False
// when the file cannot be written.
bool PrintTree(const WindowTree& tree, bool json, const TreeArguments& parsed, bool singleNode) {
  if (!parsed.htmlFile.empty()) {
    // An HTML file takes precedence, and --json is then ignored.
    const TreeTable table = WindowTreeTable(tree, parsed.columns, ColumnCaptions());
    if (SaveTextToFile(parsed.htmlFile, TreeTableToHtml(table, kTreeIndentPixels))) return true;
    Err("quilbo-cli: cannot write " + parsed.htmlFile + "\n");
    return false;
  }
  if (json) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (int top = tree.FirstTopLevel(); top != kNoNode; top = tree.Node(top).NextSibling)
      out.push_back(SubtreeJson(tree, top));
    // For a handle or a path, a single top-level node is written as one object; otherwise the JSON
    // is an array.
    OutJson((singleNode && out.size() == 1 ? out[0] : out));
    return true;
  }
  Out(TreeTableToText(WindowTreeTable(tree, parsed.columns, ColumnCaptions()), '\t'));
  return true;
}

// Adapts TreeNodeSink so that each streamed node goes straight into the WindowTree.
class TreeFill : public TreeNodeSink {
 public:
  explicit TreeFill(WindowTree& tree) : tree_(tree) {}
  void Add(BuiltNode node) override { AddBuiltNode(tree_, std::move(node)); }

 private:
  WindowTree& tree_;
};

// The process view: JSON as a list of processes, each with its threads and
// their windows; text and HTML as the tree shows it.
int ProcessTree(const TreeArguments& parsed, bool json) {
  Win32DesktopSource source;
  WindowTree tree;
  TreeFill fill(tree);
  std::vector<ProcessWindows> groups;
  // One pass fills both the tree and groups; the JSON below pairs groups with the tree's process
  // and thread nodes by position.
  StreamProcessTree(source, DesktopWindowHandle(), fill, nullptr, &groups);
  tree.ExpandAll();
  // Text and HTML come from the tree alone, and with --html the tree is written as HTML even when
  // --json is given.
  if (!json || !parsed.htmlFile.empty()) return PrintTree(tree, false, parsed, false) ? 0 : 1;
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  int processNode = tree.FirstTopLevel();
  for (const ProcessWindows& process : groups) {
    // Stops when the tree has fewer process nodes than there are groups; the thread loop stops the
    // same way.
    if (processNode == kNoNode) break;
    nlohmann::ordered_json p;
    p["pid"] = process.processId;
    p["name"] = process.name;
    p["threads"] = nlohmann::ordered_json::array();
    int threadNode = tree.Node(processNode).FirstChild;
    for (const ThreadWindows& thread : process.threads) {
      if (threadNode == kNoNode) break;
      nlohmann::ordered_json t;
      t["tid"] = thread.threadId;
      t["windows"] = nlohmann::ordered_json::array();
      for (int w = tree.Node(threadNode).FirstChild; w != kNoNode; w = tree.Node(w).NextSibling)
        t["windows"].push_back(SubtreeJson(tree, w));
      p["threads"].push_back(std::move(t));
      threadNode = tree.Node(threadNode).NextSibling;
    }
    out.push_back(std::move(p));
    processNode = tree.Node(processNode).NextSibling;
  }
  OutJson(out);
  return 0;
}

// Prints the argument as the user typed it, and returns true when the window is gone so that the
// caller exits with 2.
bool IsGone(WindowHandle handle, const std::string& arg) {
  if (::IsWindow(HandleFromValue(handle))) return false;
  Err("quilbo-cli: " + arg + " is no window\n");
  return true;
}

}  // namespace

int Tree(const Arguments& args, bool json) {
  TreeArguments parsed;
  // --by-process together with a handle is a usage error.
  if (!ParseTreeArguments(args, parsed) || (parsed.byProcess && parsed.handle)) {
    Err("usage: quilbo-cli tree [HANDLE | --by-process] [--columns] [--json | --html FILE]\n");
    return 1;
  }
  if (parsed.byProcess) return ProcessTree(parsed, json);
  Win32WindowSource source;
  WindowTree tree;
  if (parsed.handle) {
    if (IsGone(*parsed.handle, parsed.handleText)) return 2;
    BuildWindowTree(tree, source, *parsed.handle, false, Settings());
  } else {
    BuildWindowTree(tree, source, DesktopWindowHandle(), true, Settings());
  }
  return PrintTree(tree, json, parsed, parsed.handle.has_value()) ? 0 : 1;
}

int Path(const Arguments& args, bool json) {
  TreeArguments parsed;
  if (!ParseTreeArguments(args, parsed) || !parsed.handle || parsed.byProcess) {
    Err("usage: quilbo-cli path HANDLE [--columns] [--json | --html FILE]\n");
    return 1;
  }
  if (IsGone(*parsed.handle, parsed.handleText)) return 2;
  Win32WindowSource source;
  WindowTree tree;
  // ShowWindowPath fills the tree, and the JSON is always in single-node mode.
  ShowWindowPath(tree, source, *parsed.handle, Settings());
  return PrintTree(tree, json, parsed, true) ? 0 : 1;
}

int Windows(const Arguments& args, bool json) {
  bool invisible = false;
  for (const std::string& arg : args) {
    // Any argument other than --invisible is a usage error; repeating --invisible is allowed.
    if (arg != "--invisible") {
      Err("usage: quilbo-cli windows [--invisible] [--json]\n");
      return 1;
    }
    invisible = true;
  }
  const std::vector<WindowListRow> rows = ListTopLevelWindows(invisible);
  if (json) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const WindowListRow& row : rows) {
      nlohmann::ordered_json o;
      o["title"] = win::Narrow(row.title);
      o["class"] = win::Narrow(row.className);
      o["handle"] = row.handle;
      out.push_back(o);
    }
    OutJson(out);
    return 0;
  }
  // The list's text form: one line per row, columns joined by tabs, CR LF.
  std::string text;
  for (const WindowListRow& row : rows)
    text += win::Narrow(row.title) + "\t" + win::Narrow(row.className) + "\t" +
            std::to_string(row.handle) + "\r\n";
  Out(text);
  return 0;
}

}  // namespace quilbo::cli
