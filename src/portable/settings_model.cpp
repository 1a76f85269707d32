/*
 * Converts between the settings file's text values and the Settings and WindowPlacementRecord
 * structures, decides what a stored placement may do at start, and works out where the settings
 * file lives. Reading goes through IniFile with ParseInt and ParseFour, which fail instead of
 * guessing, so a damaged key leaves its default in place; writing formats the same keys back.
 * PlacementForStart and IsReachableOnMonitors check a stored rectangle against the current work
 * areas. The location functions turn folder paths and menu clicks into a SettingsLocation.
 */
#include "portable/settings_model.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace quilbo {

namespace {

// Coordinates beyond this come from a damaged file, not from any screen; the
// bound also keeps the placement arithmetic far from overflow.
constexpr int kMaxCoordinate = 1000000;

// ShowCmd values of WINDOWPLACEMENT.
constexpr int kShowNormal = 1;
constexpr int kShowMaximized = 3;

// Accepts only a whole, trimmed decimal integer within ±kMaxCoordinate, and this bound applies to
// every key parsed this way, not just coordinates. For example, " 42 " gives 42, while "42x", ""
// and "2000000" return false and leave value unchanged.
bool ParseInt(std::string_view text, int& value) {
  std::string trimmed = TrimIniText(text);
  if (trimmed.empty()) return false;
  int parsed = 0;
  auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), parsed);
  if (error != std::errc() || end != trimmed.data() + trimmed.size()) return false;
  if (parsed < -kMaxCoordinate || parsed > kMaxCoordinate) return false;
  value = parsed;
  return true;
}

// "%d,%d,%d,%d"
bool ParseFour(std::string_view text, int (&values)[4]) {
  // Requires exactly three commas: each of the first three pieces must end in one and the fourth
  // must have none left, so "1,2,3" and "1,2,3,4,5" both fail. Values may be partly written when
  // parsing fails.
  for (int i = 0; i < 4; ++i) {
    size_t comma = text.find(',');
    if ((i < 3) != (comma != std::string_view::npos)) return false;
    if (!ParseInt(text.substr(0, comma), values[i])) return false;
    if (i < 3) text.remove_prefix(comma + 1);
  }
  return true;
}

std::string FormatFour(int a, int b, int c, int d) {
  return std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c) + "," +
         std::to_string(d);
}

struct BoolKey {
  const char* key;
  bool Settings::*field;
};

// The file's order of writing.
constexpr BoolKey kBoolKeys[] = {
    {"MouseCoords", &Settings::mouseCoords},
    {"StatusBar", &Settings::statusBar},
    {"IconBar", &Settings::iconBar},
    {"StdMenuBar", &Settings::stdMenuBar},
    {"ListsMenuBar", &Settings::listsMenuBar},
    {"ObjectInfos", &Settings::objectInfos},
    {"TreeInColumns", &Settings::treeInColumns},
    {"SmallToolbarIcons", &Settings::smallToolbarIcons},
    {"MiniInfo", &Settings::miniInfo},
    {"LiveDesktop", &Settings::liveDesktop},
};

int Width(const Rect& r) { return r.right - r.left; }
int Height(const Rect& r) { return r.bottom - r.top; }

// Overlap of two rectangles. When they miss each other, the far edge is pulled back to the near
// one, so the result has zero width or height instead of a negative one: {0,0,10,10} and
// {20,0,30,10} give left 20 and right 20.
Rect Intersection(const Rect& a, const Rect& b) {
  Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

}  // namespace

Settings StartWithoutSettingsFile() {
  Settings s;
  s.mouseCoords = true;
  s.statusBar = true;
  return s;
}

Settings ReadSettings(const IniFile& ini) {
  Settings s;
  // The default name "German" is used when the key is missing; a name that does not parse leaves
  // the struct's default language.
  Language language = Language::German;
  if (ParseLanguageName(ini.Read(kSettingsSection, "Language", "German"), language))
    s.language = language;
  for (const BoolKey& k : kBoolKeys) {
    std::optional<std::string> value = ini.Value(kSettingsSection, k.key);
    // Only keys present in the file overwrite the struct's defaults, so a missing key stays false,
    // or true for stdMenuBar.
    if (value) s.*k.field = IniStrIsTrue(*value);
  }
  s.skin = ini.Read(kSettingsSection, "Skin", "");
  return s;
}

void WriteSettings(const Settings& settings, IniFile& ini) {
  ini.Write(kSettingsSection, "Skin", settings.skin);
  for (const BoolKey& k : kBoolKeys)
    ini.Write(kSettingsSection, k.key, BoolToIniStr(settings.*k.field));
  ini.Write(kSettingsSection, "Language", LanguageName(settings.language));
}

std::optional<WindowPlacementRecord> ReadPlacement(const IniFile& ini) {
  WindowPlacementRecord p;
  int normal[4];
  if (!ParseFour(ini.Read(kPlacementSection, "NormPos", ""), normal)) return std::nullopt;
  p.normal = {normal[0], normal[1], normal[2], normal[3]};
  // NormPos must exist and enclose a positive area; for example, "100,50,900,650" is 800 by 600.
  // The other keys are optional and keep their defaults when absent or unparsable, and a zero or
  // negative DPI keeps 96.
  if (Width(p.normal) <= 0 || Height(p.normal) <= 0) return std::nullopt;
  int minMax[4];
  if (ParseFour(ini.Read(kPlacementSection, "MinMaxPos", ""), minMax)) {
    p.minX = minMax[0];
    p.minY = minMax[1];
    p.maxX = minMax[2];
    p.maxY = minMax[3];
  }
  int value = 0;
  if (ParseInt(ini.Read(kPlacementSection, "ShowCmd", ""), value)) p.showCmd = value;
  if (ParseInt(ini.Read(kPlacementSection, "Flags", ""), value)) p.flags = value;
  if (ParseInt(ini.Read(kPlacementSection, "PixelsPerInch", ""), value) && value > 0)
    p.pixelsPerInch = value;
  return p;
}

