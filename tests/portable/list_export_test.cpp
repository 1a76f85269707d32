// The export texts byte by byte, the tree's HTML through a real HTML parser,
// and the list and tree search rules.
#include "portable/list_export.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace quilbo {
namespace {

// Empty captions for the given number of columns, with the rows moved in.
ListContent List(size_t columns, std::vector<std::vector<std::string>> rows) {
  ListContent list;
  list.Columns.resize(columns);
  list.Rows = std::move(rows);
  return list;
}

// ---- Lists -----------------------------------------------------------------

TEST(ListViewToText, RowsJoinedBySeparatorWithoutHeader) {
  // Cells are joined by the separator and each row ends in CR LF; captions are never written, and
  // a list without rows gives an empty text.
  ListContent list = List(3, {{"a", "b c", "1"}, {"", "x", ""}});
  list.Columns[0].Caption = "never written";
  EXPECT_EQ(ListViewToText(list, '\t'), "a\tb c\t1\r\n\tx\t\r\n");
  EXPECT_EQ(ListViewToText(list, ';'), "a;b c;1\r\n;x;\r\n");
  EXPECT_EQ(ListViewToText(List(3, {}), '\t'), "");
  // A list read without columns has one text per row.
  EXPECT_EQ(ListViewToText(List(0, {{"one"}, {"two"}}), '\t'), "one\r\ntwo\r\n");
}

// The first cell is written as is. Further cells are quoted when they hold a space, comma, quote
// or tab, or are empty, and inner quotes are doubled. A one-column row still ends in a comma.
TEST(ListViewToCommaText, FirstColumnAsIsTheRestCommaSeparated) {
  struct Case {
    std::vector<std::string> row;
    const char* line;
  } cases[] = {
      {{"Name", "a b"}, "Name,\"a b\""},
      {{"x, y z", "plain"}, "x, y z,plain"},  // the first column is never quoted
      {{"k", ""}, "k,\"\""},                  // one empty further value
      {{"k", "a,b"}, "k,\"a,b\""},
      {{"k", "say \"hi\""}, "k,\"say \"\"hi\"\"\""},
      {{"k", "tab\there"}, "k,\"tab\there\""},
      {{"k", "\xC3\xA9t\xC3\xA9"}, "k,\xC3\xA9t\xC3\xA9"},  // non-ASCII is no reason to quote
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(ListViewToCommaText(List(c.row.size(), {c.row})), std::string(c.line) + "\r\n");
  }
  // Several further values: empty ones stay empty; no further columns ends in the comma.
  EXPECT_EQ(ListViewToCommaText(List(4, {{"a", "", "b c", ""}})), "a,,\"b c\",\r\n");
  EXPECT_EQ(ListViewToCommaText(List(1, {{"only"}, {"two"}})), "only,\r\ntwo,\r\n");
  EXPECT_EQ(ListViewToCommaText(List(2, {})), "");
}

// Depth first, each node before its children, indented two spaces per level.
TEST(ExportTreeViewText, TwoSpacesPerLevelEachNodeBeforeItsChildren) {
  TreeContent tree;
  tree.Roots = {{"root", {{"child", {{"grandchild", {}}}}, {"second", {}}}}, {"other root", {}}};
  EXPECT_EQ(ExportTreeViewText(tree),
            "root\r\n  child\r\n    grandchild\r\n  second\r\nother root\r\n");
  EXPECT_EQ(ExportTreeViewText(TreeContent{}), "");
}

// Each test gets its own folder under the temp directory, named from the run's random seed and the
// test name, and removes it in TearDown.
class TempFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ =
        std::filesystem::temp_directory_path() /
        ("quilbo_export_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  static std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // The name's bytes are read as UTF-8 through char8_t and joined to the folder, and the full path
  // returns as UTF-8 bytes in a std::string.
  std::string Utf8Path(const char* name) const {
    std::u8string path =
        (folder_ / std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(name))))
            .u8string();
    return std::string(path.begin(), path.end());
  }

  std::filesystem::path folder_;
};

using SaveListViewToFile = TempFolder;

