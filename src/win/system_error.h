#pragma once
// Error codes of the system as the user reads them.
#include <windows.h>

#include <string>

namespace quilbo::win {

// The system's text for an error code, without the trailing line break.
std::wstring SystemErrorText(DWORD error);

}  // namespace quilbo::win