void WritePlacement(const WindowPlacementRecord& p, IniFile& ini) {
  ini.Write(kPlacementSection, "Flags", std::to_string(p.flags));
  ini.Write(kPlacementSection, "ShowCmd", std::to_string(p.showCmd));
  ini.Write(kPlacementSection, "PixelsPerInch", std::to_string(p.pixelsPerInch));
  ini.Write(kPlacementSection, "MinMaxPos", FormatFour(p.minX, p.minY, p.maxX, p.maxY));
  ini.Write(kPlacementSection, "NormPos",
            FormatFour(p.normal.left, p.normal.top, p.normal.right, p.normal.bottom));
}

bool IsReachableOnMonitors(const Rect& window, std::span<const Rect> workAreas) {
  // The top strip holds the title bar: enough of it must lie on one monitor.
  const Rect strip{window.left, window.top, window.right,
                   window.top + std::min(32, Height(window))};
  // The strip is at most 32 pixels high. One work area must show at least 48 by 16 pixels of it,
  // or the whole strip when the strip is smaller. The Width(shown) > 0 test rejects a zero-width
  // window, for which both minimums would be 0.
  const int needWidth = std::min(48, Width(strip));
  const int needHeight = std::min(16, Height(strip));
  return std::any_of(workAreas.begin(), workAreas.end(), [&](const Rect& area) {
    Rect shown = Intersection(strip, area);
    return Width(shown) >= needWidth && Height(shown) >= needHeight && Width(shown) > 0;
  });
}

PlacementToApply PlacementForStart(const WindowPlacementRecord& stored, int currentPixelsPerInch,
                                   std::span<const Rect> workAreas) {
  PlacementToApply result;
  // Only a maximized state survives; minimized and any other value start normal.
  result.showCmd = stored.showCmd == kShowMaximized ? kShowMaximized : kShowNormal;
  // The rectangle is dropped on a DPI change, for a degenerate stored rectangle, with no work
  // areas, or with a degenerate first area, because the fallback below centres on the first area.
  if (stored.pixelsPerInch != currentPixelsPerInch) return result;
  Rect r = stored.normal;
  if (Width(r) <= 0 || Height(r) <= 0 || workAreas.empty()) return result;
  const Rect& first = workAreas.front();
  if (Width(first) <= 0 || Height(first) <= 0) return result;
  const bool fitsSomewhere = std::any_of(workAreas.begin(), workAreas.end(), [&](const Rect& area) {
    return Width(r) <= Width(area) && Height(r) <= Height(area);
  });
  // Fallback: the rectangle is cut to the first area's size and centred on it. With a first area
  // of {0,0,1920,1040} and a stored 2000 by 900 window, the result is {0,70,1920,970}.
  if (!fitsSomewhere || !IsReachableOnMonitors(r, workAreas)) {
    const int width = std::min(Width(r), Width(first));
    const int height = std::min(Height(r), Height(first));
    const int left = first.left + (Width(first) - width) / 2;
    const int top = first.top + (Height(first) - height) / 2;
    r = {left, top, left + width, top + height};
  }
  result.normal = r;
  return result;
}

std::string ProgramFolderIniFile(std::string_view exePath) {
  // Without any backslash the result is the bare file name; "C:\Tools\q.exe" gives
  // "C:\Tools\Quilbo.ini".
  size_t slash = exePath.find_last_of('\\');
  std::string folder =
      slash == std::string_view::npos ? std::string() : std::string(exePath.substr(0, slash + 1));
  return folder + kIniFileName;
}

std::string AppDataIniFolder(std::string_view appDataFolder) {
  if (appDataFolder.empty()) return {};
  std::string folder(appDataFolder);
  // A missing trailing backslash is added, so "D:\Data" and "D:\Data\" both give
  // "D:\Data\Quilbo\".
  if (!folder.ends_with('\\')) folder += '\\';
  return folder + "Quilbo\\";
}

std::string AppDataIniFile(std::string_view appDataFolder) {
  std::string folder = AppDataIniFolder(appDataFolder);
  return folder.empty() ? std::string() : folder + kIniFileName;
}

std::string GetIniFileName(SettingsLocation location, std::string_view exePath,
                           std::string_view appDataFolder) {
  return location == SettingsLocation::ProgramFolder ? ProgramFolderIniFile(exePath)
                                                     : AppDataIniFile(appDataFolder);
}

SettingsLocation StartLocation(bool programFolderFileExists, bool appDataFileExists) {
  if (programFolderFileExists) return SettingsLocation::ProgramFolder;
  if (appDataFileExists) return SettingsLocation::AppData;
  return SettingsLocation::None;
}

LocationChoice ChooseLocation(SettingsLocation inForce, SettingsLocation clicked) {
  LocationChoice choice;
  // Clicking None, or the location already in force, leaves inForce at None with nothing written.
  // removeStoredFiles stays true in both branches.
  if (clicked == SettingsLocation::None || clicked == inForce) return choice;
  choice.inForce = clicked;
  choice.writeNow = true;
  return choice;
}

}  // namespace quilbo
