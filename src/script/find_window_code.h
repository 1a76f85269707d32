#pragma once
// The code generator's walk over the live windows: from a window up to its
// top-level window, one lookup per level, turned into the find-window script.
#include <windows.h>

#include <optional>
#include <string>

namespace quilbo::script {

// How many children of `parent` with class `className` FindWindowEx returns
// before `window`; all of them when `window` is not among them.
int SameClassIndex(HWND parent, HWND window, const std::wstring& className);

// The script that finds `target` again; nothing when it is no window. With
// `useGetDlgItem`, controls with a usable ID are found by GetDlgItem.
std::optional<std::wstring> GenerateFindWindowCode(HWND target, bool useGetDlgItem);

}  // namespace quilbo::script
