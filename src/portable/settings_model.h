#pragma once
// What the settings file holds, as data: the main window's options in section
// "Settings", its placement in section "frmQuilbo", where the file lives, and
// the rules that turn a damaged file into usable values.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "portable/ini_file.h"
#include "portable/language.h"
#include "portable/text_forms.h"

namespace quilbo {

inline constexpr char kSettingsSection[] = "Settings";
inline constexpr char kPlacementSection[] = "frmQuilbo";

// The options of section "Settings". The defaults are those of a file that
// lacks the key; a start without any file uses StartWithoutSettingsFile().
struct Settings {
  Language language = Language::German;
  bool mouseCoords = false;
  bool statusBar = false;
  bool iconBar = false;
  bool objectInfos = false;
  bool treeInColumns = false;
  bool smallToolbarIcons = false;
  bool miniInfo = false;
  bool stdMenuBar = true;
  bool listsMenuBar = false;
  bool liveDesktop = false;  // the views follow the desktop as it changes
  std::string skin;  // the caption of the skin in use; empty for the standard look
  friend bool operator==(const Settings&, const Settings&) = default;
};

// The options when no settings are kept: mouse coordinates and the status bar shown.
Settings StartWithoutSettingsFile();

// Every key read trimmed; a missing or unreadable value takes its default,
// an unknown language name gives German.
Settings ReadSettings(const IniFile& ini);
// Writes the keys in the file's order: Skin, MouseCoords, StatusBar, IconBar,
// StdMenuBar, ListsMenuBar, ObjectInfos, TreeInColumns, SmallToolbarIcons,
// MiniInfo, Language.
void WriteSettings(const Settings& settings, IniFile& ini);

// The main window's placement, as WINDOWPLACEMENT holds it.
struct WindowPlacementRecord {
  int showCmd = 1;  // SW_SHOWNORMAL
  int flags = 0;
  int pixelsPerInch = 96;
  int minX = -1, minY = -1, maxX = -1, maxY = -1;
  Rect normal;
  friend bool operator==(const WindowPlacementRecord&, const WindowPlacementRecord&) = default;
};

// Section "frmQuilbo"; nothing when the section or its NormPos is missing or unusable.
std::optional<WindowPlacementRecord> ReadPlacement(const IniFile& ini);
void WritePlacement(const WindowPlacementRecord& placement, IniFile& ini);

// What of a stored placement to apply at start. The rectangle is used only at
// the DPI it was saved at; a window saved minimized starts normal (a window
// nobody sees at start looks like a program that did not start); a rectangle
// too large for every monitor is shrunk, and one no monitor shows enough of is
// moved onto the first work area (the primary monitor's), keeping its size.
struct PlacementToApply {
  int showCmd = 1;
  std::optional<Rect> normal;  // nothing: the window keeps its default position
};
PlacementToApply PlacementForStart(const WindowPlacementRecord& stored, int currentPixelsPerInch,
                                   std::span<const Rect> workAreas);

// Whether a monitor shows enough of the rectangle for the user to grab its title bar.
bool IsReachableOnMonitors(const Rect& window, std::span<const Rect> workAreas);

// Where the settings file lives.
enum class SettingsLocation { None, ProgramFolder, AppData };

inline constexpr char kIniFileName[] = "Quilbo.ini";

// The program folder (the executable's path up to and including its last
// backslash) followed by "Quilbo.ini".
std::string ProgramFolderIniFile(std::string_view exePath);
// "<app data>\Quilbo\"; empty when the application-data folder is unknown,
// so that nothing is written to the root of the current drive.
std::string AppDataIniFolder(std::string_view appDataFolder);
std::string AppDataIniFile(std::string_view appDataFolder);

// The file a location stands for; None falls back to the application-data file,
// as reading and deleting need a path even when nothing is saved.
std::string GetIniFileName(SettingsLocation location, std::string_view exePath,
                           std::string_view appDataFolder);

// The location found at start: the program-folder file wins over the other.
SettingsLocation StartLocation(bool programFolderFileExists, bool appDataFileExists);

// A click on one of the three location entries of "Einstellungen Speichern".
// Every click first removes both stored locations; a file entry that was not
// yet in force then writes its file at once. A click on the entry that is
// already in force ends saving: the menu shows "don't save" and nothing is
// written at close.
struct LocationChoice {
  SettingsLocation inForce = SettingsLocation::None;  // the checked entry afterwards
  bool removeStoredFiles = true;
  bool writeNow = false;
};
LocationChoice ChooseLocation(SettingsLocation inForce, SettingsLocation clicked);

}  // namespace quilbo
