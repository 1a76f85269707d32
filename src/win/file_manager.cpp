/*
 * Starts Explorer on a path with the file selected, or hands the built arguments to a
 * caller-supplied launcher.
 */
#include "win/file_manager.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "portable/system_lists.h"

namespace quilbo::win {

void StartFileManager(const std::wstring& arguments) {
  ::ShellExecuteW(nullptr, nullptr, L"explorer.exe", arguments.c_str(), nullptr, SW_SHOWNORMAL);
}

void ShowFileInFileManager(const std::wstring& path, const FileManagerLauncher& launcher) {
  // The launcher receives exactly the arguments Explorer would.
  const std::wstring arguments = FileManagerSelectArguments<wchar_t>(path);
  if (launcher)
    launcher(arguments);
  else
    StartFileManager(arguments);
}

}  // namespace quilbo::win
