#pragma once
// The least work a whole-desktop tree needs, the yardstick of the tree
// benchmarks: one enumeration, then per window its class name and its text by
// WM_GETTEXTLENGTH and WM_GETTEXT, each message bounded as Quilbo bounds it.
#include <windows.h>

#include <cstddef>
#include <vector>

#include "core/window_system.h"

namespace quilbo::bench {

inline BOOL CALLBACK CollectWindow(HWND hwnd, LPARAM context) {
  reinterpret_cast<std::vector<HWND>*>(context)->push_back(hwnd);
  return TRUE;
}

inline std::vector<HWND> AllWindows() {
  std::vector<HWND> windows;
  ::EnumChildWindows(::GetDesktopWindow(), CollectWindow, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

// The characters read: the sum keeps the reads from being optimised away.
inline size_t BareReads(const std::vector<HWND>& windows) {
  size_t characters = 0;
  std::vector<wchar_t> text;
  for (HWND hwnd : windows) {
    wchar_t className[257];
    characters += static_cast<size_t>(::GetClassNameW(hwnd, className, 257));
    DWORD_PTR length = 0;
    if (!::SendMessageTimeoutW(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kTextTimeoutMs,
                               &length) ||
        length == 0)
      continue;
    text.assign(length + 1, L'\0');
    DWORD_PTR copied = 0;
    ::SendMessageTimeoutW(hwnd, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()),
                          SMTO_ABORTIFHUNG, kTextTimeoutMs, &copied);
    characters += copied;
  }
  return characters;
}

}  // namespace quilbo::bench