TEST_F(SaveListViewToFile, WritesTheTextBytesAndOverwrites) {
  const std::string path = Utf8Path("Liste \xC3\xA4\xE2\x82\xAC.txt");  // "Liste ä€.txt"
  const ListContent list = List(2, {{"\xC3\xBC", "b"}, {"c", "d"}});
  // Writing a longer text first shows the second save truncates: none of the old bytes may remain.
  ASSERT_TRUE(quilbo::SaveListViewToFile(path, List(1, {{"longer old content"}}), '\t'));
  ASSERT_TRUE(quilbo::SaveListViewToFile(path, list, '\t'));
  const std::filesystem::path native(std::u8string(path.begin(), path.end()));
  EXPECT_EQ(ReadBytes(native), "\xC3\xBC\tb\r\nc\td\r\n");  // UTF-8, no BOM

  // An empty list writes an empty file.
  ASSERT_TRUE(quilbo::SaveListViewToFile(path, List(2, {}), '\t'));
  EXPECT_TRUE(std::filesystem::exists(native));
  EXPECT_EQ(std::filesystem::file_size(native), 0u);
}

TEST_F(SaveListViewToFile, FailsWithoutNameOrFolder) {
  // An empty name and a path into a missing folder must both report failure.
  EXPECT_FALSE(quilbo::SaveListViewToFile("", List(1, {{"a"}}), '\t'));
  EXPECT_FALSE(quilbo::SaveListViewToFile(Utf8Path("missing/x.txt"), List(1, {{"a"}}), '\t'));
}

// ---- The window tree's text ------------------------------------------------

TreeTable ColumnsTable() {
  // Four nodes at levels 0, 1, 2 and 1; the second text of each node is the main column.
  TreeTable table;
  table.ShowHeader = true;
  table.Captions = {"Text / Titel", "Klassenname", "Handle"};
  table.MainColumn = 1;  // the class name column was dragged to the middle
  table.Nodes = {{0, {"Title", "Main", "10"}},
                 {1, {"two\r\nlines", "Edit", "20"}},
                 {2, {"say \"hi\"", "Tab\tClass", "30"}},
                 {1, {"", "Button", "40"}}};
  return table;
}

TEST(TreeTableToText, HeaderMainColumnPaddedToTheDeepestLevel) {
  // The main column spans the deepest level plus one cells, three here: a level-1 node gets one
  // empty cell before its text and one after. Other texts have CR LF replaced by two spaces and
  // are quoted when they hold a quote or the separator.
  EXPECT_EQ(TreeTableToText(ColumnsTable(), '\t'),
            "Text / Titel\tKlassenname\t\t\tHandle\r\n"
            "Title\tMain\t\t\t10\r\n"
            "two  lines\t\tEdit\t\t20\r\n"
            "\"say \"\"hi\"\"\"\t\t\t\"Tab\tClass\"\t30\r\n"
            "\t\tButton\t\t40\r\n");
  // A space separator quotes node texts with spaces; header captions stay as they are.
  TreeTable table = ColumnsTable();
  // With a space separator a node text holding a space is quoted, but the header's "Text / Titel"
  // stays bare.
  table.Nodes.resize(1);
  table.Nodes[0].Texts[0] = "a b";
  EXPECT_EQ(TreeTableToText(table, ' '), "Text / Titel Klassenname Handle\r\n\"a b\" Main 10\r\n");
}

TEST(TreeTableToText, WithoutHeaderOneCaptionPerLineIndentedBySeparators) {
  TreeTable table;
  table.Captions = {"ignored"};
  // Without a header only each node's first text is written, indented by one separator per level
  // and never quoted; the captions are not written.
  table.Nodes = {{0, {"Main \"Title\" | 10"}}, {1, {"Edit | 20"}}, {2, {"Tab\tClass | 30"}}};
  EXPECT_EQ(TreeTableToText(table, ' '),
            "Main \"Title\" | 10\r\n Edit | 20\r\n  Tab\tClass | 30\r\n");
  EXPECT_EQ(TreeTableToText(TreeTable{}, '\t'), "");
}

