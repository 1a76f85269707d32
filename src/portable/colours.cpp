#include "portable/colours.h"

#include <algorithm>

namespace quilbo {

namespace {

constexpr NamedColour kNamedColours[] = {
    {"clBlack", MakeColour(0x00, 0x00, 0x00)},      {"clMaroon", MakeColour(0x80, 0x00, 0x00)},
    {"clGreen", MakeColour(0x00, 0x80, 0x00)},      {"clOlive", MakeColour(0x80, 0x80, 0x00)},
    {"clNavy", MakeColour(0x00, 0x00, 0x80)},       {"clPurple", MakeColour(0x80, 0x00, 0x80)},
    {"clTeal", MakeColour(0x00, 0x80, 0x80)},       {"clGray", MakeColour(0x80, 0x80, 0x80)},
    {"clSilver", MakeColour(0xC0, 0xC0, 0xC0)},     {"clRed", MakeColour(0xFF, 0x00, 0x00)},
    {"clLime", MakeColour(0x00, 0xFF, 0x00)},       {"clYellow", MakeColour(0xFF, 0xFF, 0x00)},
    {"clBlue", MakeColour(0x00, 0x00, 0xFF)},       {"clFuchsia", MakeColour(0xFF, 0x00, 0xFF)},
    {"clAqua", MakeColour(0x00, 0xFF, 0xFF)},       {"clWhite", MakeColour(0xFF, 0xFF, 0xFF)},
    {"clMoneyGreen", MakeColour(0xC0, 0xDC, 0xC0)}, {"clSkyBlue", MakeColour(0xA6, 0xCA, 0xF0)},
    {"clCream", MakeColour(0xFF, 0xFB, 0xF0)},      {"clMedGray", MakeColour(0xA0, 0xA0, 0xA4)},
};

constexpr char kHexDigits[] = "0123456789ABCDEF";

uint8_t Towards(uint8_t value, int target, int percent) {
  // The product keeps its sign, and C++ division truncates toward zero.
  return static_cast<uint8_t>(value + percent * (target - value) / 100);
}

}  // namespace

std::span<const NamedColour> NamedColours() { return kNamedColours; }

std::string ByteText(uint8_t value) { return {kHexDigits[value >> 4], kHexDigits[value & 0x0F]}; }

std::string ColorToHtml(Colour colour) {
  return ByteText(RedOf(colour)) + ByteText(GreenOf(colour)) + ByteText(BlueOf(colour));
}

std::string HtmlNotation(Colour colour) { return "#" + ColorToHtml(colour); }

std::string ConstantNotation(Colour colour) {
  for (const NamedColour& named : kNamedColours)
    if (named.value == colour) return named.name;
  std::string text = "$";
  for (int shift = 24; shift >= 0; shift -= 8)
    text += ByteText(static_cast<uint8_t>((colour >> shift) & 0xFF));
  return text;
}

Colour ChangeBrightness(Colour colour, int percent) {
  if (percent == 0) return colour;
  const int target = percent > 0 ? 255 : 0;
  percent = std::min(percent > 0 ? percent : -percent, 100);
  return (colour & 0xFF000000u) | MakeColour(Towards(RedOf(colour), target, percent),
                                             Towards(GreenOf(colour), target, percent),
                                             Towards(BlueOf(colour), target, percent));
}

int ZoomIn(int level) { return level <= kSmallestZoomLevel ? level : level / 2; }

int ZoomOut(int level) { return std::min(level * 2, kLargestZoomLevel); }

int ZoomedExtent(int magnifierExtent, int level) {
  return std::max(3, magnifierExtent * level / 100);
}

}  // namespace quilbo
