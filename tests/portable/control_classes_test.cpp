/*
 * Checks how a window class name picks the reader for a control, how text is split into lines, and
 * how line feeds in document source are rewritten so that a tab after a line feed becomes an empty
 * line once the text is split.
 */
#include "portable/control_classes.h"

#include <gtest/gtest.h>

namespace quilbo {
namespace {

TEST(RecognizeControlClass, ClassNamesInTheirOrder) {
  // Rows are tried in order, and names match in any case. List-view and list-box names also match
  // inside longer names, tree-view names match only whole, and any name left unmatched, the empty
  // one included, falls back to Text.
  const std::pair<const char*, ControlReader> cases[] = {
      {"SysListView32", ControlReader::ListView},
      {"syslistview32", ControlReader::ListView},
      {"TListView", ControlReader::ListView},
      {"TMyListViewEx", ControlReader::ListView},
      {"SysTabControl32", ControlReader::TabControl},
      {"SysTreeView32", ControlReader::TreeView},
      {"TTreeView", ControlReader::TreeView},
      {"TreeView20WndClass", ControlReader::TreeView},
      {"MyTreeView", ControlReader::Text},  // tree classes match whole names only
      {"msctls_statusbar32", ControlReader::StatusBar},
      {"TStatusBar", ControlReader::StatusBar},
      {"ListBox", ControlReader::ListBox},
      {"TListBox", ControlReader::ListBox},
      {"MyListBoxClass", ControlReader::ListBox},
      {"TDisassemblerView", ControlReader::ListBox},
      {"ComboBox", ControlReader::ComboBox},
      {"ComboBoxEx32", ControlReader::ComboBoxEx},
      {"Internet Explorer_Server", ControlReader::Browser},
      {"OpusApp", ControlReader::RichText},
      {"_WwG", ControlReader::RichText},
      {"Edit", ControlReader::Text},
      {"ListViewAndListBox", ControlReader::ListView},  // the list view row comes first
      {"", ControlReader::Text},
  };
  for (const auto& [name, reader] : cases) {
    EXPECT_EQ(RecognizeControlClass(name), reader) << name;
  }
}

TEST(SplitTextLines, BreaksOfEveryKind) {
  using Lines = std::vector<std::string>;
  EXPECT_EQ(SplitTextLines(""), Lines{});
  EXPECT_EQ(SplitTextLines("one"), Lines{"one"});
  EXPECT_EQ(SplitTextLines("one\r\ntwo\nthree\rfour"), (Lines{"one", "two", "three", "four"}));
  EXPECT_EQ(SplitTextLines("end\r\n"), Lines{"end"});
  // A CR followed by CRLF is two breaks, which leaves one empty line between them; a break at the
  // very end adds no line.
  EXPECT_EQ(SplitTextLines("a\r\r\nb"), (Lines{"a", "", "b"}));
  EXPECT_EQ(SplitTextLines("\n"), Lines{""});
}

TEST(DocumentSourceLineBreaks, TabAfterALineFeedGivesAnEmptyLine) {
  EXPECT_EQ(DocumentSourceLineBreaks("<p>\n\tx</p>"), "<p>\r\r\nx</p>");
  // A bare LF becomes CRLF, and an LF followed by a tab becomes CR CR LF with the tab dropped. A
  // CR already standing before an LF is kept, so CRLF also ends up as CR CR LF.
  EXPECT_EQ(DocumentSourceLineBreaks("a\nb\r\n"), "a\r\nb\r\r\n");
  EXPECT_EQ(DocumentSourceLineBreaks("no breaks\t"), "no breaks\t");
  // SplitTextLines reads CR CR LF as a CR break followed by a CRLF break, which gives the empty
  // line.
  EXPECT_EQ(SplitTextLines(DocumentSourceLineBreaks("one\n\ttwo")),
            (std::vector<std::string>{"one", "", "two"}));
}

}  // namespace
}  // namespace quilbo
