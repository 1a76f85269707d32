/*
 * Checks the colour helpers: splitting a colour into bytes, writing it as HTML or as a constant,
 * reading such text back, shifting brightness by a percentage, stepping and applying zoom levels,
 * and judging the contrast of two colours by relative luminance. A constant is either a name from
 * the named-colour table or a $00 hex form. Each case table runs in a loop with SCOPED_TRACE
 * naming the failing row. The last parsing test reads back every notation the writers produce.
 */
#include "portable/colours.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

namespace quilbo {
namespace {

TEST(ColourNotations, ShowBytesHtmlAndConstant) {
  struct Case {
    Colour colour;
    const char* red;
    const char* green;
    const char* blue;
    const char* html;
    const char* constant;
  };
  // The hex constant lists blue, green and red after $00, the reverse of the HTML order. Only an
  // exact match with a named colour gives a name, so #A4A0A0, which is clMedGray with red and blue
  // swapped, stays in hex.
  const Case cases[] = {
      {MakeColour(0x12, 0x34, 0x56), "12", "34", "56", "#123456", "$00563412"},
      {MakeColour(0xFF, 0x00, 0x00), "FF", "00", "00", "#FF0000", "clRed"},
      {0, "00", "00", "00", "#000000", "clBlack"},
      {MakeColour(0xab, 0xcd, 0xef), "AB", "CD", "EF", "#ABCDEF", "$00EFCDAB"},
      {MakeColour(0xA0, 0xA0, 0xA4), "A0", "A0", "A4", "#A0A0A4", "clMedGray"},
      {MakeColour(0xA4, 0xA0, 0xA0), "A4", "A0", "A0", "#A4A0A0", "$00A0A0A4"},
      {MakeColour(0x01, 0x02, 0x03), "01", "02", "03", "#010203", "$00030201"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.html);
    EXPECT_EQ(ByteText(RedOf(c.colour)), c.red);
    EXPECT_EQ(ByteText(GreenOf(c.colour)), c.green);
    EXPECT_EQ(ByteText(BlueOf(c.colour)), c.blue);
    EXPECT_EQ(HtmlNotation(c.colour), c.html);
    // ColorToHtml gives the HTML notation without its leading #.
    EXPECT_EQ(ColorToHtml(c.colour), std::string(c.html).substr(1));
    EXPECT_EQ(ConstantNotation(c.colour), c.constant);
  }
}

TEST(ColourNotations, EveryNamedColourIsNamedByItsRow) {
  struct Row {
    const char* name;
    const char* html;
  };
  const Row rows[] = {
      {"clBlack", "#000000"}, {"clMaroon", "#800000"},     {"clGreen", "#008000"},
      {"clOlive", "#808000"}, {"clNavy", "#000080"},       {"clPurple", "#800080"},
      {"clTeal", "#008080"},  {"clGray", "#808080"},       {"clSilver", "#C0C0C0"},
      {"clRed", "#FF0000"},   {"clLime", "#00FF00"},       {"clYellow", "#FFFF00"},
      {"clBlue", "#0000FF"},  {"clFuchsia", "#FF00FF"},    {"clAqua", "#00FFFF"},
      {"clWhite", "#FFFFFF"}, {"clMoneyGreen", "#C0DCC0"}, {"clSkyBlue", "#A6CAF0"},
      {"clCream", "#FFFBF0"}, {"clMedGray", "#A0A0A4"},
  };
  // NamedColours is checked in this exact order, and its values must all differ, since a repeated
  // value could map back to only one name.
  ASSERT_EQ(NamedColours().size(), std::size(rows));
  std::set<Colour> seen;
  for (size_t i = 0; i < std::size(rows); ++i) {
    const NamedColour& named = NamedColours()[i];
    EXPECT_STREQ(named.name, rows[i].name);
    EXPECT_EQ(HtmlNotation(named.value), rows[i].html) << named.name;
    EXPECT_EQ(ConstantNotation(named.value), rows[i].name);
    EXPECT_TRUE(seen.insert(named.value).second) << named.name << " repeats a colour";
  }
}

TEST(ChangeBrightness, MovesEachByteTowardWhiteOrBlack) {
  const Colour maroon = MakeColour(0x80, 0, 0);
  const Colour sample = MakeColour(0x12, 0x34, 0x56);
  struct Case {
    Colour colour;
    int percent;
    const char* html;
  };
  // A positive percent moves each byte up by (255 − byte) × percent / 100, and a negative one
  // moves it down by byte × percent / 100, each quotient truncated toward zero.
  const Case cases[] = {
      {maroon, 50, "#BF7F7F"},  // 128 + 6350/100, 12750/100
      {maroon, 0, "#800000"},    {maroon, 100, "#FFFFFF"},
      {maroon, -100, "#000000"}, {maroon, 250, "#FFFFFF"},  // beyond 100 counts as 100
      {maroon, -250, "#000000"}, {maroon, -50, "#400000"},
      {sample, 1, "#143657"},    // 18 + 237/100 = 20, 52 + 203/100 = 54, 86 + 169/100 = 87
      {sample, -1, "#123456"},   // -18/100 truncates to 0: a step of 1 % changes nothing
      {sample, -99, "#010101"},  // 18 - 17, 52 - 51, 86 - 85: truncation stays above black
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.percent) + " " + HtmlNotation(c.colour));
    EXPECT_EQ(HtmlNotation(ChangeBrightness(c.colour, c.percent)), c.html);
  }
}

