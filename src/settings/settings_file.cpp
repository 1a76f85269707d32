#include "settings/settings_file.h"

#include <shlobj.h>

#include <string>

#include "core/system_facts.h"
#include "portable/texts/texts.h"
#include "win/handles.h"
#include "win/unicode.h"

namespace quilbo::settings {

namespace {

using UniqueFile = win::Unique<win::FileHandleTraits>;

bool FileExists(const std::wstring& path) {
  if (path.empty()) return false;
  DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring FolderOf(const std::wstring& path) {
  size_t slash = path.find_last_of(L'\\');
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

// Creates the folder with every missing parent; true when it exists afterwards.
bool EnsureFolder(const std::wstring& folder) {
  if (folder.empty()) return true;
  std::wstring path;
  size_t pos = 0;
  // Bounded by the path's length: one step per backslash.
  while (pos <= folder.size()) {
    size_t slash = folder.find(L'\\', pos);
    path = folder.substr(0, slash == std::wstring::npos ? folder.size() : slash);
    // A drive or server part fails to be created and is simply passed.
    if (!path.empty()) ::CreateDirectoryW(path.c_str(), nullptr);
    if (slash == std::wstring::npos) break;
    pos = slash + 1;
  }
  DWORD attributes = ::GetFileAttributesW(folder.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Our file and, when nothing else is left in it, our folder. Other files a
// user put there are not ours to delete.
bool RemoveAppDataFolder(const std::wstring& file) {
  const std::wstring folder = FolderOf(file);
  if (folder.empty()) return false;
  DWORD attributes = ::GetFileAttributesW(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  bool removed = FileExists(file) ? ::DeleteFileW(file.c_str()) != 0 : true;
  ::RemoveDirectoryW(folder.c_str());
  return removed;
}

}  // namespace

std::wstring ApplicationDataFolder() {
  // The system sets APPDATA to this folder at logon; reading it spares the
  // shell's folder machinery at every start (a third of a megabyte under
  // Wine). The shell answers where it is unset or not a folder.
  wchar_t path[MAX_PATH] = {};
  const DWORD length = ::GetEnvironmentVariableW(L"APPDATA", path, MAX_PATH);
  if (length > 0 && length < MAX_PATH) {
    const DWORD attributes = ::GetFileAttributesW(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return path;
  }
  path[0] = L'\0';
  if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path)))
    return {};
  return path;
}

std::optional<IniFile> ReadIniFile(const std::wstring& path) {
  if (!FileExists(path)) return std::nullopt;
  UniqueFile file(::CreateFileW(path.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return std::nullopt;
  std::string bytes(kMaxIniFileBytes, '\0');
  DWORD total = 0;
  // Each read may return less than asked; the loop ends at the limit or the end.
  while (total < bytes.size()) {
    DWORD got = 0;
    if (!::ReadFile(file.get(), bytes.data() + total, static_cast<DWORD>(bytes.size() - total),
                    &got, nullptr) ||
        got == 0)
      break;
    total += got;
  }
  bytes.resize(total);
  return IniFile::Parse(bytes);
}

DWORD WriteIniFileReplacing(const std::wstring& path, const IniFile& ini) {
  if (path.empty()) return ERROR_PATH_NOT_FOUND;
  if (!EnsureFolder(FolderOf(path)))
    return ::GetLastError() ? ::GetLastError() : ERROR_PATH_NOT_FOUND;
  // Windows refuses to replace a read-only file; Wine's rename would not, so
  // the rule is checked here for both.
  const DWORD existing = ::GetFileAttributesW(path.c_str());
  if (existing != INVALID_FILE_ATTRIBUTES && (existing & FILE_ATTRIBUTE_READONLY))
    return ERROR_ACCESS_DENIED;
  const std::wstring temporary = path + L".new";
  const std::string text = ini.Serialize();
  {
    UniqueFile file(::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return ::GetLastError();
    DWORD written = 0;
    const bool ok =
        ::WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
        written == text.size() && ::FlushFileBuffers(file.get());
    if (!ok) {
      DWORD error = ::GetLastError() ? ::GetLastError() : ERROR_WRITE_FAULT;
      file.reset();
      ::DeleteFileW(temporary.c_str());
      return error;
    }
  }
  if (!::MoveFileExW(temporary.c_str(), path.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DWORD error = ::GetLastError();
    ::DeleteFileW(temporary.c_str());
    return error;
  }
  return 0;
}

SettingsStore::SettingsStore(std::wstring programFolderFile, std::wstring appDataFile)
    : programFolderFile_(std::move(programFolderFile)), appDataFile_(std::move(appDataFile)) {}

SettingsStore SettingsStore::ForThisProgram() {
  const std::string exe = win::Narrow(GetOwnExePath());
  const std::string appData = win::Narrow(ApplicationDataFolder());
  return SettingsStore(win::Widen(ProgramFolderIniFile(exe)), win::Widen(AppDataIniFile(appData)));
}

void SettingsStore::DetectLocation() {
  location_ = StartLocation(FileExists(programFolderFile_), FileExists(appDataFile_));
}

std::wstring SettingsStore::FileInForce() const {
  switch (location_) {
    case SettingsLocation::ProgramFolder:
      return programFolderFile_;
    case SettingsLocation::AppData:
      return appDataFile_;
    case SettingsLocation::None:
      break;
  }
  return {};
}

Settings SettingsStore::LoadSettings() const {
  if (!SavesSettings()) return StartWithoutSettingsFile();
  std::optional<IniFile> ini = ReadIniFile(FileInForce());
  return ini ? ReadSettings(*ini) : Settings{};
}

std::optional<WindowPlacementRecord> SettingsStore::LoadPlacement() const {
  if (!SavesSettings()) return std::nullopt;
  std::optional<IniFile> ini = ReadIniFile(FileInForce());
  return ini ? ReadPlacement(*ini) : std::nullopt;
}

SettingsStore::LocationResult SettingsStore::ChooseLocation(
    SettingsLocation clicked, const Settings& current,
    const std::optional<WindowPlacementRecord>& placement) {
  LocationChoice choice = quilbo::ChooseLocation(location_, clicked);
  LocationResult result;
  if (choice.removeStoredFiles) {
    result.programFolderFileRemoved =
        FileExists(programFolderFile_) && ::DeleteFileW(programFolderFile_.c_str());
    result.appDataFolderRemoved = RemoveAppDataFolder(appDataFile_);
  }
  location_ = choice.inForce;
  if (choice.writeNow) result.written = Write(current, placement);
  return result;
}

bool SettingsStore::SaveAtClose(const Settings& current,
                                const std::optional<WindowPlacementRecord>& placement) {
  if (!SavesSettings()) return true;
  return Write(current, placement);
}

bool SettingsStore::Write(const Settings& current,
                          const std::optional<WindowPlacementRecord>& placement) {
  const std::wstring path = FileInForce();
  // Keep what others wrote into the file; a damaged file gives what could be read.
  IniFile ini = ReadIniFile(path).value_or(IniFile{});
  ini.EraseSection(kSettingsSection);
  WriteSettings(current, ini);
  if (placement) WritePlacement(*placement, ini);
  if (WriteIniFileReplacing(path, ini) == 0) return true;
  failedPath_ = path;
  if (!failureReported_) failurePending_ = true;
  return false;
}

std::optional<std::wstring> SettingsStore::TakeWriteFailureMessage() {
  if (!failurePending_) return std::nullopt;
  failurePending_ = false;
  failureReported_ = true;
  return win::Widen(texts::kMainWindow.Text("strSettingsNotWritten")) + failedPath_;
}

}  // namespace quilbo::settings
