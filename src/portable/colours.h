#pragma once
// Colours as the screen's GetPixel gives them (0x00BBGGRR: red in the lowest
// byte) and the texts the colour picker shows for them.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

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

// A colour written in a notation the picker shows: "#123456", the constant
// notation "$00563412" (one to eight digits; the top byte must be 00) or a
// constant's name ("clRed", ASCII letters in any case). Empty for anything else.
std::optional<Colour> ParseColour(std::string_view text);

// How well text of one colour reads on another, by the WCAG 2 formula: the
// lighter colour's relative luminance plus 0.05 over the darker's plus 0.05,
// from 1 (the same) to 21 (black and white). The order of the two does not
// matter.
double RelativeLuminance(Colour colour);
double ContrastRatio(Colour first, Colour second);

struct ContrastVerdict {
  double ratio = 1;
  bool aa = false;        // normal text, level AA: at least 4.5
  bool aaLarge = false;   // large text, level AA: at least 3
  bool aaa = false;       // normal text, level AAA: at least 7
  bool aaaLarge = false;  // large text, level AAA: at least 4.5
};
// The levels are judged on the exact ratio; a ratio just below a level never
// passes it, however close.
ContrastVerdict JudgeContrast(Colour first, Colour second);
// The ratio with two decimals, cut rather than rounded, so a ratio that fails
// a level never reads as its threshold ("3.99" for 3.998, not "4.00").
std::string RatioText(double ratio);
// The same as a number with two decimals, for JSON.
double RatioHundredths(double ratio);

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
