#pragma once
// Where the minimise-to-tray animation ends when the notification area's own
// window cannot be found: a 32-pixel square in the screen corner beside the
// taskbar.
#include <optional>

#include "portable/text_forms.h"

namespace quilbo {

// Nothing when the taskbar lies on no edge (it covers the whole screen): then
// there is no corner to aim at and the animation is skipped.
std::optional<Rect> TrayRectFromTaskbar(const Rect& taskbar, int screenWidth, int screenHeight);

}  // namespace quilbo
