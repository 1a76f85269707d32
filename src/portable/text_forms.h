#pragma once
// The text forms in which window values are shown everywhere in the program:
// handles in decimal, IDs as "1234 ($4D2)", rectangles, positions, sizes, flags.
#include <cstdint>
#include <string>
#include <string_view>

#include "portable/language.h"

namespace quilbo {

struct Rect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// "1234 ($4D2)": decimal, then upper-case hex without leading zeros.
std::string FormatId(uint32_t id);
// "(10, 20, 310, 220)"
std::string FormatRect(const Rect& r);
// "(10, 20)" from Left and Top
std::string FormatPosition(const Rect& r);
// "300 x 200" from Right - Left and Bottom - Top
std::string FormatSize(const Rect& r);
// Language-neutral "True" / "False".
std::string BoolToText(bool value);
// "Ja"/"Nein" or "Yes"/"No" in the interface language.
std::string YesNoText(bool value, Language language);

// How the user's locale writes a number: its decimal and thousands separators
// and its digit grouping in the form Windows gives it: "3;0" groups by threes
// throughout, "3;2;0" three then twos (12,34,56,789), "3" only the last three
// (1234,567), "0" or "" not at all.
struct NumberStyle {
  std::string decimal = ".";
  std::string thousands = ",";
  std::string grouping = "3;0";
};
// A non-negative number in that style, rounded to at most `maxDecimals`
// decimals, without trailing zeros (nor a separator with none left).
std::string FormatGroupedNumber(double value, int maxDecimals, const NumberStyle& style);

// A window handle as the program writes it ("1234"), or as hex ("$4D2",
// "0x4D2"). False for anything else, a sign included, or above 32 bits.
bool ParseHandleText(std::string_view text, uint32_t& value);

}  // namespace quilbo
