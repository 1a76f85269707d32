/*
 * Implements the read command. It parses a handle and options into a reader kind and read limits,
 * checks that the handle is a window, and has ReadControl fetch the content. Notices and cut-short
 * notes go to stderr, and the content goes to stdout as JSON or as tab-separated text. A listview
 * becomes columns and rows, a treeview becomes nested nodes or indented lines, and any other kind
 * becomes a list of lines. Trees are walked with an explicit stack, so their depth never deepens
 * the call stack.
 */
#include "cli/read_command.h"

#include <windows.h>

#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>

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
    "[--max-items N] [--max-depth N] [--timeout S] [--json]\n";

// A cap longer than a day is no cap anyone means.
constexpr double kLongestTimeoutSeconds = 86400;

// Seconds, a fraction allowed: "2", "0.5".
std::optional<DWORD> ParseSeconds(const std::string& text) {
  // Only digits and dots pass, so signs, exponents, "inf" and "nan", which strtod would accept,
  // are refused before parsing.
  if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) return {};
  char* end = nullptr;
  const double seconds = std::strtod(text.c_str(), &end);
  // All of the text must be consumed, so "." alone or "1.2.3" fails; values under one millisecond
  // or above the day cap are refused.
  if (end != text.c_str() + text.size() || !(seconds >= 0.001) || seconds > kLongestTimeoutSeconds)
    return {};
  // Rounds to the nearest millisecond: "0.0015" gives 1.5 + 0.5, which truncates to 2 ms.
  return static_cast<DWORD>(seconds * 1000 + 0.5);
}

// "2", "0.5": a time-out as the user gave it.
std::string SecondsText(DWORD milliseconds) {
  // Example: 2500 ms gives "2" with a rest of 500; "1500".substr(1) is "500", trailing zeros leave
  // "5", so the result is "2.5"; 1005 ms gives "1.005".
  std::string text = std::to_string(milliseconds / 1000);
  if (const DWORD rest = milliseconds % 1000) {
    std::string fraction = std::to_string(1000 + rest).substr(1);
    fraction.erase(fraction.find_last_not_of('0') + 1);
    text += "." + fraction;
  }
  return text;
}

std::string WithNumber(const char* key, const std::string& number) {
  std::string text = texts::kControlReaders.Text(key);
  // Only the first "%s" in the localized text is replaced; a text without the mark comes back
  // unchanged.
  const size_t mark = text.find("%s");
  if (mark != std::string::npos) text.replace(mark, 2, number);
  return text;
}

// What a cut-short read says beside the general note, when a clock cut it.
std::string CutReason(readers::ReadCut cutBy, const readers::ReadLimits& limits) {
  switch (cutBy) {
    case readers::ReadCut::TimeLimit:
      // value_or(0) prints "0" if no time limit was given.
      return WithNumber("strREAD_TIME_LIMIT", SecondsText(limits.TimeLimitMs.value_or(0)));
    case readers::ReadCut::Stalled:
      return WithNumber("strREAD_STALLED", SecondsText(limits.StallMs));
    default:
      return {};
  }
}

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
  // A list with no columns still gets one default column, so the text has a caption line and the
  // JSON has a column entry.
  return list.Columns.empty() ? std::vector<ContentColumn>{ContentColumn{}} : list.Columns;
}

// A tree's nodes depth first, each with its level, by a stack of our own:
// the read decides how deep the tree is.
template <typename Visit>
void WalkTree(const std::vector<TreeContentNode>& roots, Visit visit) {
  struct Level {
    const std::vector<TreeContentNode>* nodes;
    size_t next;
  };
  // Each Level holds one sibling vector and the index of its next node; a node's level is the
  // stack depth minus one.
  std::vector<Level> stack{{&roots, 0}};
  while (!stack.empty()) {
    Level& level = stack.back();
    if (level.next == level.nodes->size()) {
      stack.pop_back();
      continue;
    }
    // next is advanced before the children are pushed, so once the children are done the walk
    // resumes at the following sibling.
    const TreeContentNode& node = (*level.nodes)[level.next++];
    visit(node, stack.size() - 1);
    if (!node.Children.empty()) stack.push_back({&node.Children, 0});
  }
}

nlohmann::ordered_json TreeNodesJson(const std::vector<TreeContentNode>& roots) {
  nlohmann::ordered_json array = nlohmann::ordered_json::array();
  // The array each level's nodes go into; a node's children array is the
  // next level's until the walk comes back up.
  std::vector<nlohmann::ordered_json*> into{&array};
  WalkTree(roots, [&into](const TreeContentNode& node, size_t level) {
    // Resizing to level + 1 drops the children arrays of finished deeper branches, so back() is
    // this node's parent array. Example: root A at level 0 goes into the top array, and its child
    // B at level 1 goes into A's children.
    into.resize(level + 1);
    nlohmann::ordered_json& added = into.back()->emplace_back(
        nlohmann::ordered_json{{"text", node.Text}, {"children", nlohmann::ordered_json::array()}});
    into.push_back(&added["children"]);
  });
  return array;
}

