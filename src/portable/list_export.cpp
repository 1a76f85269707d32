/*
 * Builds plain-text, comma-separated and HTML renderings of list and tree contents, and carries
 * out the search rules for lists and trees. List rows are read through Cell, so a short row reads
 * as empty trailing cells. The window tree is first flattened by WindowTreeTable into a TreeTable
 * of levels and column texts, and TreeTableToText and TreeTableToHtml then render that table.
 * FindNextListRow keeps its position between calls in a ListFindState owned by the caller. Files
 * are written through WriteFileReplacing.
 */
#include "portable/list_export.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "portable/file_replace.h"
#include "portable/texts/texts.h"
#include "portable/utf.h"

namespace quilbo {

namespace {

constexpr char kLineEnd[] = "\r\n";

const std::string& Cell(const std::vector<std::string>& row, size_t column) {
  // A static empty string lets the returned reference stay valid after the call when the column is
  // missing.
  static const std::string empty;
  return column < row.size() ? row[column] : empty;
}

// A list without columns still has one text per row.
size_t ColumnCount(const ListContent& list) {
  return list.Columns.empty() ? 1 : list.Columns.size();
}

std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  for (char c : text) {
    // Each double quote is doubled, so a"b becomes "a""b".
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

bool NeedsCommaQuotes(std::string_view text) {
  for (char c : text) {
    // All bytes up to and including the space count, so tabs and line breaks also force quotes.
    // UTF-8 bytes above 127 do not.
    if (static_cast<unsigned char>(c) <= ' ' || c == ',' || c == '"') return true;
  }
  return false;
}

void AppendTreeLines(const TreeContentNode& node, size_t level, std::string& out) {
  // The recursion is as deep as the tree.
  out.append(level * 2, ' ');
  out += node.Text;
  out += kLineEnd;
  for (const TreeContentNode& child : node.Children) AppendTreeLines(child, level + 1, out);
}

// A line break inside a text would split a node over two lines.
std::string OneLine(std::string_view text) {
  std::string line(text);
  for (char& c : line) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return line;
}

std::string QuotedIfNeeded(std::string_view text, char separator) {
  std::string line = OneLine(text);
  // Line breaks are already spaces here, so a text is quoted only when it holds the separator or a
  // double quote.
  if (line.find(separator) == std::string::npos && line.find('"') == std::string::npos) return line;
  return Quoted(line);
}

int DeepestLevel(const TreeTable& table) {
  // Starting at 0 means an empty table gives 0 rather than a negative padding count.
  int deepest = 0;
  for (const TreeTableNode& node : table.Nodes) deepest = std::max(deepest, node.Level);
  return deepest;
}

// Upper-cases a to z only: the list search ignores every other letter's case.
std::string UpperAsciiOnly(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

}  // namespace

std::string HtmlEscaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Only the four listed characters become entities; line breaks become spaces and everything else
  // passes through.
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\r':
      case '\n':
        out += ' ';
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string ListViewToText(const ListContent& list, char separator) {
  const size_t columns = ColumnCount(list);
  std::string out;
  for (const std::vector<std::string>& row : list.Rows) {
    out += Cell(row, 0);
    // Columns past a row's size come out empty, and cells past ColumnCount are dropped, so every
    // line has the same number of separators. For example, with 3 columns the row {"a"} gives "a"
    // and two separators.
    for (size_t c = 1; c < columns; ++c) {
      out += separator;
      out += Cell(row, c);
    }
    out += kLineEnd;
  }
  return out;
}

std::string ListViewToCommaText(const ListContent& list) {
  const size_t columns = ColumnCount(list);
  std::string out;
  for (const std::vector<std::string>& row : list.Rows) {
    out += Cell(row, 0);
    // With a single column the loop below adds nothing, so the line ends in this comma.
    out += ',';
    // With exactly two columns an empty second value is written as "". With more columns an empty
    // value is written as nothing, because NeedsCommaQuotes is false for it.
    if (columns == 2 && Cell(row, 1).empty()) {
      out += "\"\"";
    } else {
      for (size_t c = 1; c < columns; ++c) {
        if (c > 1) out += ',';
        const std::string& value = Cell(row, c);
        out += NeedsCommaQuotes(value) ? Quoted(value) : value;
      }
    }
    out += kLineEnd;
  }
  return out;
}

std::string ExportTreeViewText(const TreeContent& tree) {
  std::string out;
  for (const TreeContentNode& root : tree.Roots) AppendTreeLines(root, 0, out);
  return out;
}

bool SaveTextToFile(const std::string& utf8FileName, std::string_view bytes) {
  // Only the Ok flag of WriteFileReplacing's result is kept.
  return WriteFileReplacing(utf8FileName, bytes).Ok;
}

bool SaveListViewToFile(const std::string& utf8FileName, const ListContent& list, char separator) {
  return SaveTextToFile(utf8FileName, ListViewToText(list, separator));
}

TreeTable WindowTreeTable(const WindowTree& tree, bool inColumns,
                          const std::array<std::string, 3>& captions,
                          const std::array<int, 3>& displayOrder) {
  TreeTable table;
  table.ShowHeader = inColumns;
  if (inColumns) {
    for (size_t i = 0; i < displayOrder.size(); ++i) {
      // displayOrder maps each display position to a source column. MainColumn becomes the display
      // position of column 0, so the order {1, 0, 2} gives MainColumn 1.
      table.Captions.push_back(captions[static_cast<size_t>(displayOrder[i])]);
      if (displayOrder[i] == 0) table.MainColumn = i;
    }
  }
  // First and Next walk every node in tree order until kNoNode.
  for (int node = tree.First(); node != kNoNode; node = tree.Next(node)) {
    const TreeNode& n = tree.Node(node);
    TreeTableNode row;
    row.Level = n.Level;
    if (inColumns) {
      // The texts are indexed by source column like the captions, so each row is reordered the
      // same way as the header.
      const std::string texts[3] = {n.Data.ClassName, n.Data.Text, std::to_string(n.Data.Handle)};
      for (int column : displayOrder) row.Texts.push_back(texts[column]);
    } else {
      row.Texts.push_back(n.Data.Caption);
    }
    table.Nodes.push_back(std::move(row));
  }
  return table;
}

std::string TreeTableToText(const TreeTable& table, char separator) {
  const int deepest = DeepestLevel(table);
  std::string out;
  if (table.ShowHeader) {
    for (size_t c = 0; c < table.Captions.size(); ++c) {
      out += table.Captions[c];
      // The main caption gets deepest extra separators, the same number each node row adds around
      // its main text, so the later columns line up.
      if (c == table.MainColumn) out.append(static_cast<size_t>(deepest), separator);
      if (c + 1 < table.Captions.size()) out += separator;
    }
    out += kLineEnd;
  }
  for (const TreeTableNode& node : table.Nodes) {
    if (!table.ShowHeader) {
      // Without a header only the main column is written, shifted by its level and never quoted.
      out.append(static_cast<size_t>(node.Level), separator);
      out += OneLine(Cell(node.Texts, table.MainColumn));
      out += kLineEnd;
      continue;
    }
    for (size_t c = 0; c < table.Captions.size(); ++c) {
      if (c > 0) out += separator;
      if (c == table.MainColumn) out.append(static_cast<size_t>(node.Level), separator);
      out += QuotedIfNeeded(Cell(node.Texts, c), separator);
      // A node at level L gets L separators before its main text and deepest - L after it. For
      // example, with deepest 2 a level-1 node gets one on each side, so each row has the same
      // field count.
      if (c == table.MainColumn) out.append(static_cast<size_t>(deepest - node.Level), separator);
    }
    out += kLineEnd;
  }
  return out;
}

std::string TreeTableToHtml(const TreeTable& table, int indentPixels) {
  const int deepest = DeepestLevel(table);
  // Without a header only column 0 is emitted, matching the one-column form of TreeTable.
  const size_t columns = table.ShowHeader ? table.Captions.size() : 1;
  // Each level of indentation is one empty cell of the given pixel width.
  const std::string indentCell =
      "<td class=\"indent\" style=\"width: " + std::to_string(indentPixels) + "px\"></td>";
  // The main column spans the indent cells a node at the deepest level uses,
  // so every row has as many cells as the header and the columns line up.
  auto mainSpan = [deepest](int level) {
    // For example, with deepest 3 a level-1 node has one indent cell plus a span of 3, covering 4
    // cells, like the header's span of 4.
    const int span = deepest - level + 1;
    return span > 1 ? " colspan=\"" + std::to_string(span) + "\"" : std::string();
  };

  std::string out =
      "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\">\r\n"
      "<html>\r\n"
      "<head>\r\n"
      "  <meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n"
      "  <title>Virtual Treeview</title>\r\n"
      "</head>\r\n"
      "<body>\r\n";
  out +=
      "<style type=\"text/css\">\r\n"
      ".default { font-family: Arial; font-size: 8pt; color: #000000; background-color: #ffffff;"
      " border-collapse: collapse; }\r\n"
      ".header { font-family: Verdana; font-size: 8pt; font-weight: bold; color: #000000;"
      " background-color: #f0f0f0; text-align: left; }\r\n"
      ".normal { font-family: Arial; font-size: 8pt; color: #000000; white-space: nowrap;"
      " border: 1px solid #d0d0d0; padding: 1px 4px; }\r\n"
      ".indent { border-left: 1px dotted #808080; padding: 0; }\r\n"
      "</style>\r\n";
  out += "<table class=\"default\" cellspacing=\"0\" cellpadding=\"0\">\r\n";
  if (table.ShowHeader) {
    out += "<tr class=\"header\">";
    for (size_t c = 0; c < columns; ++c) {
      out += "<th class=\"header\"";
      // The header cell spans deepest + 1 cells, covering every indent cell a deepest node uses.
      if (c == table.MainColumn) out += mainSpan(0);
      out += ">" + HtmlEscaped(table.Captions[c]) + "</th>";
    }
    out += "</tr>\r\n";
  }
  for (const TreeTableNode& node : table.Nodes) {
    out += "<tr>";
    for (size_t c = 0; c < columns; ++c) {
      std::string span;
      if (c == table.MainColumn) {
        for (int level = 0; level < node.Level; ++level) out += indentCell;
        span = mainSpan(node.Level);
      }
      out += "<td class=\"normal\"" + span + ">" + HtmlEscaped(Cell(node.Texts, c)) + "</td>";
    }
    out += "</tr>\r\n";
  }
  out += "</table>\r\n";
  out += "</body>\r\n</html>\r\n";
  return out;
}

std::optional<size_t> FindListRow(const std::vector<std::string>& rowTexts, std::string_view text,
                                  size_t start) {
  // An empty text would match every row, so it gives no result.
  if (text.empty()) return std::nullopt;
  const std::string wanted = UpperAsciiOnly(text);
  for (size_t row = start; row < rowTexts.size(); ++row) {
    // Each row is upper-cased again on every search, so the cost grows with the total text after
    // start.
    if (UpperAsciiOnly(rowTexts[row]).find(wanted) != std::string::npos) return row;
  }
  return std::nullopt;
}

std::optional<size_t> FindNextListRow(ListFindState& state,
                                      const std::vector<std::string>& rowTexts,
                                      std::string_view text) {
  // A new text restarts at the top; repeating the same text continues after the previous hit.
  if (text != state.FLastFindText) state.FFindIndex = 0;
  std::optional<size_t> hit = FindListRow(rowTexts, text, state.FFindIndex);
  // After a miss FFindIndex stays where it was, so the same text fails again rather than wrapping
  // around.
  if (hit) state.FFindIndex = *hit + 1;
  state.FLastFindText = std::string(text);
  return hit;
}

std::string LowerAsciiLatin1(const std::string& utf8) {
  std::u16string text = FromUtf8(utf8);
  for (char16_t& c : text) {
    // A-Z and the Latin-1 capitals U+00C0..U+00DE except the multiplication sign.
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
      c = static_cast<char16_t>(c + 32);
  }
  return ToUtf8(text);
}

std::optional<size_t> FindTreeNode(const std::vector<std::string>& captions,
                                   std::optional<size_t> focused, std::string_view text,
                                   const TreeFindOptions& options, const LowerCaseFunction& lower) {
  if (captions.empty()) return std::nullopt;
  // The search text goes through the same lowering function as the captions, so both sides are
  // folded the same way.
  const std::string wanted = options.matchCase ? std::string(text) : lower(std::string(text));
  // The start is clamped to the caption count, so an out-of-range focus searching up begins at the
  // last node.
  size_t node = std::min(focused.value_or(0), captions.size());
  while (true) {
    if (options.down) {
      // The start node is stepped over before any test, so it is never matched itself. Reaching
      // either end stops the search without wrapping.
      if (node + 1 >= captions.size()) return std::nullopt;
      ++node;
    } else {
      if (node == 0) return std::nullopt;
      --node;
    }
    const std::string caption = options.matchCase ? captions[node] : lower(captions[node]);
    const bool match =
        options.wholeWord ? caption == wanted : caption.find(wanted) != std::string::npos;
    if (match) return node;
  }
}

std::string NotFoundMessage(std::string_view text, Language language) {
  // The IDS_102 text for the given language, from the main window's table, follows the search text
  // directly.
  return "\"" + std::string(text) + texts::kMainWindow.Text("IDS_102", language);
}

}  // namespace quilbo
