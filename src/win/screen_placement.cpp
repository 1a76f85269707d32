/*
 * Finds each monitor's work area and moves windows so that they lie on one of them.
 * MonitorWorkAreas lists the areas with the primary monitor first. KeepOnScreen and CentreOn pass
 * a window's rectangle and that list to PlaceOnMonitor and move the window only when the result
 * differs from where it already is.
 */
#include "win/screen_placement.h"

#include "portable/screen_placement.h"

namespace quilbo::win {

namespace {

// More monitors than this are not attached to one desk.
constexpr size_t kMaxMonitors = 64;

Rect FromRECT(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// Enumeration callback: `data` carries the vector being filled. A monitor whose information cannot
// be read is skipped, and enumeration goes on.
BOOL CALLBACK CollectMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  auto* areas = reinterpret_cast<std::vector<Rect>*>(data);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!::GetMonitorInfoW(monitor, &info)) return TRUE;
  const Rect area = FromRECT(info.rcWork);
  if (info.dwFlags & MONITORINFOF_PRIMARY)
    areas->insert(areas->begin(), area);
  else
    areas->push_back(area);
  // Returning FALSE stops EnumDisplayMonitors once kMaxMonitors areas are collected.
  return areas->size() < kMaxMonitors;
}

void MoveTo(HWND window, const RECT& now, const Rect& wanted) {
  // When the window already has the wanted rectangle, no SetWindowPos call is made and the window
  // is not moved again.
  if (wanted == FromRECT(now)) return;
  ::SetWindowPos(window, nullptr, wanted.left, wanted.top, wanted.right - wanted.left,
                 wanted.bottom - wanted.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

std::vector<Rect> MonitorWorkAreas() {
  std::vector<Rect> areas;
  ::EnumDisplayMonitors(nullptr, nullptr, CollectMonitor, reinterpret_cast<LPARAM>(&areas));
  // With no monitor enumerated, the system's single work area is used, so callers always get at
  // least one entry and front() is valid.
  if (areas.empty()) {
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    areas.push_back(FromRECT(work));
  }
  return areas;
}

void KeepOnScreen(HWND window) {
  RECT now{};
  if (!::IsWindow(window) || ::IsIconic(window) || ::IsZoomed(window) ||
      !::GetWindowRect(window, &now))
    return;
  MoveTo(window, now, PlaceOnMonitor(FromRECT(now), MonitorWorkAreas()));
}

void CentreOn(HWND window, HWND around) {
  RECT now{};
  if (!::IsWindow(window) || ::IsIconic(window) || ::IsZoomed(window) ||
      !::GetWindowRect(window, &now))
    return;
  const std::vector<Rect> areas = MonitorWorkAreas();
  RECT centre{};
  if (!around || !::GetWindowRect(around, &centre))
    centre = RECT{areas.front().left, areas.front().top, areas.front().right, areas.front().bottom};
  const LONG width = now.right - now.left;
  const LONG height = now.bottom - now.top;
  // Example: an 800 x 600 window centred on a 1920 x 1080 area at the origin gets left (1920 -
  // 800) / 2 = 560 and top 240. A window larger than the area gets a negative offset, which
  // PlaceOnMonitor then handles.
  const LONG left = centre.left + (centre.right - centre.left - width) / 2;
  const LONG top = centre.top + (centre.bottom - centre.top - height) / 2;
  MoveTo(window, now, PlaceOnMonitor(Rect{left, top, left + width, top + height}, areas));
}

}  // namespace quilbo::win
