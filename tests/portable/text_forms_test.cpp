/*
 * Tests the text forms used for shown values: IDs in decimal and hex, rectangles with position and
 * size, flag words, parsing of typed handles and numbers grouped by a locale's separators. Each
 * test feeds fixed inputs, including the extremes of the integer ranges, and compares the exact
 * strings.
 */
#include "portable/text_forms.h"

#include <gtest/gtest.h>

#include <limits>

namespace quilbo {
namespace {

TEST(TextForms, IdsShowDecimalThenUpperCaseHexWithoutLeadingZeros) {
  // 1234 is 0x4D2, so the hex part is "$4D2", with no zero padding.
  EXPECT_EQ(FormatId(1234), "1234 ($4D2)");
  EXPECT_EQ(FormatId(255), "255 ($FF)");
  EXPECT_EQ(FormatId(0), "0 ($0)");
  // IDs are unsigned: the top bit must not turn into a minus sign.
  EXPECT_EQ(FormatId(0xFFFFFFFFu), "4294967295 ($FFFFFFFF)");
}

TEST(TextForms, RectanglePositionAndSize) {
  Rect r{10, 20, 310, 220};
  EXPECT_EQ(FormatRect(r), "(10, 20, 310, 220)");
  EXPECT_EQ(FormatPosition(r), "(10, 20)");
  // The size is right minus left by bottom minus top: 310 - 10 = 300 and 220 - 20 = 200.
  EXPECT_EQ(FormatSize(r), "300 x 200");

  Rect offScreen{-32000, -32000, -31840, -31972};  // a minimised window's rectangle
  EXPECT_EQ(FormatRect(offScreen), "(-32000, -32000, -31840, -31972)");
  EXPECT_EQ(FormatSize(offScreen), "160 x 28");

  constexpr int32_t lo = std::numeric_limits<int32_t>::min();
  constexpr int32_t hi = std::numeric_limits<int32_t>::max();
  // hi - lo is 4294967295, which does not fit in int32, so the width must be computed in a wider
  // type to print correctly.
  EXPECT_EQ(FormatSize(Rect{lo, lo, hi, hi}), "4294967295 x 4294967295");
}

TEST(TextForms, FlagsInBothForms) {
  EXPECT_EQ(BoolToText(true), "True");
  EXPECT_EQ(BoolToText(false), "False");
  EXPECT_EQ(YesNoText(true, Language::German), "Ja");
  EXPECT_EQ(YesNoText(false, Language::German), "Nein");
  EXPECT_EQ(YesNoText(true, Language::English), "Yes");
  EXPECT_EQ(YesNoText(false, Language::English), "No");
}

TEST(TextForms, HandleTextsParseOnlyWhenTheyAreNumbers) {
  struct Case {
    const char* text;
    bool ok;
    uint32_t value;
  };
  const Case cases[] = {
      {"1234", true, 1234},
      {"$4D2", true, 1234},
      {"0x4d2", true, 1234},
      {"0X4D2", true, 1234},
      {"4294967295", true, 0xFFFFFFFF},
      {"0", true, 0},
      {"4294967296", false, 0},
      {"", false, 0},
      {"$", false, 0},
      {"-5", false, 0},
      {"+5", false, 0},
      {" 12", false, 0},
      {"12 ", false, 0},
      {"12abc", false, 0},
      {"Fenster", false, 0},
      {"4D2", false, 0},
      {"$FFFFFFFFF", false, 0},
      {"99999999999999999999", false, 0},
  };
  for (const Case& c : cases) {
    // Starting at 77 shows whether a failed parse wrote to the value. A bare "4D2" fails because
    // without "$" or "0x" it is read as decimal; "$FFFFFFFFF" has nine hex digits, more than 32
    // bits.
    uint32_t value = 77;
    EXPECT_EQ(ParseHandleText(c.text, value), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(value, c.ok ? c.value : 77u)
        << '"' << c.text << "\" leaves the value alone on failure";
  }
}

// The About box's memory figure: the locale's separators and grouping, two
// decimals at most, no trailing zeros.
TEST(TextForms, NumbersFollowTheLocalesGroupingAndSeparators) {
  // The fields are the decimal separator, the group separator and the grouping: "3;0" repeats
  // groups of 3, "3;2;0" gives 3 then repeated 2s (1,23,45,67,890), "3;2" groups only 3 then one 2
  // and leaves the rest (12345,67,890), and "0" or "" groups nothing. 999.999 rounds to 1000.00 at
  // two decimals, whose zeros are dropped, giving "1,000".
  const NumberStyle english{".", ",", "3;0"};
  const NumberStyle german{",", ".", "3;0"};
  const NumberStyle swiss{".", "\xE2\x80\x99", "3;0"};  // a right single quote
  struct Case {
    double value;
    NumberStyle style;
    const char* text;
  } cases[] = {
      {24683568.0, english, "24,683,568"},
      {24683568.0, german, "24.683.568"},
      {24683568.5, german, "24.683.568,5"},
      {1234.567, english, "1,234.57"},
      {1234.004, english, "1,234"},
      {999.999, english, "1,000"},
      {0.0, german, "0"},
      {12.0, english, "12"},
      {123.0, english, "123"},
      {1234567.0, swiss,
       "1\xE2\x80\x99"
       "234\xE2\x80\x99"
       "567"},
      {1234567890.0, {".", ",", "3;2;0"}, "1,23,45,67,890"},
      {1234567890.0, {".", ",", "3"}, "1234567,890"},
      {1234567890.0, {".", ",", "3;2"}, "12345,67,890"},
      {1234567.0, {".", ",", "0"}, "1234567"},
      {1234567.0, {".", ",", ""}, "1234567"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatGroupedNumber(c.value, 2, c.style), c.text)
        << c.value << " grouped " << c.style.grouping;
  EXPECT_EQ(FormatGroupedNumber(-5.0, 2, english), "0") << "no figure shown is negative";
}

}  // namespace
}  // namespace quilbo
