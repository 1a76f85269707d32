/*
 * Checks PlaceOnMonitor, which moves a window wholly onto the work area nearest its centre. A
 * window larger than that area is cut down to it, and a window is left where it is when no area is
 * usable. Rectangles are left, top, right, bottom.
 */
#include "portable/screen_placement.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace quilbo {
namespace {

TEST(PlaceOnMonitor, LandsWhollyOnTheMonitorNearestItsCentre) {
  // The primary monitor first, a smaller one to its right.
  const std::vector<Rect> monitors = {{0, 0, 1920, 1040}, {1920, 0, 3200, 1024}};
  constexpr int32_t kLow = std::numeric_limits<int32_t>::min();
  struct Case {
    const char* name;
    Rect window;
    Rect expected;
  };
  // Worked case: the window across both monitors spans 1700 to 2300, so its centre x of 2000 lies
  // on the second monitor. Its left edge moves to 1920 and its width of 600 is kept.
  const Case cases[] = {
      {"inside the first", {100, 100, 700, 500}, {100, 100, 700, 500}},
      {"inside the second", {2000, 10, 2500, 400}, {2000, 10, 2500, 400}},
      {"title bar above and left of the desk", {-38, -31, 562, 369}, {0, 0, 600, 400}},
      {"bottom below the work area", {100, 900, 600, 1300}, {100, 640, 600, 1040}},
      {"right of every monitor", {5000, 100, 5500, 500}, {2700, 100, 3200, 500}},
      {"across both, centre on the second", {1700, 100, 2300, 500}, {1920, 100, 2520, 500}},
      {"larger than every monitor", {0, 0, 4000, 3000}, {0, 0, 1920, 1040}},
      {"at the end of the range", {kLow, kLow, kLow + 100, kLow + 50}, {0, 0, 100, 50}},
  };
  for (const Case& c : cases) EXPECT_EQ(PlaceOnMonitor(c.window, monitors), c.expected) << c.name;
}

TEST(PlaceOnMonitor, WithoutAUsableWorkAreaTheWindowStays) {
  const Rect window{-500, -500, -100, -200};
  EXPECT_EQ(PlaceOnMonitor(window, {}), window);
  // Areas of zero or negative size are unusable.
  const std::vector<Rect> empty = {{0, 0, 0, 0}, {10, 10, 5, 5}};
  EXPECT_EQ(PlaceOnMonitor(window, empty), window);
  // An empty area is passed over for a real one, even a farther one.
  const std::vector<Rect> mixed = {{0, 0, 0, 0}, {1000, 1000, 1800, 1600}};
  EXPECT_EQ(PlaceOnMonitor(window, mixed), (Rect{1000, 1000, 1400, 1300}));
}

}  // namespace
}  // namespace quilbo
