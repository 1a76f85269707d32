#pragma once
// Every window the program places lands on a visible monitor with its whole
// title bar in reach (portable/screen_placement.h has the rule).
#include <windows.h>

#include <vector>

#include "portable/text_forms.h"

namespace quilbo::win {

// The work areas of every monitor, the primary monitor's first.
std::vector<Rect> MonitorWorkAreas();

// Moves `window` (shrinking it where it is larger) wholly onto the work area
// nearest to it. A minimised or maximised window is left as it is.
void KeepOnScreen(HWND window);

// Centres `window` on `around` (on the primary work area when `around` is
// null or no window), then keeps it on screen.
void CentreOn(HWND window, HWND around);

}  // namespace quilbo::win
