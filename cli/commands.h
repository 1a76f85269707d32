#pragma once
// quilbo-cli's commands. Each returns the process exit code: 0 success,
// 1 bad usage or input, 2 the target window or process is gone or unreadable.
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace quilbo::cli {

using Arguments = std::vector<std::string>;

int Inspect(const Arguments& args, bool json);
int Version(const Arguments& args, bool json);

// Parses a window handle as written by the program ("1234"), or "$4D2" / "0x4D2".
bool ParseHandle(const std::string& text, unsigned long& value);
// The window a command acts on, or null after the message that says why
// (exit code 1 for a bad handle, 2 for no window).
HWND TargetWindow(const std::string& arg, const char* usage, int& exitCode);
// A value kept to its line: CR, LF and tab written as \r, \n, \t.
std::string OneLine(std::string_view value);

}  // namespace quilbo::cli
