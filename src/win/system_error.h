#pragma once
// Whole files in one call, named by wide paths (a narrow path cannot name
// every file on Windows).
#include <windows.h>

#include <string>
#include <string_view>

namespace quilbo::win {

// Creates the file (an existing one is overwritten) and writes the bytes.
// False when it could not be created or not every byte was written;
// GetLastError then tells why.
bool WriteWholeFile(const std::wstring& path, std::string_view bytes);

// The system's text for an error code, without the trailing line break.
std::wstring SystemErrorText(DWORD error);

}  // namespace quilbo::win