TEST(WindowTreeTable, CaptionsOrColumnsInDisplayOrder) {
  WindowTree tree;
  const int main = tree.AddChild(kNoNode, {"Title", "Main \"Title\" | 10", 10, "Main", 9});
  tree.AddChild(main, {"", "Edit | 20", 20, "Edit", 7});

  // Without columns, each node is its caption alone.
  TreeTable single = WindowTreeTable(tree, false, {"K", "T", "H"});
  EXPECT_FALSE(single.ShowHeader);
  EXPECT_EQ(TreeTableToText(single, ' '), "Main \"Title\" | 10\r\n Edit | 20\r\n");

  // The order lists the source columns in display order, so the captions read H, K, T and the main
  // column, which holds the class name, lands at index 1.
  TreeTable dragged = WindowTreeTable(tree, true, {"K", "T", "H"}, {2, 0, 1});
  EXPECT_EQ(dragged.MainColumn, 1u);
  EXPECT_EQ(TreeTableToText(dragged, '\t'), "H\tK\t\tT\r\n10\tMain\t\tTitle\r\n20\t\tEdit\t\r\n");
}

// ---- The window tree's HTML ------------------------------------------------

TEST(TreeTableToHtml, DocumentFrameAndOneRowPerNode) {
  // The deepest level is 1, so the main column's header and its level-0 cell span 2. The level-1
  // row instead opens with an indent cell whose pixel width is the second argument. Text is
  // escaped as &lt;, &amp; and &quot;, and UTF-8 bytes pass through.
  TreeTable table;
  table.ShowHeader = true;
  table.Captions = {"Class", "Text"};
  table.Nodes = {{0, {"Main", "a<b & \"c\""}}, {1, {"Edit", "\xC3\xA9"}}};
  const std::string html = TreeTableToHtml(table, 19);

  const std::string head =
      "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\">\r\n"
      "<html>\r\n"
      "<head>\r\n"
      "  <meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n"
      "  <title>Virtual Treeview</title>\r\n"
      "</head>\r\n"
      "<body>\r\n"
      "<style type=\"text/css\">\r\n";
  ASSERT_EQ(html.substr(0, head.size()), head);
  const std::string rows =
      "<table class=\"default\" cellspacing=\"0\" cellpadding=\"0\">\r\n"
      "<tr class=\"header\"><th class=\"header\" colspan=\"2\">Class</th>"
      "<th class=\"header\">Text</th></tr>\r\n"
      "<tr><td class=\"normal\" colspan=\"2\">Main</td>"
      "<td class=\"normal\">a&lt;b &amp; &quot;c&quot;</td></tr>\r\n"
      "<tr><td class=\"indent\" style=\"width: 19px\"></td><td class=\"normal\">Edit</td>"
      "<td class=\"normal\">\xC3\xA9</td></tr>\r\n"
      "</table>\r\n"
      "</body>\r\n"
      "</html>\r\n";
  // Only the head and the table are compared exactly; the style sheet between them only has to
  // close right before the table.
  ASSERT_GE(html.size(), rows.size());
  EXPECT_EQ(html.substr(html.size() - rows.size()), rows);
  EXPECT_NE(html.find("</style>\r\n<table"), std::string::npos);
}

// Runs xmllint (package libxml2-utils) on the file; its output with errors.
std::string Xmllint(const std::string& arguments, const std::filesystem::path& file) {
  // The path is put inside single quotes, and stderr is merged so parse errors appear in the
  // output.
  const std::string command = "xmllint --html " + arguments + " '" + file.string() + "' 2>&1";
  std::string output;
  // If popen fails the output stays empty; a non-zero exit without output becomes a message, so an
  // empty result means a clean run.
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    const int status = ::pclose(pipe);
    if (status != 0 && output.empty()) output = "xmllint failed, status " + std::to_string(status);
  }
  return output;
}

using TreeHtmlParsed = TempFolder;

