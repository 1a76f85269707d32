#pragma once
// quilbo-cli's commands. Each returns the process exit code: 0 success,
// 1 bad usage or input, 2 the target window or process is gone or unreadable.
#include <windows.h>

#include <string>
#include <vector>

namespace quilbo::cli {

using Arguments = std::vector<std::string>;

int Inspect(const Arguments& args, bool json);
int Version(const Arguments& args, bool json);

// Parses a window handle as written by the program ("1234"), or "$4D2" / "0x4D2".
bool ParseHandle(const std::string& text, unsigned long& value);

// The window a command acts on, or null after the message that says why
// (`usage` for a bad handle with exit code 1, "is no window" with 2).
HWND TargetWindow(const std::string& arg, const char* usage, int& exitCode);

}  // namespace quilbo::cli
