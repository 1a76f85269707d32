/*
 * Moves the main window's placement between Win32's WINDOWPLACEMENT and the stored
 * WindowPlacementRecord. CapturePlacement copies every field together with the window's DPI.
 * RestorePlacement hands the stored record, the window's current DPI and all monitor work areas to
 * PlacementForStart, writes back only the normal rectangle it yields, and leaves showing the
 * window to the caller through the returned show command.
 */
#include "settings/window_placement.h"

#include "win/dpi.h"
#include "win/screen_placement.h"

namespace quilbo::settings {

namespace {

Rect FromRECT(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

}  // namespace

WindowPlacementRecord CapturePlacement(HWND window) {
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  ::GetWindowPlacement(window, &wp);
  WindowPlacementRecord p;
  // A window that is currently minimised is recorded as minimised whatever show command the
  // placement reports.
  p.showCmd = static_cast<int>(::IsIconic(window) ? SW_SHOWMINIMIZED : wp.showCmd);
  p.flags = static_cast<int>(wp.flags);
  // The DPI is stored with the rectangles so a restore at another DPI can rescale them.
  p.pixelsPerInch = static_cast<int>(win::WindowDpi(window));
  p.minX = wp.ptMinPosition.x;
  p.minY = wp.ptMinPosition.y;
  p.maxX = wp.ptMaxPosition.x;
  p.maxY = wp.ptMaxPosition.y;
  p.normal = FromRECT(wp.rcNormalPosition);
  return p;
}

int RestorePlacement(HWND window, const WindowPlacementRecord& stored) {
  // The work areas of all monitors let the start placement be moved onto a visible monitor.
  const std::vector<Rect> areas = win::MonitorWorkAreas();
  PlacementToApply start =
      PlacementForStart(stored, static_cast<int>(win::WindowDpi(window)), areas);
  if (start.normal) {
    // The current placement is read first so the fields not set below keep their present values.
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    ::GetWindowPlacement(window, &wp);
    wp.rcNormalPosition = {start.normal->left, start.normal->top, start.normal->right,
                           start.normal->bottom};
    // Shown later by the caller with the returned command.
    wp.showCmd = ::IsWindowVisible(window) ? static_cast<UINT>(start.showCmd) : SW_HIDE;
    ::SetWindowPlacement(window, &wp);
  }
  return start.showCmd;
}

}  // namespace quilbo::settings
