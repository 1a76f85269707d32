#pragma once
// The main window's placement between the window and the settings file's
// section "frmQuilbo".
#include <windows.h>

#include <optional>
#include <vector>

#include "portable/settings_model.h"

namespace quilbo::settings {

// The window's placement now, with the DPI it is drawn at.
WindowPlacementRecord CapturePlacement(HWND window);

// Applies a stored placement at the first showing: at the DPI it was saved at,
// on a monitor the user can see. Returns the show command to show the window with.
int RestorePlacement(HWND window, const WindowPlacementRecord& stored);

}  // namespace quilbo::settings
