// The window search's rules: ASCII-only case folding, AND of both criteria,
// the handle cell, and one read of text and class per window.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "portable/window_search.h"

namespace quilbo {
namespace {

// Empty criteria find every window. The title is matched as a substring with only ASCII letters
// folded, so "ä" finds "ä" but not "Ä"; the class is a substring too ("edit" in "RichEdit20W"),
// and both criteria must match.
TEST(WindowSearch, Rules) {
  struct Case {
    const char* title;
    const char* className;
    const char* windowText;
    const char* windowClass;
    bool found;
  };
  const Case cases[] = {
      {"", "", "", "", true},
      {"", "", "anything", "Any", true},
      {"note", "", "Notepad - a.txt", "Notepad", true},
      {"note", "", "MY NOTES", "Edit", true},
      {"NoTe", "", "my notes", "Edit", true},
      {"note", "", "Editor", "Notepad", false},
      {"\xC3\xA4", "", "\xC3\x84", "X", false},    // ä does not find Ä
      {"\xC3\xA4", "", "K\xC3\xA4se", "X", true},  // ä finds ä
      {"", "edit", "x", "RichEdit20W", true},
      {"", "button", "x", "Static", false},
      {"pad", "note", "Notepad", "Notepad", true},
      {"pad", "edit", "Notepad", "Notepad", false},  // both must pass
      {"zzz", "note", "Notepad", "Notepad", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MatchesSearch({c.title, c.className}, c.windowText, c.windowClass), c.found)
        << c.title << " / " << c.className << " in " << c.windowText << " / " << c.windowClass;
  // Only a to z change; the bytes of "ä" and the characters "{}" stay as they are.
  EXPECT_EQ(AsciiUpperCase("abz\xC3\xA4{}"), "ABZ\xC3\xA4{}");
}

TEST(WindowSearch, HandleCell) {
  struct Case {
    uint32_t handle;
    const char* cell;
  };
  const Case cases[] = {
      {672, "$000002A0"}, {65644, "$0001006C"}, {0, "$00000000"}, {0xFFFFFFFF, "$FFFFFFFF"}};
  for (const Case& c : cases) {
    EXPECT_EQ(FormatSearchHandle(c.handle), c.cell);
    EXPECT_EQ(ParseSearchHandle(c.cell), c.handle);
  }
  // Plain decimal also parses; a lone "$", a non-hex digit or nine hex digits ("$100000000",
  // beyond 32 bits) give no handle.
  EXPECT_EQ(ParseSearchHandle("1234"), 1234u);
  EXPECT_EQ(ParseSearchHandle("$"), std::nullopt);
  EXPECT_EQ(ParseSearchHandle("$1G"), std::nullopt);
  EXPECT_EQ(ParseSearchHandle("$100000000"), std::nullopt);
}

TEST(WindowSearch, KeepsOrderAndReadsEachWindowOnce) {
  struct Window {
    std::string className, text;
  };
  const std::map<uint32_t, Window> desktop = {{10, {"Notepad", "Notepad - a.txt"}},
                                              {20, {"Edit", "MY NOTES"}},
                                              {30, {"Button", "OK"}},
                                              {40, {"Notepad", ""}}};
  std::map<uint32_t, int> textReads, classReads;
  // The callbacks count reads per handle, so the test can check that one search reads each
  // window's class and text exactly once.
  WindowSearchSource source{[&](uint32_t h) {
                              ++classReads[h];
                              return desktop.at(h).className;
                            },
                            [&](uint32_t h) {
                              ++textReads[h];
                              return desktop.at(h).text;
                            }};
  const std::vector<uint32_t> order = {30, 20, 10, 40};

  // Results keep the order of the given handle list (30, 20, 10, 40), not the map's order, so 20
  // comes before 10.
  std::vector<WindowSearchRow> rows = SearchWindows(order, {"note", ""}, source);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].handle, 20u);
  EXPECT_EQ(rows[0].className, "Edit");
  EXPECT_EQ(rows[1].handle, 10u);
  EXPECT_EQ(rows[1].text, "Notepad - a.txt");
  for (uint32_t h : order) {
    EXPECT_EQ(textReads[h], 1) << h;
    EXPECT_EQ(classReads[h], 1) << h;
  }

  EXPECT_EQ(SearchWindows(order, {"", ""}, source).size(), order.size());
  // Window 40 has empty text but is still found, since an empty title criterion matches any text.
  rows = SearchWindows(order, {"", "NOTEPAD"}, source);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].handle, 40u);
  EXPECT_TRUE(SearchWindows(order, {"nothing like it", ""}, source).empty());
}

}  // namespace
}  // namespace quilbo