void TreeLines(const std::vector<TreeContentNode>& roots, std::string& text) {
  WalkTree(roots, [&text](const TreeContentNode& node, size_t level) {
    text += std::string(2 * level, ' ') + OneLine(node.Text) + "\n";
  });
}

std::vector<std::string> ContentLines(const readers::ControlContent& content) {
  // Tab controls carry their captions as list rows; only the first cell of each row is used, and a
  // row with no cells gives an empty line.
  if (content.Kind == "tabcontrol") {
    std::vector<std::string> lines;
    for (const auto& row : content.List.Rows) lines.push_back(row.empty() ? "" : row.front());
    return lines;
  }
  std::vector<std::string> lines;
  for (const std::wstring& line : content.Lines) lines.push_back(win::Narrow(line));
  return lines;
}

nlohmann::ordered_json AsJson(const readers::ControlContent& content) {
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
  // A missing count becomes JSON null rather than being left out.
  o["count"] = content.Count ? nlohmann::ordered_json(*content.Count) : nlohmann::ordered_json();
  o["truncated"] = content.Truncated;
  return o;
}

std::string AsText(const readers::ControlContent& content) {
  std::string text;
  if (content.Kind == "listview") {
    auto cells = [](const std::vector<std::string>& values) {
      std::string line;
      // Cells are flattened by OneLine and joined by tabs; the caption line comes first, then one
      // line per row.
      for (size_t k = 0; k < values.size(); ++k) line += (k ? "\t" : "") + OneLine(values[k]);
      return line + "\n";
    };
    std::vector<std::string> captions;
    for (const ContentColumn& column : ShownColumns(content.List))
      captions.push_back(column.Caption);
    text += cells(captions);
    for (const auto& row : content.List.Rows) text += cells(row);
  } else if (content.Kind == "treeview") {
    TreeLines(content.Tree.Roots, text);
  } else {
    for (const std::string& line : ContentLines(content)) text += OneLine(line) + "\n";
  }
  return text;
}

}  // namespace

int Read(const Arguments& args, bool json) {
  // Each --as word maps to one reader kind; any other word is a usage error.
  static const std::map<std::string, readers::ReadAs> kReaders = {
      {"auto", readers::ReadAs::Auto},         {"text", readers::ReadAs::Text},
      {"listbox", readers::ReadAs::ListBox},   {"listview", readers::ReadAs::ListView},
      {"treeview", readers::ReadAs::TreeView}, {"statusbar", readers::ReadAs::StatusBar},
  };
  std::string handleText;
  readers::ReadAs as = readers::ReadAs::Auto;
  readers::ReadLimits limits;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--max-items" || args[i] == "--max-depth") {
      unsigned long count = 0;
      const bool depth = args[i] == "--max-depth";
      // The count is read with ParseHandle; zero is a usage error, and so is a --max-depth above
      // kMostTreeDepth.
      if (i + 1 >= args.size() || !ParseHandle(args[++i], count) || count == 0 ||
          (depth && count > readers::kMostTreeDepth)) {
        Err(kReadUsage);
        return 1;
      }
      (depth ? limits.MaxTreeDepth : limits.MaxItems) = count;
    } else if (args[i] == "--timeout") {
      const std::optional<DWORD> timeout =
          i + 1 < args.size() ? ParseSeconds(args[++i]) : std::nullopt;
      if (!timeout) {
        Err(kReadUsage);
        return 1;
      }
      limits.TimeLimitMs = timeout;
    } else if (args[i] == "--as") {
      // A missing value after --as is treated the same as an unknown name.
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
  // Exit code 1 means a usage error and 2 means the handle is no window.
  HWND window = HandleFromValue(static_cast<uint32_t>(value));
  if (!::IsWindow(window)) {
    Err("quilbo-cli: " + handleText + " is no window\n");
    return 2;
  }
  readers::ControlContent content =
      readers::ReadControl(window, as, GetClassNameWide(window), limits);
  // Notices and the cut-short note go to stderr, so stdout holds only the content.
  if (!content.Notice.empty()) Err("quilbo-cli: " + win::Narrow(content.Notice) + "\n");
  if (content.Truncated) {
    const std::string reason = CutReason(content.CutBy, limits);
    // Example: when a 0.5 s time limit cut the read, the time-limit text with "0.5" in it follows
    // the general cut-short note.
    Err("quilbo-cli: " + texts::kControlReaders.Text("strREAD_CUT_SHORT") +
        (reason.empty() ? "" : " " + reason) + "\n");
  }
  if (json)
    OutJson(AsJson(content));
  else
    Out(AsText(content));
  return 0;
}

}  // namespace quilbo::cli
