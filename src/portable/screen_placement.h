#pragma once
// Where a window of the program lands on the desktop: wholly on one
// monitor's work area, so that its whole title bar can be reached, whatever
// placed it (centred on another window, docked, remembered).
#include <span>

#include "portable/text_forms.h"

namespace quilbo {

// `window` moved, and shrunk where it is larger, onto the work area nearest
// to its centre (the first of equally near ones; callers list the primary
// monitor first). A window already inside that area stays where it is;
// without any work area nothing changes.
Rect PlaceOnMonitor(const Rect& window, std::span<const Rect> workAreas);

}  // namespace quilbo