TEST(ChangeBrightness, KeepsTheTopByte) {
  // The top byte is kept as it is, and only the three colour bytes change.
  const Colour systemish = 0x80000005u;
  EXPECT_EQ(ChangeBrightness(systemish, 0), systemish);
  EXPECT_EQ(ChangeBrightness(systemish, 100) & 0xFF000000u, 0x80000000u);
  EXPECT_EQ(ChangeBrightness(systemish, 100) & 0xFFFFFFu, 0xFFFFFFu);
}

// Zoom in shows less of the screen (it magnifies), zoom out more.
TEST(Zoom, InHalvesTheLevelDownToSixOutDoublesItUpToTheLimit) {
  // Halving 25 gives 12 and then 6, and 6 stays at 6 because the level never drops below six.
  // Doubling stops at 800, so 768 becomes 800 and 800 stays.
  int level = kInitialZoomLevel;
  const int inSteps[] = {25, 12, 6, 6};
  for (int expected : inSteps) EXPECT_EQ(level = ZoomIn(level), expected);
  const int outSteps[] = {12, 24, 48, 96, 192, 384, 768, 800, 800};
  for (int expected : outSteps) EXPECT_EQ(level = ZoomOut(level), expected);
  EXPECT_EQ(ZoomIn(800), 400);
}

TEST(Zoom, AreaFollowsTheLevelButNeverDropsBelowThreePixels) {
  struct Case {
    int extent, level, area;
  };
  // The area is extent × level / 100, truncated, but at least 3: 115 × 50 / 100 = 57, while 40 × 6
  // / 100 = 2 is raised to 3.
  const Case cases[] = {{100, 50, 50},   {115, 50, 57}, {100, 6, 6}, {115, 6, 6},
                        {100, 800, 800}, {40, 6, 3},    {10, 6, 3},  {0, 50, 3}};
  for (const Case& c : cases)
    EXPECT_EQ(ZoomedExtent(c.extent, c.level), c.area) << c.extent << " at " << c.level;
}

}  // namespace
}  // namespace quilbo

