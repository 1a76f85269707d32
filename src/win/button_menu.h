#pragma once
// The drop-down menu of a tool bar button.
#include <windows.h>

namespace quilbo::win {

// Opens `menu` under the button `command` of `toolbar`, its left edge at the
// button's. The bar's tooltip is put away and kept away until the menu has
// closed: shown over the menu, it would cover the first entries. Returns what
// TrackPopupMenu returns with `flags` (TPM_RETURNCMD: the chosen entry).
int TrackMenuUnderButton(HMENU menu, HWND toolbar, int command, HWND owner, UINT flags);

}  // namespace quilbo::win
