#pragma once
// Small facts about the system and its files, shared by many windows.
#include <cstdint>
#include <string>

#include "portable/os_version.h"

namespace quilbo {

// The true version (RtlGetVersion: GetVersionEx lies from Windows 8.1 on).
const OsVersion& CurrentOsVersion();
OsVersionName GetOSVersionName();

struct FileVersion {
  uint16_t Major = 0;
  uint16_t Minor = 0;
  uint16_t Release = 0;
  uint16_t Build = 0;
};
// False, with the output untouched, when the file has no version information.
bool GetFileVersion(const std::wstring& path, FileVersion& version);

// True for an existing file; false for a directory, a missing path or "".
bool IsExistingFile(const std::wstring& path);
std::wstring GetWindowsDir();
// The full path of this program's executable.
std::wstring GetOwnExePath();

// The taskbar's notification area exists ("TrayNotifyWnd" inside "Shell_TrayWnd").
bool IsTrayPresent();

}  // namespace quilbo
