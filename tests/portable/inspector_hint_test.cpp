/*
 * Checks the text hint for a value in the inspector's editor. Values within kInspectorHintMaxChars
 * characters have each CR LF pair turned into "@@". Longer values are cut at that many characters,
 * counting each UTF-8 sequence once, keep their line breaks, and get "\r\n[...]" appended.
 */
#include "portable/inspector_hint.h"

#include <gtest/gtest.h>

#include <string>

namespace quilbo {
namespace {

std::string Repeat(std::string_view unit, std::size_t times) {
  std::string s;
  for (std::size_t i = 0; i < times; ++i) s += unit;
  return s;
}

TEST(InspectorEditHint, ShortValuesReplaceEveryLineBreak) {
  struct Case {
    const char* value;
    const char* hint;
  };
  // Lone CR or LF stay as they are. In "\r\r\n" only the second CR starts a pair, giving "\r@@".
  const Case cases[] = {
      {"", ""},
      {"plain", "plain"},
      {"a\r\nb", "a@@b"},
      {"\r\n\r\n", "@@@@"},
      {"a\nb\rc", "a\nb\rc"},  // only the pair counts as a line break
      {"x\r", "x\r"},
      {"\r\r\n", "\r@@"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(InspectorEditHint(c.value), c.hint);
  }
}

TEST(InspectorEditHint, LongValuesAreCutAfterTheLimitInCharacters) {
  const std::size_t limit = kInspectorHintMaxChars;
  struct Case {
    const char* name;
    std::string value;
    std::string hint;
  };
  const std::string umlaut = "\xC3\xBC";         // two bytes, one character
  const std::string emoji = "\xF0\x9F\x98\x80";  // four bytes, one character
  // "a\r\n" is three characters per repeat, so 500 repeats are over the limit and are cut without
  // replacing their breaks. The emoji cases show the cut falls on a whole four-byte sequence.
  const Case cases[] = {
      {"exactly the limit stays whole", Repeat("a", limit), Repeat("a", limit)},
      {"one past the limit", Repeat("a", limit + 1), Repeat("a", limit) + "\r\n[...]"},
      {"1500 characters", Repeat("b", 1500), Repeat("b", limit) + "\r\n[...]"},
      {"line breaks stay in a cut value", Repeat("a\r\n", 500), Repeat("a\r\n", 333) + "\r\n[...]"},
      {"multi-byte characters count once", Repeat(umlaut, limit), Repeat(umlaut, limit)},
      {"a cut never splits a character", Repeat(emoji, limit + 5),
       Repeat(emoji, limit) + "\r\n[...]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(InspectorEditHint(c.value), c.hint);
  }
}

}  // namespace
}  // namespace quilbo
