// The settings file as data: the INI format and its bounds, every key of the
// options and the placement, the location rules.
#include <gtest/gtest.h>

#include <string>

#include "portable/ini_file.h"
#include "portable/settings_model.h"

namespace quilbo {
namespace {

TEST(IniStrIsTrue, OnlyOneAfterTrimmingIsTrue) {
  struct Case {
    const char* value;
    bool expected;
  };
  const Case cases[] = {{"1", true},  {"  1 ", true}, {"\t1\t", true}, {"0", false},
                        {"", false},  {"yes", false}, {"true", false}, {"True", false},
                        {"2", false}, {"11", false},  {"1 1", false},  {"-1", false}};
  for (const Case& c : cases) EXPECT_EQ(IniStrIsTrue(c.value), c.expected) << '"' << c.value << '"';
  EXPECT_EQ(BoolToIniStr(true), "1");
  EXPECT_EQ(BoolToIniStr(false), "0");
}

TEST(IniFile, ReadsSectionsKeysAndTrimsValues) {
  IniFile ini = IniFile::Parse(
      "\xEF\xBB\xBF; comment\r\n"
      "orphan=before any section\r\n"
      "[Settings]\r\n"
      "  Skin =  Ocean  \r\n"
      "language=English\n"
      "no equals sign here\n"
      "=empty key\n"
      "Skin=second of two is ignored\n"
      "[settings]\n"
      "MiniInfo=1\n"
      "[broken\n"
      "Lost=1\n");
  EXPECT_EQ(ini.Read("Settings", "Skin", "x"), "Ocean");
  EXPECT_EQ(ini.Read("SETTINGS", "LANGUAGE", "x"), "English");
  EXPECT_EQ(ini.Read("Settings", "MiniInfo", "x"), "1");
  EXPECT_EQ(ini.Read("Settings", "orphan", "default"), "default");
  EXPECT_EQ(ini.Read("Settings", "Lost", "default"), "default");
  EXPECT_FALSE(ini.Value("Settings", "").has_value());
}

TEST(IniFile, DamagedInputIsBounded) {
  // A megabyte line is skipped whole; the keys around it survive.
  std::string text =
      "[Settings]\r\nLanguage=English\r\nSkin=" + std::string(1 << 20, 'x') + "\r\nMiniInfo=1\r\n";
  IniFile ini = IniFile::Parse(text);
  EXPECT_EQ(ini.Read("Settings", "Language", ""), "English");
  EXPECT_FALSE(ini.Value("Settings", "Skin").has_value());
  // Nothing past the read limit is looked at.
  EXPECT_FALSE(ini.Value("Settings", "MiniInfo").has_value());

  // Binary garbage with NULs gives no keys and no crash.
  std::string garbage;
  for (int i = 0; i < 5000; ++i) garbage += static_cast<char>((i * 7919) % 256);
  IniFile junk = IniFile::Parse(garbage);
  EXPECT_EQ(ReadSettings(junk), Settings{});

  // A control character before "[", ";" or "#" hides a header or a comment:
  // such a line is no key, so what is written reads back the same.
  IniFile hidden = IniFile::Parse("[S]\r\n\x19[T] :=v\r\n\x01;c=v\r\n\x02#d=v\r\nK=v\r\n");
  EXPECT_FALSE(hidden.HasSection("T"));
  EXPECT_EQ(hidden.Serialize(), "[S]\r\nK=v\r\n");
  EXPECT_EQ(IniFile::Parse(hidden.Serialize()).Serialize(), hidden.Serialize());
}

TEST(IniFile, WritingKeepsOtherSectionsAndCannotInjectKeys) {
  IniFile ini = IniFile::Parse("[Other]\r\nKeep=me\r\n[Settings]\r\nSkin=a\r\n");
  ini.Write("Settings", "Skin", "b\r\nMiniInfo=1");
  ini.Write("New", "Key", "v");
  IniFile back = IniFile::Parse(ini.Serialize());
  EXPECT_EQ(back.Read("Other", "Keep", ""), "me");
  EXPECT_EQ(back.Read("Settings", "Skin", ""), "b  MiniInfo=1");
  EXPECT_FALSE(back.Value("Settings", "MiniInfo").has_value());
  // A lone CR inside a line reads as the blank a write would make of it.
  EXPECT_EQ(IniFile::Parse("[S]\nK=a\rb\n").Read("S", "K", ""), "a b");
  EXPECT_EQ(back.Read("New", "Key", ""), "v");
  back.EraseSection("settings");
  EXPECT_FALSE(back.HasSection("Settings"));
  EXPECT_TRUE(back.HasSection("Other"));
}

TEST(Settings, EveryKeySurvivesARoundTrip) {
  // Each option on its own, so a key written under a wrong name or read into
  // a wrong field fails here.
  using Field = bool Settings::*;
  const Field fields[] = {
      &Settings::mouseCoords, &Settings::statusBar,     &Settings::iconBar,
      &Settings::objectInfos, &Settings::treeInColumns, &Settings::smallToolbarIcons,
      &Settings::miniInfo,    &Settings::stdMenuBar,    &Settings::listsMenuBar,
      &Settings::liveDesktop};
  for (Field field : fields) {
    for (bool value : {true, false}) {
      Settings s;
      s.*field = value;
      IniFile ini;
      WriteSettings(s, ini);
      EXPECT_EQ(ReadSettings(IniFile::Parse(ini.Serialize())), s);
    }
  }
  Settings s;
  s.language = Language::English;
  s.skin = "Midnight";
  IniFile ini;
  WriteSettings(s, ini);
  const std::string text = ini.Serialize();
  EXPECT_EQ(
      text,
      "[Settings]\r\nSkin=Midnight\r\nMouseCoords=0\r\nStatusBar=0\r\nIconBar=0\r\nStdMenuBar=1\r\n"
      "ListsMenuBar=0\r\nObjectInfos=0\r\nTreeInColumns=0\r\nSmallToolbarIcons=0\r\nMiniInfo=0\r\n"
      "LiveDesktop=0\r\nLanguage=English\r\n");
  EXPECT_EQ(ReadSettings(IniFile::Parse(text)), s);
}

TEST(Settings, MissingAndUnusableValuesTakeDefaults) {
  // Only Language=English: English, no mouse coordinates or status bar, the
  // standard tool bar shown, the standard look.
  Settings onlyLanguage = ReadSettings(IniFile::Parse("[Settings]\nLanguage=English\n"));
  Settings expected;
  expected.language = Language::English;
  EXPECT_EQ(onlyLanguage, expected);
  EXPECT_TRUE(onlyLanguage.stdMenuBar);

  Settings odd =
      ReadSettings(IniFile::Parse("[Settings]\nLanguage=Klingon\nStdMenuBar=yes\nStatusBar= 1 \n"));
  EXPECT_EQ(odd.language, Language::German);
  EXPECT_FALSE(odd.stdMenuBar);
  EXPECT_TRUE(odd.statusBar);

  // No section at all: the defaults of a file without the keys.
  EXPECT_EQ(ReadSettings(IniFile::Parse("[frmQuilbo]\nShowCmd=1\n")), Settings{});
  // No file: mouse coordinates and status bar on.
  EXPECT_TRUE(StartWithoutSettingsFile().mouseCoords);
  EXPECT_TRUE(StartWithoutSettingsFile().statusBar);
}

TEST(Placement, RoundTripAndDamagedValues) {
  WindowPlacementRecord p;
  p.showCmd = 3;
  p.flags = 2;
  p.pixelsPerInch = 120;
  p.minX = -32000;
  p.minY = -32000;
  p.maxX = -8;
  p.maxY = -8;
  p.normal = {100, 50, 700, 550};
  IniFile ini;
  WritePlacement(p, ini);
  EXPECT_EQ(ini.Read("frmQuilbo", "NormPos", ""), "100,50,700,550");
  EXPECT_EQ(ini.Read("frmQuilbo", "MinMaxPos", ""), "-32000,-32000,-8,-8");
  EXPECT_EQ(ReadPlacement(IniFile::Parse(ini.Serialize())), p);

  const char* unusable[] = {
      "[frmQuilbo]\n",                               // no NormPos
      "[frmQuilbo]\nNormPos=1,2,3\n",                // three numbers
      "[frmQuilbo]\nNormPos=1,2,3,4,5\n",            // five numbers
      "[frmQuilbo]\nNormPos=a,b,c,d\n",              // not numbers
      "[frmQuilbo]\nNormPos=500,500,100,100\n",      // right of left edge
      "[frmQuilbo]\nNormPos=0,0,99999999999,100\n",  // beyond any screen
  };
  for (const char* text : unusable)
    EXPECT_FALSE(ReadPlacement(IniFile::Parse(text)).has_value()) << text;
}

TEST(Placement, StartsOnAVisibleMonitor) {
  const Rect monitors[] = {{0, 0, 1920, 1040}, {1920, 0, 3200, 1024}};
  WindowPlacementRecord stored;
  stored.pixelsPerInch = 96;
  struct Case {
    const char* name;
    Rect normal;
    Rect expected;
  };
  const Case cases[] = {
      {"on the first monitor", {100, 100, 600, 500}, {100, 100, 600, 500}},
      {"on the second monitor", {2000, 10, 2500, 400}, {2000, 10, 2500, 400}},
      {"partly off, title reachable", {-200, 10, 300, 400}, {-200, 10, 300, 400}},
      {"right of every monitor", {5000, 100, 5500, 500}, {710, 320, 1210, 720}},
      {"above every monitor", {100, -900, 600, -500}, {710, 320, 1210, 720}},
      {"title bar above the top", {100, -20, 600, 400}, {710, 310, 1210, 730}},
      {"larger than every monitor", {0, 0, 4000, 3000}, {0, 0, 1920, 1040}},
  };
  for (const Case& c : cases) {
    stored.normal = c.normal;
    PlacementToApply start = PlacementForStart(stored, 96, monitors);
    ASSERT_TRUE(start.normal.has_value()) << c.name;
    EXPECT_EQ(*start.normal, c.expected) << c.name;
    EXPECT_TRUE(IsReachableOnMonitors(*start.normal, monitors)) << c.name;
  }
  // Saved at another DPI: the rectangle is not used. Minimized starts normal.
  stored.normal = {100, 100, 600, 500};
  stored.showCmd = 2;
  PlacementToApply otherDpi = PlacementForStart(stored, 144, monitors);
  EXPECT_FALSE(otherDpi.normal.has_value());
  EXPECT_EQ(otherDpi.showCmd, 1);
  stored.showCmd = 3;
  EXPECT_EQ(PlacementForStart(stored, 96, monitors).showCmd, 3);
}

TEST(SettingsLocation, PathsAndStartRules) {
  EXPECT_EQ(ProgramFolderIniFile("C:\\Tools\\Quilbo\\quilbo.exe"), "C:\\Tools\\Quilbo\\Quilbo.ini");
  EXPECT_EQ(AppDataIniFile("C:\\Users\\a\\AppData\\Roaming"),
            "C:\\Users\\a\\AppData\\Roaming\\Quilbo\\Quilbo.ini");
  EXPECT_EQ(AppDataIniFolder("C:\\Data\\"), "C:\\Data\\Quilbo\\");
  // An unknown application-data folder names no file rather than the drive's root.
  EXPECT_EQ(AppDataIniFile(""), "");
  EXPECT_EQ(GetIniFileName(SettingsLocation::ProgramFolder, "D:\\q.exe", "E:\\ad"),
            "D:\\Quilbo.ini");
  EXPECT_EQ(GetIniFileName(SettingsLocation::AppData, "D:\\q.exe", "E:\\ad"),
            "E:\\ad\\Quilbo\\Quilbo.ini");
  EXPECT_EQ(GetIniFileName(SettingsLocation::None, "D:\\q.exe", "E:\\ad"),
            "E:\\ad\\Quilbo\\Quilbo.ini");

  EXPECT_EQ(StartLocation(true, true), SettingsLocation::ProgramFolder);
  EXPECT_EQ(StartLocation(true, false), SettingsLocation::ProgramFolder);
  EXPECT_EQ(StartLocation(false, true), SettingsLocation::AppData);
  EXPECT_EQ(StartLocation(false, false), SettingsLocation::None);
}

TEST(SettingsLocation, MenuClicks) {
  using L = SettingsLocation;
  struct Case {
    L inForce, clicked, after;
    bool writeNow;
  };
  const Case cases[] = {
      {L::None, L::ProgramFolder, L::ProgramFolder, true},
      {L::None, L::AppData, L::AppData, true},
      {L::ProgramFolder, L::AppData, L::AppData, true},
      {L::AppData, L::ProgramFolder, L::ProgramFolder, true},
      {L::ProgramFolder, L::None, L::None, false},
      {L::None, L::None, L::None, false},
      // The entry already in force: saving ends, nothing is written at close.
      {L::ProgramFolder, L::ProgramFolder, L::None, false},
      {L::AppData, L::AppData, L::None, false},
  };
  for (const Case& c : cases) {
    LocationChoice choice = ChooseLocation(c.inForce, c.clicked);
    EXPECT_EQ(choice.inForce, c.after);
    EXPECT_EQ(choice.writeNow, c.writeNow);
    EXPECT_TRUE(choice.removeStoredFiles);
  }
}

}  // namespace
}  // namespace quilbo