TEST_F(TreeHtmlParsed, AParserReadsTheTreeBackWithoutErrors) {
  // The test stops here if xmllint cannot be run.
  ASSERT_EQ(std::system("xmllint --version >/dev/null 2>&1"), 0)
      << "xmllint is missing (libxml2-utils)";
  WindowTree tree;
  // A window title that would break an unescaped document.
  const std::string title = "</td></tr><script>&amp; \xC3\x9C\xE2\x82\xAC";
  const int main = tree.AddChild(kNoNode, {title, NodeCaption("Main", title, 10), 10, "Main", 9});
  const int edit = tree.AddChild(main, {"", "Edit | 20", 20, "Edit", 7});
  tree.AddChild(edit, {"x", "Button \"x\" | 30", 30, "Button", 1});
  tree.AddChild(kNoNode, {"", "Other | 40", 40, "Other", 9});

  for (bool columns : {false, true}) {
    SCOPED_TRACE(columns ? "columns" : "captions");
    const auto file = folder_ / "tree.htm";
    const TreeTable table =
        WindowTreeTable(tree, columns, {"Klassenname", "Text / Titel", "Handle"});
    ASSERT_TRUE(SaveTextToFile(file.string(), TreeTableToHtml(table, 19)));
    auto xpath = [&file](const std::string& expression) {
      std::string value = Xmllint("--xpath \"" + expression + "\"", file);
      if (value.ends_with('\n')) value.pop_back();
      return value;
    };

    EXPECT_EQ(Xmllint("--noout", file), "");
    // In columns mode the header adds one row before the node rows.
    const int header = columns ? 1 : 0;
    EXPECT_EQ(xpath("count(//table[@class='default']/tr)"), std::to_string(4 + header));
    EXPECT_EQ(xpath("count(//tr[@class='header']/th)"), columns ? "3" : "0");
    // One indent cell per level; every row spans as many cells as the deepest
    // level needs, so the columns line up in a browser.
    const int levels[] = {0, 1, 2, 0};
    for (int node = 0; node < 4; ++node) {
      const std::string row = "//table/tr[" + std::to_string(node + 1 + header) + "]";
      EXPECT_EQ(xpath("count(" + row + "/td[@class='indent'])"), std::to_string(levels[node]));
      // Every row spans the same width: three columns plus two indent levels make 5, and one
      // caption plus two levels make 3.
      EXPECT_EQ(xpath("sum(" + row + "/td/@colspan) + count(" + row + "/td[not(@colspan)])"),
                columns ? "5" : "3");
    }
    // The first node's text must come back exactly as stored: the second cell in columns mode, the
    // only text cell otherwise.
    EXPECT_EQ(xpath("string(//table/tr[" + std::to_string(1 + header) + "]/td[" +
                    (columns ? "2" : "1") + "])"),
              columns ? title : NodeCaption("Main", title, 10));
    // No script element may appear, so the title's tag did not survive as markup.
    EXPECT_EQ(xpath("count(//script)"), "0");
  }
}

// ---- Find ------------------------------------------------------------------

TEST(FindListRow, UpperCasesAToZOnlyAndStartsAtTheGivenRow) {
  // The search is a substring test from the start row onward, folding only a to z. An empty text,
  // or a start at the end of the rows, finds nothing. From row 2, "\xC3\xA4bc" is no hit because ä
  // is not a.
  const std::vector<std::string> rows = {"first", "XABCY",
                                         "\xC3\xA4"
                                         "bc",
                                         "abc",
                                         "\xC3\x84"
                                         "BC"};
  struct Case {
    const char* text;
    size_t start;
    std::optional<size_t> row;
  } cases[] = {
      {"abc", 0, 1},
      {"abc", 2, 3},  // "\xC3\xA4bc" is no hit: only a to z fold
      {"abc", 4, std::nullopt},
      {"ABC", 5, std::nullopt},
      {"zzz", 0, std::nullopt},
      {"", 0, std::nullopt},
      // ä and Ä are no letters a to z: their case is not folded.
      {"\xC3\xA4"
       "BC",
       0, 2},
      {"\xC3\xA4"
       "BC",
       3, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " from " + std::to_string(c.start));
    EXPECT_EQ(FindListRow(rows, c.text, c.start), c.row);
  }
}

