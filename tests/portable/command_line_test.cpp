// Command-line splitting, the "\SKIN n" option and the skin table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "portable/command_line.h"
#include "portable/skins.h"
#include "portable/tray_geometry.h"

namespace quilbo {
namespace {

using Args = std::vector<std::string>;

// Backslashes stay literal except before a quote. An even run before a quote becomes half as many
// backslashes and the quote toggles quoting. An odd run becomes half, rounded down, plus a literal
// quote. Tabs and the 0x01 byte separate arguments like spaces, and an open quote runs to the end
// of the line.
TEST(NextCmdLineArg, SplitsLikeTheStartUp) {
  struct Case {
    const char* commandLine;
    Args expected;
  };
  const Case cases[] = {
      {"", {}},
      {"   \t ", {}},
      {"prog", {"prog"}},
      {"prog a b", {"prog", "a", "b"}},
      {"prog\ta\x01"
       "b",
       {"prog", "a", "b"}},
      {"prog \"a b\"", {"prog", "a b"}},
      {"prog c\\\"d", {"prog", "c\"d"}},
      {"prog e\\\\\"f g\"", {"prog", "e\\f g"}},
      {"prog \\\\\\\"x", {"prog", "\\\"x"}},
      {"prog a\\b\\\\c", {"prog", "a\\b\\\\c"}},
      {"prog trailing\\", {"prog", "trailing\\"}},
      {"prog \"\"", {"prog", ""}},
      {"prog \"unclosed quote", {"prog", "unclosed quote"}},
      {"\"C:\\Program Files\\q.exe\" \\SKIN 2", {"C:\\Program Files\\q.exe", "\\SKIN", "2"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SplitCommandLine(c.commandLine), c.expected) << c.commandLine;

  // The position moves past each argument.
  size_t pos = 0;
  const std::string line = "one  two";
  EXPECT_EQ(NextCmdLineArg(line, pos), "one");
  EXPECT_EQ(NextCmdLineArg(line, pos), "two");
  EXPECT_EQ(NextCmdLineArg(line, pos), std::nullopt);
  // Once no argument is left, the position has been moved to the end of the line.
  EXPECT_EQ(pos, line.size());
}

// For \SKIN k with k from 1 to the given count (here 6), SkinFromCommandLine returns the
// zero-based index k − 1. The switch matches in any case but only with a backslash, and its value
// must be all digits. A later valid pair replaces an earlier one, while an invalid later pair
// leaves the earlier one standing.
TEST(SkinFromCommandLine, ValidPairsOnly) {
  struct Case {
    Args arguments;
    std::optional<int> expected;
  };
  const Case cases[] = {
      {{}, std::nullopt},
      {{"\\skin", "2"}, 1},
      {{"\\SKIN", "1"}, 0},
      {{"\\SKIN", "6"}, 5},
      {{"\\SKIN", "0"}, std::nullopt},
      {{"\\SKIN", "7"}, std::nullopt},
      {{"\\SKIN", "x"}, std::nullopt},
      {{"\\SKIN", "2x"}, std::nullopt},
      {{"\\SKIN", ""}, std::nullopt},
      {{"\\SKIN"}, std::nullopt},
      {{"/SKIN", "2"}, std::nullopt},
      {{"\\SKIN", "2", "\\SKIN", "4"}, 3},
      {{"\\SKIN", "3", "\\SKIN", "9"}, 2},
      {{"other", "\\Skin", "5"}, 4},
  };
  for (const Case& c : cases) EXPECT_EQ(SkinFromCommandLine(c.arguments, 6), c.expected);
}

TEST(Skins, StandardThenSixNamedSchemesLightAndDark) {
  // The first of the seven skins is the standard look; ListedSkinCount counts only the six after
  // it.
  auto skins = BuiltInSkins();
  ASSERT_EQ(skins.size(), 7u);
  EXPECT_EQ(ListedSkinCount(), 6);
  EXPECT_EQ(SkinMenuCaption(skins[0].description), "Standard");
  bool light = false, dark = false;
  std::set<std::string> names;
  for (const Skin& skin : skins) {
    (skin.dark ? dark : light) = true;
    names.insert(SkinMenuCaption(skin.description));
    // Text must stand out from what it is drawn on.
    auto brightness = [](SkinColor c) {
      return ((c >> 16) & 0xFF) * 299 + ((c >> 8) & 0xFF) * 587 + (c & 0xFF) * 114;
    };
    for (auto [back, fore] : {std::pair{skin.colors.window, skin.colors.text},
                              {skin.colors.face, skin.colors.faceText},
                              {skin.colors.field, skin.colors.fieldText},
                              {skin.colors.selection, skin.colors.selectionText}})
      EXPECT_GT(std::abs(static_cast<int>(brightness(back)) - static_cast<int>(brightness(fore))),
                100000)
          << skin.description;
    EXPECT_EQ(skin.dark, brightness(skin.colors.window) < 128000) << skin.description;
  }
  EXPECT_TRUE(light);
  EXPECT_TRUE(dark);
  EXPECT_EQ(names.size(), skins.size());
  // SkinMenuCaption drops the trailing word skin from a description.
  EXPECT_EQ(SkinMenuCaption("Ocean skin"), "Ocean");
}

// `\SKIN k` picks the k-th skin after "Standard": 1 the first of the list,
// 6 the last, never the standard look.
TEST(Skins, TheCommandLineCountsTheSkinsAfterStandard) {
  struct Case {
    Args arguments;
    std::optional<int> expected;
  };
  const Case cases[] = {
      {{"\\SKIN", "1"}, 1},           {{"\\skin", "2"}, 2},
      {{"\\SKIN", "6"}, 6},           {{"\\SKIN", "7"}, std::nullopt},
      {{"\\SKIN", "0"}, std::nullopt}, {{"\\SKIN", "x"}, std::nullopt},
      {{"\\SKIN", "2", "\\SKIN", "6"}, 6},
  };
  // CommandLineSkin returns k itself, an index into BuiltInSkins where 0 is the standard look, and
  // a later valid pair wins: 2 and then 6 gives 6.
  for (const Case& c : cases) EXPECT_EQ(CommandLineSkin(c.arguments), c.expected);
  EXPECT_EQ(SkinMenuCaption(BuiltInSkins()[*CommandLineSkin({"\\SKIN", "1"})].description),
            "Ocean");
}

TEST(Skins, NamesAndTheStartRule) {
  // Names match after trimming spaces and in any case, and SkinSettingName round-trips through
  // FindSkinByName for each listed skin.
  EXPECT_EQ(FindSkinByName("ocean"), 1);
  EXPECT_EQ(FindSkinByName("  MIDNIGHT "), 5);
  EXPECT_EQ(FindSkinByName("Standard"), 0);
  EXPECT_EQ(FindSkinByName("Nope"), std::nullopt);
  EXPECT_EQ(FindSkinByName(""), std::nullopt);
  for (int i = 1; i <= ListedSkinCount(); ++i) EXPECT_EQ(FindSkinByName(SkinSettingName(i)), i);
  EXPECT_EQ(SkinSettingName(0), "");

  struct Case {
    std::optional<int> commandLine;
    bool settingsKept;
    const char* settingsSkin;
    int expected;
  };
  // A kept setting that names a known skin beats the command line. An unknown name falls back to
  // the command line, with 0 when there is none, and a setting that was not kept is ignored.
  const Case cases[] = {
      {std::nullopt, false, "", 0},
      {3, false, "", 3},
      {3, true, "", 3},
      {3, true, "ocean", 1},
      {3, true, "unknown", 3},
      {std::nullopt, true, "Sand", 2},
      {std::nullopt, true, "x", 0},
      {std::nullopt, false, "Sand", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StartSkin(c.commandLine, c.settingsKept, c.settingsSkin), c.expected)
        << c.settingsSkin;
}

TEST(TrayRectFromTaskbar, CornerBesideTheTaskbar) {
  const int w = 1280, h = 1024;
  struct Case {
    const char* where;
    Rect taskbar;
    std::optional<Rect> expected;
  };
  // The result is a 32-by-32 square in the screen corner beside the taskbar. A bottom or right bar
  // gives the bottom-right corner, a top bar the top-right and a left bar the bottom-left. A
  // taskbar that fills the screen gives nothing.
  const Case cases[] = {
      {"bottom", {0, 984, 1280, 1024}, Rect{1248, 992, 1280, 1024}},
      {"right", {1200, 0, 1280, 1024}, Rect{1248, 992, 1280, 1024}},
      {"top", {0, 0, 1280, 40}, Rect{1248, 0, 1280, 32}},
      {"left", {0, 0, 60, 1024}, Rect{0, 992, 32, 1024}},
      {"whole screen", {0, 0, 1280, 1024}, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TrayRectFromTaskbar(c.taskbar, w, h), c.expected) << c.where;
}

}  // namespace
}  // namespace quilbo
