#pragma once
// Colours as the screen's GetPixel gives them (0x00BBGGRR: red in the lowest
// byte) and the texts the colour picker shows for them.
#include <cstdint>
#include <span>
#include <string>

namespace quilbo {

using Colour = uint32_t;

constexpr Colour MakeColour(uint8_t red, uint8_t green, uint8_t blue) {
  return Colour{red} | (Colour{green} << 8) | (Colour{blue} << 16);
}
constexpr uint8_t RedOf(Colour c) { return static_cast<uint8_t>(c & 0xFF); }
constexpr uint8_t GreenOf(Colour c) { return static_cast<uint8_t>((c >> 8) & 0xFF); }
constexpr uint8_t BlueOf(Colour c) { return static_cast<uint8_t>((c >> 16) & 0xFF); }

struct NamedColour {
  const char* name;
  Colour value;
};
// The twenty colour constants of the script dialect, in the order in which
// the first match names a colour.
std::span<const NamedColour> NamedColours();

// One byte as two upper-case hexadecimal digits ("0A").
std::string ByteText(uint8_t value);
// Red, green, blue as six digits, without "#" ("123456").
std::string ColorToHtml(Colour colour);
// "#" and the six digits.
std::string HtmlNotation(Colour colour);
// The constant's name where one matches, else "$" and all eight digits of the
// 0x00BBGGRR value, blue first ("$00563412").
std::string ConstantNotation(Colour colour);

// Moves each of red, green and blue `percent` of the way to white (positive)
// or black (negative); beyond 100 counts as 100. The top byte stays.
Colour ChangeBrightness(Colour colour, int percent);

// The magnifier's zoom level: the share, in percent, of its own size that it
// shows of the screen, so a smaller level magnifies more. Zoom in halves it
// down to kSmallestZoomLevel, zoom out doubles it up to kLargestZoomLevel, so
// the area shown is never smaller than 6 x 6 screen pixels nor larger than
// eight times the magnifier.
inline constexpr int kInitialZoomLevel = 50;
inline constexpr int kSmallestZoomLevel = 6;
inline constexpr int kLargestZoomLevel = 800;
int ZoomOut(int level);
int ZoomIn(int level);
// The screen area the magnifier copies for its size and level, at least 3
// pixels each way, so a centre pixel always has neighbours.
int ZoomedExtent(int magnifierExtent, int level);

}  // namespace quilbo
