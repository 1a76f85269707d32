#pragma once
// Text forms of what the viewer and the main window show (list text, comma
// text, indented tree text, the window tree's text and HTML document) and
// the search rules of the main window's lists and tree. Texts are UTF-8;
// every line ends in CR LF. Files are written as UTF-8 without a BOM.
#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "portable/content_model.h"
#include "portable/language.h"
#include "portable/window_tree.h"

namespace quilbo {

// ---- Lists and trees of the viewer ----------------------------------------

// One line per row: the first column's text, then for each further column the
// separator and its text. No header line; an empty list gives "".
std::string ListViewToText(const ListContent& list, char separator);

// One line per row: the first column's text as it is, a comma, then the
// further columns comma-separated; a value holding a character up to the
// space, a comma or a double quote is quoted (inner quotes doubled), a single
// empty further value is written as "", a row without further columns ends
// in the comma.
std::string ListViewToCommaText(const ListContent& list);

// One line per node, each node before its children: two spaces per level,
// then the node's text. An empty tree gives "" (and callers write no file).
std::string ExportTreeViewText(const TreeContent& tree);

// Creates or replaces the file with the bytes unchanged (WriteFileReplacing:
// a failed write keeps the old file). The name is UTF-8; on Windows it is
// opened through its UTF-16 form, so any name works. False when the name is
// empty or not every byte was written.
bool SaveTextToFile(const std::string& utf8FileName, std::string_view bytes);

// The bytes of ListViewToText written by SaveTextToFile.
bool SaveListViewToFile(const std::string& utf8FileName, const ListContent& list, char separator);

// ---- The main window's tree as text and HTML ------------------------------

struct TreeTableNode {
  int Level = 0;                   // top-level nodes have level 0
  std::vector<std::string> Texts;  // one per column, in display order
};

// The tree as its view shows it. Without a header there is one column (the
// node caption) and MainColumn is 0.
struct TreeTable {
  std::vector<std::string> Captions;  // the visible columns' captions, display order
  size_t MainColumn = 0;              // the column that holds the tree lines
  bool ShowHeader = false;
  std::vector<TreeTableNode> Nodes;  // tree order, collapsed branches included
};

// The main window's tree: its captions in one column, or (inColumns) class
// name, text and handle in the display order given as column numbers
// (0 class name, 1 text, 2 handle); the class name column holds the tree lines.
TreeTable WindowTreeTable(const WindowTree& tree, bool inColumns,
                          const std::array<std::string, 3>& captions,
                          const std::array<int, 3>& displayOrder = {0, 1, 2});

// The tree's text: with a header, a line of captions (the main column's
// followed by as many extra separators as the deepest level), then per node
// the columns joined by the separator, the main column's text shifted right
// by its level and padded to the deepest level; a text holding the separator
// or a double quote is quoted. Without a header, per node as many separators
// as its level and its text. Line breaks inside a text become spaces.
std::string TreeTableToText(const TreeTable& table, char separator);

// The whole HTML document of the tree (doctype, head with UTF-8 charset and
// the title "Virtual Treeview", a style block and a table of class "default"
// with one row per node and one empty cell per level as wide as the indent).
// Texts are HTML-escaped.
std::string TreeTableToHtml(const TreeTable& table, int indentPixels);

// ---- Find ------------------------------------------------------------------

// The list search: the first row at or after `start` whose text contains
// `text` once both are upper-cased (the letters a to z only). None for an
// empty text or when no row matches.
std::optional<size_t> FindListRow(const std::vector<std::string>& rowTexts, std::string_view text,
                                  size_t start);

// The main window's find state: the row the next list search starts at and
// the previous search text.
struct ListFindState {
  size_t FFindIndex = 0;
  std::string FLastFindText;
};

// One Find on the list page: a text other than the last one restarts at row 0;
// a hit moves the start past the hit, a miss leaves it where it was.
std::optional<size_t> FindNextListRow(ListFindState& state,
                                      const std::vector<std::string>& rowTexts,
                                      std::string_view text);

// Lower-cases UTF-8 text. The Win32 side passes the locale's rules
// (CharLowerBuffW); LowerAsciiLatin1 lowers A-Z and the Latin-1 capitals.
using LowerCaseFunction = std::function<std::string(const std::string&)>;
std::string LowerAsciiLatin1(const std::string& utf8);

struct TreeFindOptions {
  bool down = true;
  bool matchCase = false;
  bool wholeWord = false;  // the caption must equal the text
};

// The tree search over node captions in tree order: moves from the focused
// node (the first node when none is focused) to the next or previous node,
// never testing the start node itself. None when it runs off either end.
std::optional<size_t> FindTreeNode(const std::vector<std::string>& captions,
                                   std::optional<size_t> focused, std::string_view text,
                                   const TreeFindOptions& options,
                                   const LowerCaseFunction& lower = LowerAsciiLatin1);

// The not-found message: a double quote, the text and IDS_102.
std::string NotFoundMessage(std::string_view text, Language language);

// Text for an HTML page: & < > " as entities, line breaks as spaces.
std::string HtmlEscaped(std::string_view text);

}  // namespace quilbo
