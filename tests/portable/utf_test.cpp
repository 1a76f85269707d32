/*
 * Tests the UTF-8 and UTF-16 conversions and ShownPart's cut. Bad input in either direction
 * becomes U+FFFD. ShownPart counts characters in UTF-8, so one "ü" is two bytes but counts as 1,
 * while in UTF-16 it counts code units and stops before a surrogate pair that would not fit.
 */
#include "portable/utf.h"

#include <gtest/gtest.h>

namespace quilbo {
namespace {

TEST(Utf, RoundTripsEveryPlane) {
  const std::u16string samples[] = {u"", u"abc", u"Grüße, Ærø", u"日本語のウィンドウ", u"\U0001F600 emoji"};
  for (const auto& s : samples) EXPECT_EQ(FromUtf8(ToUtf8(s)), s);
  EXPECT_EQ(ToUtf8(u"\u00fc"), "\xC3\xBC");
  EXPECT_EQ(ToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
}

TEST(Utf, BrokenInputBecomesReplacementCharacters) {
  EXPECT_EQ(ToUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");     // lone high surrogate
  EXPECT_EQ(FromUtf8("a\xC3"), u"a\uFFFD");                             // cut sequence
  EXPECT_EQ(FromUtf8("\xC0\xAF"), u"\uFFFD\uFFFD");                     // overlong '/'
  EXPECT_EQ(FromUtf8("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");           // encoded surrogate
  EXPECT_EQ(FromUtf8("\x80z"), u"\uFFFDz");
}

TEST(Utf, ShownPartCutsOnlyBetweenCharacters) {
  struct Case {
    std::string_view text;
    size_t max;
    std::string_view shown;
  } const cases[] = {
      {"abc", 5, "abc"},
      {"abc", 3, "abc"},
      {"abcdef", 3, "abc"},
      {"\xC3\xBC\xC3\xBCx", 1, "\xC3\xBC"},
      {"a\xF0\x9F\x98\x80" "b", 2, "a\xF0\x9F\x98\x80"},
      {"abc", 0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ShownPart(c.text, c.max), c.shown) << c.text;

  EXPECT_EQ(ShownPart(std::u16string_view(u"a\U0001F600b"), 2), u"a");  // no half pair
  EXPECT_EQ(ShownPart(std::u16string_view(u"a\U0001F600b"), 3), u"a\U0001F600");
  EXPECT_EQ(ShownPart(std::u16string_view(u"abc"), 9), u"abc");

  const std::string huge(5u << 20, 'x');
  // Without a limit, ShownPart cuts a 5 MiB string of 'x' to exactly kShownTextMaxChars.
  EXPECT_EQ(ShownPart(huge).size(), kShownTextMaxChars);
}

}  // namespace
}  // namespace quilbo
