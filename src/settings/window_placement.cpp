#include "settings/window_placement.h"

#include "win/dpi.h"

namespace quilbo::settings {

namespace {

// More monitors than this are not attached to one desk.
constexpr size_t kMaxMonitors = 64;

Rect FromRECT(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

BOOL CALLBACK CollectMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  auto* areas = reinterpret_cast<std::vector<Rect>*>(data);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!::GetMonitorInfoW(monitor, &info)) return TRUE;
  Rect area = FromRECT(info.rcWork);
  if (info.dwFlags & MONITORINFOF_PRIMARY)
    areas->insert(areas->begin(), area);
  else
    areas->push_back(area);
  return areas->size() < kMaxMonitors;
}

}  // namespace

WindowPlacementRecord CapturePlacement(HWND window) {
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  ::GetWindowPlacement(window, &wp);
  WindowPlacementRecord p;
  p.showCmd = static_cast<int>(::IsIconic(window) ? SW_SHOWMINIMIZED : wp.showCmd);
  p.flags = static_cast<int>(wp.flags);
  p.pixelsPerInch = static_cast<int>(win::WindowDpi(window));
  p.minX = wp.ptMinPosition.x;
  p.minY = wp.ptMinPosition.y;
  p.maxX = wp.ptMaxPosition.x;
  p.maxY = wp.ptMaxPosition.y;
  p.normal = FromRECT(wp.rcNormalPosition);
  return p;
}

std::vector<Rect> MonitorWorkAreas() {
  std::vector<Rect> areas;
  ::EnumDisplayMonitors(nullptr, nullptr, CollectMonitor, reinterpret_cast<LPARAM>(&areas));
  if (areas.empty()) {
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    areas.push_back(FromRECT(work));
  }
  return areas;
}

int RestorePlacement(HWND window, const WindowPlacementRecord& stored) {
  const std::vector<Rect> areas = MonitorWorkAreas();
  PlacementToApply start =
      PlacementForStart(stored, static_cast<int>(win::WindowDpi(window)), areas);
  if (start.normal) {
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
