/*
 * Checks how parameter lists are joined into one text and split back: one parameter travels bare,
 * several each end with CR LF, and the split is told the count so it knows which form it is
 * reading.
 */
#include "portable/parameter_message.h"

#include <gtest/gtest.h>

namespace quilbo {
namespace {

using Lines = std::vector<std::string>;

TEST(ParameterMessage, BuildsOneParameterBareAndSeveralWithLineBreaks) {
  EXPECT_EQ(BuildParameterText({"x"}), "x");
  EXPECT_EQ(BuildParameterText({"a", "b"}), "a\r\nb\r\n");
}

TEST(ParameterMessage, RoundTripsWhatASecondStartSends) {
  const Lines cases[] = {{"x"}, {"a", "b"}, {"C:\\Program Files\\x.txt", "Grüße", "日本"}};
  for (const auto& params : cases)
    EXPECT_EQ(SplitParameterText(params.size(), BuildParameterText(params)), params);
}

TEST(ParameterMessage, SplitsOnEveryLineBreakKind) {
  EXPECT_EQ(SplitParameterText(3, "a\rb\nc"), (Lines{"a", "b", "c"}));
  EXPECT_EQ(SplitParameterText(2, "a\r\n\r\nb\r\n"), (Lines{"a", "", "b"}));
  // With one parameter the text is taken whole, line breaks and all.
  EXPECT_EQ(SplitParameterText(1, "a\r\nb"), (Lines{"a\r\nb"}));
  // Empty text with a count above one yields no items at all.
  EXPECT_EQ(SplitParameterText(2, ""), Lines{});
}

}  // namespace
}  // namespace quilbo
