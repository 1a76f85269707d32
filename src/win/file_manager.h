#pragma once
// Showing a file in the shell's file manager: Explorer opens the file's
// folder with the file selected.
#include <functional>
#include <string>

namespace quilbo::win {

// Receives Explorer's arguments instead of Explorer, where a caller (a test)
// wants to see the call rather than a new window.
using FileManagerLauncher = std::function<void(const std::wstring& arguments)>;

// Starts explorer.exe with these arguments: no owner window, the default
// verb, shown normally. Does not wait for it.
void StartFileManager(const std::wstring& arguments);

// Explorer on `path` with the file selected (`/select,"PATH"`), through
// `launcher` when one is given.
void ShowFileInFileManager(const std::wstring& path, const FileManagerLauncher& launcher = {});

}  // namespace quilbo::win
