#pragma once
// The settings file on disk: where it is, reading it bounded, writing it so
// that a crash or a full disk never leaves half a file, and the three location
// entries of "Einstellungen Speichern" with their clean-ups.
#include <windows.h>

#include <optional>
#include <string>

#include "portable/ini_file.h"
#include "portable/settings_model.h"

namespace quilbo::settings {

// The shell's application-data folder (CSIDL_APPDATA); empty when unknown.
std::wstring ApplicationDataFolder();

// The whole file, or nothing when it is missing or unreadable. At most
// kMaxIniFileBytes are read, whatever the file's size.
std::optional<IniFile> ReadIniFile(const std::wstring& path);

// Writes a temporary file beside the target and moves it over the target in
// one step, creating the folder if needed. On failure the old file stays as it
// was and the system's error code is returned (0 on success).
DWORD WriteIniFileReplacing(const std::wstring& path, const IniFile& ini);

// The settings of one run: which location is in force, reading at start,
// the location entries, and writing at close.
class SettingsStore {
 public:
  // The two places the file may live; tests give folders of their own.
  SettingsStore(std::wstring programFolderFile, std::wstring appDataFile);
  // Beside the running executable and under the user's application data.
  static SettingsStore ForThisProgram();

  // Start, step one: which file exists decides the location (the program
  // folder's wins). Call once before LoadSettings.
  void DetectLocation();
  SettingsLocation Location() const { return location_; }
  bool SavesSettings() const { return location_ != SettingsLocation::None; }
  std::wstring FileInForce() const;

  // The options to start with: the file's, or those of a start without one.
  Settings LoadSettings() const;
  std::optional<WindowPlacementRecord> LoadPlacement() const;

  // A click on a location entry: both stored locations are removed, then a
  // newly chosen file location is written at once with the options given.
  struct LocationResult {
    bool programFolderFileRemoved = false;  // show IDS_172
    bool appDataFolderRemoved = false;      // show IDS_173
    bool written = true;
  };
  LocationResult ChooseLocation(SettingsLocation clicked, const Settings& current,
                                const std::optional<WindowPlacementRecord>& placement);

  // At close: the options and the placement, when a location is in force.
  // Sections of the file that are not ours stay. False when it could not be written.
  bool SaveAtClose(const Settings& current, const std::optional<WindowPlacementRecord>& placement);

  // The message for a failed write, once per run: the first failure gives it,
  // later ones nothing, so a read-only folder does not nag at every save.
  std::optional<std::wstring> TakeWriteFailureMessage();

 private:
  bool Write(const Settings& current, const std::optional<WindowPlacementRecord>& placement);

  std::wstring programFolderFile_;
  std::wstring appDataFile_;
  SettingsLocation location_ = SettingsLocation::None;
  std::wstring failedPath_;
  bool failureReported_ = false;
  bool failurePending_ = false;
};

}  // namespace quilbo::settings
