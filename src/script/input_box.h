#pragma once
// The small modal question box behind a script's Readln: a prompt, one line
// of text, OK and Cancel.
#include <windows.h>

#include <optional>
#include <string>

namespace quilbo::script {

// The text entered; nothing when the box was cancelled.
std::optional<std::wstring> InputBox(HWND owner, const std::wstring& caption,
                                     const std::wstring& prompt, const std::wstring& initial);

}  // namespace quilbo::script
