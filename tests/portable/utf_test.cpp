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

}  // namespace
}  // namespace quilbo
