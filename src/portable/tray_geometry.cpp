/*
 * Picks a 32-pixel square in a screen corner according to where the taskbar rectangle sits, or
 * nothing.
 */
#include "portable/tray_geometry.h"

namespace quilbo {

std::optional<Rect> TrayRectFromTaskbar(const Rect& taskbar, int screenWidth, int screenHeight) {
  constexpr int kSize = 32;
  const int w = screenWidth, h = screenHeight;
  // A bottom bar with top 1040 on a 1920x1080 screen gives {1888, 1048, 1920, 1080}.
  if (taskbar.top > 0 || taskbar.left > 0)
    return Rect{w - kSize, h - kSize, w, h};                    // bottom or right
  if (taskbar.bottom < h) return Rect{w - kSize, 0, w, kSize};  // top
  if (taskbar.right < w) return Rect{0, h - kSize, kSize, h};   // left
  return std::nullopt;
}

}  // namespace quilbo
