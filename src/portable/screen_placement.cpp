#include "portable/screen_placement.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace quilbo {

namespace {

// Squared distance from a point to the nearest point of an area; 0 inside.
// Each leg is capped: beyond any desk every area is equally far.
int64_t DistanceSquared(int64_t x, int64_t y, const Rect& area) {
  constexpr int64_t kFar = int64_t{1} << 30;
  const int64_t dx =
      std::min(kFar, x < area.left ? area.left - x : x > area.right ? x - area.right : 0);
  const int64_t dy =
      std::min(kFar, y < area.top ? area.top - y : y > area.bottom ? y - area.bottom : 0);
  return dx * dx + dy * dy;
}

}  // namespace

Rect PlaceOnMonitor(const Rect& window, std::span<const Rect> workAreas) {
  const Rect* nearest = nullptr;
  int64_t best = std::numeric_limits<int64_t>::max();
  // 64-bit: coordinates come from other windows and may sit at the ends of the range.
  const int64_t centreX = (int64_t{window.left} + window.right) / 2;
  const int64_t centreY = (int64_t{window.top} + window.bottom) / 2;
  for (const Rect& area : workAreas) {
    if (area.right <= area.left || area.bottom <= area.top) continue;
    const int64_t distance = DistanceSquared(centreX, centreY, area);
    if (distance < best) {
      best = distance;
      nearest = &area;
    }
  }
  if (!nearest) return window;
  const Rect& area = *nearest;
  const int64_t width =
      std::clamp<int64_t>(int64_t{window.right} - window.left, 0, int64_t{area.right} - area.left);
  const int64_t height =
      std::clamp<int64_t>(int64_t{window.bottom} - window.top, 0, int64_t{area.bottom} - area.top);
  const int64_t left = std::clamp<int64_t>(window.left, area.left, area.right - width);
  const int64_t top = std::clamp<int64_t>(window.top, area.top, area.bottom - height);
  return Rect{static_cast<int32_t>(left), static_cast<int32_t>(top),
              static_cast<int32_t>(left + width), static_cast<int32_t>(top + height)};
}

}  // namespace quilbo
