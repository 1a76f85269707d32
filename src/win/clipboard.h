#pragma once
// Text on the clipboard, the one way every window puts it there.
#include <windows.h>

#include <string>

namespace quilbo::win {

// Puts the text on the clipboard as CF_UNICODETEXT; false when the clipboard
// stayed busy or the memory could not be had.
bool PutTextOnClipboard(HWND owner, const std::wstring& text);

}  // namespace quilbo::win
