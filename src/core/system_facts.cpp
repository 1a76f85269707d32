/*
 * Answers small questions about the running system and its files. The OS version is read once,
 * through RtlGetVersion, and kept for the whole run. The rest is read afresh on each call: a
 * file's fixed version numbers, whether a path names an existing file, the Windows directory, this
 * program's own path, and whether the taskbar's notification area exists.
 */
#include "core/system_facts.h"

#include <windows.h>

#include <vector>

#include "win/unicode.h"

namespace quilbo {

namespace {

OsVersion ReadOsVersion() {
  OsVersion v;
  RTL_OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;
  using RtlGetVersionFn = LONG(WINAPI*)(RTL_OSVERSIONINFOW*);
  auto rtlGetVersion = reinterpret_cast<RtlGetVersionFn>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
  // Without RtlGetVersion, or when it fails, the default OsVersion is kept for the whole run,
  // since CurrentOsVersion caches the first result.
  if (!rtlGetVersion || rtlGetVersion(&info) != 0) return v;
  v.platform = info.dwPlatformId == VER_PLATFORM_WIN32_NT        ? OsPlatform::WinNT
               : info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS ? OsPlatform::Win9x
                                                                  : OsPlatform::Other;
  v.major = info.dwMajorVersion;
  v.minor = info.dwMinorVersion;
  v.build = info.dwBuildNumber;
  v.servicePack = win::Narrow(info.szCSDVersion);
  return v;
}

}  // namespace

const OsVersion& CurrentOsVersion() {
  static const OsVersion version = ReadOsVersion();
  return version;
}

OsVersionName GetOSVersionName() { return NameOsVersion(CurrentOsVersion()); }

bool GetFileVersion(const std::wstring& path, FileVersion& version) {
  DWORD ignored = 0;
  DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
  if (size == 0) return false;
  std::vector<BYTE> buffer(size);
  if (!::GetFileVersionInfoW(path.c_str(), 0, size, buffer.data())) return false;
  VS_FIXEDFILEINFO* info = nullptr;
  UINT length = 0;
  if (!::VerQueryValueW(buffer.data(), L"\\", reinterpret_cast<void**>(&info), &length) || !info ||
      length < sizeof(VS_FIXEDFILEINFO))
    return false;
  // Each DWORD holds two 16-bit parts, high word first; for example, a dwFileVersionMS of
  // 0x00060001 gives Major 6 and Minor 1.
  version.Major = HIWORD(info->dwFileVersionMS);
  version.Minor = LOWORD(info->dwFileVersionMS);
  version.Release = HIWORD(info->dwFileVersionLS);
  version.Build = LOWORD(info->dwFileVersionLS);
  return true;
}

bool IsExistingFile(const std::wstring& path) {
  if (path.empty()) return false;
  // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit among them.
  return (::GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::wstring GetWindowsDir() {
  // With no buffer, the call returns the size needed including the terminator; for example, 11 for
  // a 10-character directory.
  UINT size = ::GetWindowsDirectoryW(nullptr, 0);
  if (size == 0) return {};
  std::wstring dir(size, L'\0');
  UINT length = ::GetWindowsDirectoryW(dir.data(), size);
  // Success returns the length without the terminator (10 in that example); any other result
  // leaves the string empty.
  dir.resize(length < size ? length : 0);
  return dir;
}

std::wstring GetOwnExePath() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    // n equal to the buffer size means the path was cut short, so the buffer doubles (260, 520,
    // ...) and the call is tried again.
    if (n < buffer.size()) return std::wstring(buffer.data(), n);
    buffer.resize(buffer.size() * 2);
  }
}

bool IsTrayPresent() {
  HWND tray = ::FindWindowW(L"Shell_TrayWnd", nullptr);
  // The notification area is looked for only as a direct child of the first taskbar window found.
  return tray && ::FindWindowExW(tray, nullptr, L"TrayNotifyWnd", nullptr);
}

}  // namespace quilbo
