#include "cli/read_command.h"

#include <windows.h>

#include <map>
#include <nlohmann/json.hpp>

#include "cli/commands.h"
#include "cli/output.h"
#include "core/window_data.h"
#include "core/window_system.h"
#include "portable/texts/texts.h"
#include "readers/control_readers.h"
#include "win/unicode.h"

namespace quilbo::cli {

namespace {

constexpr char kReadUsage[] =
    "usage: quilbo-cli read HANDLE [--as auto|text|listbox|listview|treeview|statusbar] "
    "[--max-items N] [--json]\n";

const char* AlignName(ColumnAlign align) {
  switch (align) {
    case ColumnAlign::Right:
      return "right";
    case ColumnAlign::Center:
      return "center";
    case ColumnAlign::Left:
      break;
  }
  return "left";
}

// What the viewer's list shows: at least one column.
std::vector<ContentColumn> ShownColumns(const ListContent& list) {
  return list.Columns.empty() ? std::vector<ContentColumn>{ContentColumn{}} : list.Columns;
}

nlohmann::ordered_json TreeNodesJson(const std::vector<TreeContentNode>& nodes) {
  nlohmann::ordered_json array = nlohmann::ordered_json::array();
  for (const TreeContentNode& node : nodes)
    array.push_back({{"text", node.Text}, {"children", TreeNodesJson(node.Children)}});
  return array;
}

void TreeLines(const std::vector<TreeContentNode>& nodes, int depth, std::string& text) {
  for (const TreeContentNode& node : nodes) {
    text += std::string(2 * static_cast<size_t>(depth), ' ') + OneLine(node.Text) + "\n";
    TreeLines(node.Children, depth + 1, text);
  }
}

std::vector<std::string> ContentLines(const readers::ControlContent& content) {
  if (content.Kind == "tabcontrol") {
    std::vector<std::string> lines;
    for (const auto& row : content.List.Rows) lines.push_back(row.empty() ? "" : row.front());
    return lines;
  }
  std::vector<std::string> lines;
  for (const std::wstring& line : content.Lines) lines.push_back(win::Narrow(line));
  return lines;
}

std::string AsJson(const readers::ControlContent& content) {
  nlohmann::ordered_json o;
  o["kind"] = content.Kind;
  if (content.Kind == "listview") {
    nlohmann::ordered_json columns = nlohmann::ordered_json::array();
    for (const ContentColumn& column : ShownColumns(content.List))
      columns.push_back({{"caption", column.Caption},
                         {"align", AlignName(column.Align)},
                         {"width", column.Width}});
    o["columns"] = columns;
    o["rows"] = content.List.Rows;
  } else if (content.Kind == "treeview") {
    o["nodes"] = TreeNodesJson(content.Tree.Roots);
  } else {
    o["lines"] = ContentLines(content);
  }
  o["count"] = content.Count ? nlohmann::ordered_json(*content.Count) : nlohmann::ordered_json();
  o["truncated"] = content.Truncated;
  return o.dump(2) + "\n";
}

std::string AsText(const readers::ControlContent& content) {
  std::string text;
  if (content.Kind == "listview") {
    auto cells = [](const std::vector<std::string>& values) {
      std::string line;
      for (size_t k = 0; k < values.size(); ++k) line += (k ? "\t" : "") + OneLine(values[k]);
      return line + "\n";
    };
    std::vector<std::string> captions;
    for (const ContentColumn& column : ShownColumns(content.List))
      captions.push_back(column.Caption);
    text += cells(captions);
    for (const auto& row : content.List.Rows) text += cells(row);
  } else if (content.Kind == "treeview") {
    TreeLines(content.Tree.Roots, 0, text);
  } else {
    for (const std::string& line : ContentLines(content)) text += OneLine(line) + "\n";
  }
  return text;
}

}  // namespace

int Read(const Arguments& args, bool json) {
  static const std::map<std::string, readers::ReadAs> kReaders = {
      {"auto", readers::ReadAs::Auto},         {"text", readers::ReadAs::Text},
      {"listbox", readers::ReadAs::ListBox},   {"listview", readers::ReadAs::ListView},
      {"treeview", readers::ReadAs::TreeView}, {"statusbar", readers::ReadAs::StatusBar},
  };
  std::string handleText;
  readers::ReadAs as = readers::ReadAs::Auto;
  readers::ReadLimits limits;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--max-items") {
      unsigned long items = 0;
      if (i + 1 >= args.size() || !ParseHandle(args[++i], items) || items == 0) {
        Err(kReadUsage);
        return 1;
      }
      limits.MaxItems = items;
    } else if (args[i] == "--as") {
      auto found = i + 1 < args.size() ? kReaders.find(args[++i]) : kReaders.end();
      if (found == kReaders.end()) {
        Err(kReadUsage);
        return 1;
      }
      as = found->second;
    } else if (handleText.empty()) {
      handleText = args[i];
    } else {
      Err(kReadUsage);
      return 1;
    }
  }
  unsigned long value = 0;
  if (handleText.empty() || !ParseHandle(handleText, value)) {
    Err(kReadUsage);
    return 1;
  }
  HWND window = HandleFromValue(static_cast<uint32_t>(value));
  if (!::IsWindow(window)) {
    Err("quilbo-cli: " + handleText + " is no window\n");
    return 2;
  }
  readers::ControlContent content =
      readers::ReadControl(window, as, GetClassNameWide(window), limits);
  if (!content.Notice.empty()) Err("quilbo-cli: " + win::Narrow(content.Notice) + "\n");
  if (content.Truncated)
    Err("quilbo-cli: " + texts::kControlReaders.Text("strREAD_CUT_SHORT") + "\n");
  Out(json ? AsJson(content) : AsText(content));
  return 0;
}

}  // namespace quilbo::cli