namespace quilbo {
namespace {

// Pairs whose ratios the WCAG 2 formula is known for (checkers publish them:
// black on white is 21:1, #767676 is the lightest grey on white that reaches
// 4.5:1, pure red on white stays just under 4:1), with the levels they pass.
TEST(Contrast, ReferencePairsGiveTheirRatiosAndLevels) {
  // The rows bracket the thresholds: AA needs 4.5, large AA 3, AAA 7 and large AAA 4.5. So 4.5422
  // passes AA but not AAA, and 2.9953 fails even large AA.
  struct Case {
    const char* first;
    const char* second;
    double ratio;  // the exact ratio to four decimals
    const char* shown;
    bool aa, aaLarge, aaa, aaaLarge;
  };
  // The shown text cuts the ratio to hundredths instead of rounding it: 4.4781 shows 4.47 and
  // 3.9985 shows 3.99.
  const Case cases[] = {
      {"#000000", "#FFFFFF", 21.0, "21.00", true, true, true, true},
      {"#FFFFFF", "#FFFFFF", 1.0, "1.00", false, false, false, false},
      {"#767676", "#FFFFFF", 4.5422, "4.54", true, true, false, true},
      {"#777777", "#FFFFFF", 4.4781, "4.47", false, true, false, false},
      {"#FF0000", "#FFFFFF", 3.9985, "3.99", false, true, false, false},
      {"#0000FF", "#FFFFFF", 8.5925, "8.59", true, true, true, true},
      {"#008000", "#FFFFFF", 5.1374, "5.13", true, true, false, true},
      {"#595959", "#FFFFFF", 7.0047, "7.00", true, true, true, true},
      {"#5A5A5A", "#FFFFFF", 6.8969, "6.89", true, true, false, true},
      {"#949494", "#FFFFFF", 3.0335, "3.03", false, true, false, false},
      {"#959595", "#FFFFFF", 2.9953, "2.99", false, false, false, false},
      {"#FFFF00", "#FFFFFF", 1.0738, "1.07", false, false, false, false},
      {"#000000", "#FF0000", 5.2520, "5.25", true, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " on " + c.second);
    const Colour first = *ParseColour(c.first), second = *ParseColour(c.second);
    // Each pair is judged both ways round, so the verdict must not depend on which colour comes
    // first.
    for (const ContrastVerdict& v : {JudgeContrast(first, second), JudgeContrast(second, first)}) {
      EXPECT_NEAR(v.ratio, c.ratio, 0.00005);
      EXPECT_EQ(RatioText(v.ratio), c.shown);
      // RatioHundredths truncates the same way, so it equals the shown text read as a number.
      EXPECT_DOUBLE_EQ(RatioHundredths(v.ratio), std::stod(c.shown));
      EXPECT_EQ(v.aa, c.aa);
      EXPECT_EQ(v.aaLarge, c.aaLarge);
      EXPECT_EQ(v.aaa, c.aaa);
      EXPECT_EQ(v.aaaLarge, c.aaaLarge);
    }
  }
}

TEST(Contrast, LuminanceRunsFromBlackToWhiteThroughTheLinearKnee) {
  EXPECT_DOUBLE_EQ(RelativeLuminance(MakeColour(0, 0, 0)), 0.0);
  EXPECT_DOUBLE_EQ(RelativeLuminance(MakeColour(255, 255, 255)), 1.0);
  // 10/255 lies under the knee (0.03928): divided by 12.92, not raised.
  EXPECT_NEAR(RelativeLuminance(MakeColour(10, 10, 10)), 10 / 255.0 / 12.92, 1e-12);
  // Green weighs most, blue least.
  EXPECT_NEAR(RelativeLuminance(MakeColour(0, 255, 0)), 0.7152, 1e-12);
  EXPECT_NEAR(RelativeLuminance(MakeColour(0, 0, 255)), 0.0722, 1e-12);
}

TEST(ColourNotations, ParseWhatThePickerShows) {
  struct Case {
    const char* text;
    std::optional<Colour> colour;
  };
  // Accepted forms are # with exactly six hex digits in either case, $ hex whose top byte is zero
  // and which may have fewer than eight digits, and a colour name in any case, with surrounding
  // spaces ignored. Six digits with no prefix are rejected.
  const Case cases[] = {
      {"#123456", MakeColour(0x12, 0x34, 0x56)},
      {"#abcdef", MakeColour(0xAB, 0xCD, 0xEF)},
      {"  #FF0000 ", MakeColour(0xFF, 0, 0)},
      {"$00563412", MakeColour(0x12, 0x34, 0x56)},
      {"$FF", MakeColour(0xFF, 0, 0)},
      {"clRed", MakeColour(0xFF, 0, 0)},
      {"CLMONEYGREEN", MakeColour(0xC0, 0xDC, 0xC0)},
      {"clmedgray", MakeColour(0xA0, 0xA0, 0xA4)},
      {"#12345", std::nullopt},
      {"#1234567", std::nullopt},
      {"#12345G", std::nullopt},
      {"$01563412", std::nullopt},
      {"$123456789", std::nullopt},
      {"$", std::nullopt},
      {"123456", std::nullopt},
      {"clNoSuch", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseColour(c.text), c.colour);
  }
  // Every notation the picker writes reads back as the colour it was made from.
  for (Colour colour : {MakeColour(0x12, 0x34, 0x56), MakeColour(0xA0, 0xA0, 0xA4), Colour{0}}) {
    EXPECT_EQ(ParseColour(HtmlNotation(colour)), colour);
    EXPECT_EQ(ParseColour(ConstantNotation(colour)), colour);
  }
}

}  // namespace
}  // namespace quilbo
