/*
 * Converts between 0x00BBGGRR colour values and the texts the picker shows, and rates colour pairs
 * for contrast. ConstantNotation and ParseColour both scan the same named table in order, so the
 * first entry with a value names it. Contrast runs from RelativeLuminance through ContrastRatio to
 * JudgeContrast. Level checks and the shown figure share one small rounding slack, so the two
 * agree. The zoom helpers step the magnifier level between the header's bounds.
 */
#include "portable/colours.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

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

// Worked values: 200 halfway to white is 200 + 50 * 55 / 100 = 227, and 200 halfway to black is
// 200 - 100 = 100. Because percent is at most 100, the result stays between value and target.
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
  // The first entry holding the value gives the name.
  for (const NamedColour& named : kNamedColours)
    if (named.value == colour) return named.name;
  std::string text = "$";
  // Shifts 24, 16, 8 and 0 emit the top byte first, so the digits read 00, blue, green, red.
  for (int shift = 24; shift >= 0; shift -= 8)
    text += ByteText(static_cast<uint8_t>((colour >> shift) & 0xFF));
  return text;
}

Colour ChangeBrightness(Colour colour, int percent) {
  if (percent == 0) return colour;
  const int target = percent > 0 ? 255 : 0;
  // Only the magnitude counts, capped at 100: -150 takes every channel all the way to 0.
  percent = std::min(percent > 0 ? percent : -percent, 100);
  // The top byte is masked through unchanged; only the three channels move.
  return (colour & 0xFF000000u) | MakeColour(Towards(RedOf(colour), target, percent),
                                             Towards(GreenOf(colour), target, percent),
                                             Towards(BlueOf(colour), target, percent));
}

namespace {

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Digits only, at most eight of them; empty for anything else.
std::optional<uint32_t> HexNumber(std::string_view digits) {
  // More than eight digits cannot fit 32 bits, so the text is rejected rather than left to wrap.
  if (digits.empty() || digits.size() > 8) return std::nullopt;
  uint32_t value = 0;
  for (char c : digits) {
    const int digit = HexDigitValue(c);
    if (digit < 0) return std::nullopt;
    // Each digit shifts in four bits: "1A" gives 0x1, then 0x1A = 26.
    value = value << 4 | static_cast<uint32_t>(digit);
  }
  return value;
}

bool SameLettersIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // Only ASCII letters are folded; every other byte must match exactly.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Floating point puts 1.05 / 0.05 a hair below 21: levels and the shown
// figure allow that much, far less than any two 8-bit colours differ by.
constexpr double kRoundingSlack = 1e-6;

// A ratio computed as 4.4999999 therefore counts as reaching 4.5.
bool Reaches(double ratio, double level) { return ratio + kRoundingSlack >= level; }

double LinearChannel(uint8_t byte) {
  const double c = byte / 255.0;
  // Linearises an sRGB channel: byte 0 gives 0 and byte 255 gives 1.
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

std::optional<Colour> ParseColour(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  if (text.front() == '#') {
    // The text must be exactly "#" and six characters; HexNumber then rejects any that are not
    // digits.
    if (text.size() != 7) return std::nullopt;
    const auto rgb = HexNumber(text.substr(1));
    if (!rgb) return std::nullopt;
    // "#123456" gives 0x123456, so red is 0x12, green 0x34 and blue 0x56.
    return MakeColour(static_cast<uint8_t>(*rgb >> 16), static_cast<uint8_t>(*rgb >> 8),
                      static_cast<uint8_t>(*rgb));
  }
  if (text.front() == '$') {
    // From one to eight digits are taken as the raw value, so "$FF" is pure red, 0x000000FF.
    const auto value = HexNumber(text.substr(1));
    // The top byte of the constant notation is always 00 for a screen colour.
    if (!value || (*value & 0xFF000000u)) return std::nullopt;
    return Colour{*value};
  }
  for (const NamedColour& named : kNamedColours)
    if (SameLettersIgnoringCase(text, named.name)) return named.value;
  return std::nullopt;
}

double RelativeLuminance(Colour colour) {
  // Weighted sum of the linear channels: white gives 1, black gives 0.
  return 0.2126 * LinearChannel(RedOf(colour)) + 0.7152 * LinearChannel(GreenOf(colour)) +
         0.0722 * LinearChannel(BlueOf(colour));
}

double ContrastRatio(Colour first, Colour second) {
  const double a = RelativeLuminance(first), b = RelativeLuminance(second);
  // Taking max and min makes the order of the two colours irrelevant. Black and white give (1 +
  // 0.05) / (0 + 0.05) = 21.
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

ContrastVerdict JudgeContrast(Colour first, Colour second) {
  ContrastVerdict verdict;
  verdict.ratio = ContrastRatio(first, second);
  verdict.aa = Reaches(verdict.ratio, 4.5);
  verdict.aaLarge = Reaches(verdict.ratio, 3.0);
  verdict.aaa = Reaches(verdict.ratio, 7.0);
  // aaaLarge uses the same test and level as aa, so the two flags are always equal.
  verdict.aaaLarge = Reaches(verdict.ratio, 4.5);
  return verdict;
}

double RatioHundredths(double ratio) {
  // 3.998 gives floor(399.8) / 100 = 3.99. The slack lets a ratio computed a hair below 21 show as
  // 21.00.
  return std::floor((ratio + kRoundingSlack) * 100.0) / 100.0;
}

std::string RatioText(double ratio) {
  char buffer[16];
  // snprintf cuts the text at the buffer's size; ratios from ContrastRatio need at most five
  // characters ("21.00").
  std::snprintf(buffer, sizeof buffer, "%.2f", RatioHundredths(ratio));
  return buffer;
}

// Halving truncates: 800, 400, 200, 100, 50, 25, 12, 6, and it stays at 6 from then on.
int ZoomIn(int level) { return level <= kSmallestZoomLevel ? level : level / 2; }

// Doubling from 6 gives 12, 24, 48, 96, 192, 384, 768, then 1536 is capped to 800.
int ZoomOut(int level) { return std::min(level * 2, kLargestZoomLevel); }

int ZoomedExtent(int magnifierExtent, int level) {
  // A 200-pixel magnifier at level 50 copies 100 pixels. At level 6, a 40-pixel one would get 2,
  // which is raised to 3.
  return std::max(3, magnifierExtent * level / 100);
}

}  // namespace quilbo