// The state keeps the last text and a start index: a hit moves the start past it, a miss keeps it
// (3 here), and a different text restarts at row 0, so "abc" after "other" finds row 0 again.
TEST(FindNextListRow, ContinuesAfterAHitAndRestartsOnANewText) {
  const std::vector<std::string> rows = {"xabcy", "other", "ABC", "last"};
  ListFindState state;
  EXPECT_EQ(FindNextListRow(state, rows, "abc"), 0u);
  EXPECT_EQ(FindNextListRow(state, rows, "abc"), 2u);
  EXPECT_EQ(FindNextListRow(state, rows, "abc"), std::nullopt);
  EXPECT_EQ(state.FFindIndex, 3u);  // a miss leaves the start where it was
  EXPECT_EQ(FindNextListRow(state, rows, "abc"), std::nullopt);
  EXPECT_EQ(FindNextListRow(state, rows, "other"), 1u);
  EXPECT_EQ(FindNextListRow(state, rows, "abc"), 0u);
  EXPECT_EQ(state.FLastFindText, "abc");
}

// The options are given positionally. {} searches down and ignores case; {false, false, false}
// searches up; {true, true, false} matches case; {true, false, true} needs the whole caption. With
// no focus the first node is the start, so it is never tested.
TEST(FindTreeNode, DirectionCaseWholeWordAndTheStartNode) {
  const std::vector<std::string> captions = {"Main \"Title\" | 1", "Edit | 2", "Button \"OK\" | 3",
                                             "edit | 4", "\xC3\x84nderung | 5"};
  struct Case {
    std::optional<size_t> focused;
    const char* text;
    TreeFindOptions options;
    std::optional<size_t> found;
  } cases[] = {
      {std::nullopt, "edit", {}, 1},
      {1, "edit", {}, 3},                                // the focused node is never tested
      {3, "edit", {}, std::nullopt},                     // runs off the end, no wrap
      {3, "edit", {false, false, false}, 1},             // upwards
      {0, "main", {false, false, false}, std::nullopt},  // up from the first node
      {std::nullopt, "main", {}, std::nullopt},          // the first node is the start
      {0, "Edit", {true, true, false}, 1},
      {1, "Edit", {true, true, false}, std::nullopt},
      {0, "edit | 4", {true, false, true}, 3},  // whole: the caption equals the text
      {0, "edit", {true, false, true}, std::nullopt},
      {0, "\xC3\xA4nderung", {}, 4},  // Latin-1 capitals are lowered
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " from " +
                 (c.focused ? std::to_string(*c.focused) : "none"));
    EXPECT_EQ(FindTreeNode(captions, c.focused, c.text, c.options), c.found);
  }
  // No captions mean no hit.
  EXPECT_EQ(FindTreeNode({}, std::nullopt, "x", {}), std::nullopt);

  // The Win32 side passes the locale's lowering; it is what is used.
  int calls = 0;
  // The given function maps every string to "same", so the first node tested, 3 after focused 2,
  // matches after exactly two calls.
  auto everythingMatches = [&calls](const std::string&) {
    ++calls;
    return std::string("same");
  };
  EXPECT_EQ(FindTreeNode(captions, 2, "zzz", {}, everythingMatches), 3u);
  EXPECT_EQ(calls, 2);
}

TEST(LowerAsciiLatin1, LowersAToZAndLatin1Capitals) {
  // Only A to Z and Latin-1 capitals such as Ä, Ö and Ü are lowered; ×, ß and € stay as they are.
  EXPECT_EQ(LowerAsciiLatin1("ABC xyz \xC3\x84\xC3\x96\xC3\x9C \xC3\x97 \xC3\x9F \xE2\x82\xAC"),
            "abc xyz \xC3\xA4\xC3\xB6\xC3\xBC \xC3\x97 \xC3\x9F \xE2\x82\xAC");
}

TEST(NotFoundMessage, QuotedTextAndTheLanguagesText) {
  EXPECT_EQ(NotFoundMessage("abc", Language::German), "\"abc\" wurde nicht gefunden.");
  EXPECT_EQ(NotFoundMessage("abc", Language::English), "\"abc\" not found");
}

}  // namespace
}  // namespace quilbo
