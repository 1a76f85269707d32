#pragma once
// A picture of the chosen window as the screen shows it, for the clipboard or
// the content viewer's image page.
#include <windows.h>

#include <optional>
#include <string>

#include "core/window_data.h"
#include "win/handles.h"

namespace quilbo::tools {

// Which window the screenshot shows. With the window list on screen: the
// handle in the selected row's handle column, or the desktop when no row is
// selected; otherwise the window the main window has chosen.
struct ScreenshotChoice {
  bool listPageShown = false;
  bool rowSelected = false;
  std::wstring rowHandleText;  // the selected row's handle column
  HWND currentHandle = nullptr;
};
// Null when the selected row's handle column holds no handle number.
std::optional<HWND> ScreenshotTarget(const ScreenshotChoice& choice);

// The whole window with frame and caption when it has a caption, else its
// client area, in screen coordinates.
RECT ScreenshotRect(HWND target);

// The screen rectangle as it is shown now, layered windows included
// (CAPTUREBLT), in the screen's own format with the system palette on a
// palette display. Empty for a zero width or height or when the screen
// cannot be read.
win::UniqueBitmap CaptureScreenArea(int left, int top, int width, int height);

enum class ScreenshotDestination { Clipboard, Viewer };

enum class ScreenshotResult {
  Taken,
  // Taken as the screen showed it, but the window could not be brought to
  // the front (its program or the one in front did not let it); told the user.
  TakenNotInFront,
  WindowGone,  // told the user with the translated message
};

// Brings the window whose picture is taken to the front, within the bound of
// BringToFront: a control by its top-level window, which it cannot be
// without; the desktop is what the screen shows anyway.
FrontResult BringScreenshotTargetToFront(HWND target);

// The command: checks the target, hides the main window while the target is
// brought to the front and captured, then puts the picture on the clipboard
// or opens it modally on the viewer's image page. `mainWindow` may be null.
ScreenshotResult TakeScreenshot(HWND mainWindow, HWND target, ScreenshotDestination destination);

// The message for a target that is no window anymore, in the current language.
std::wstring WindowGoneMessage();
// The message for a picture taken of a window that stayed behind another.
std::wstring NotInFrontMessage();

}  // namespace quilbo::tools
