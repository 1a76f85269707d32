#pragma once
// UTF-8 <-> UTF-16 without the platform, so the core and the Win32 layer agree
// on one conversion. Invalid input becomes U+FFFD instead of being dropped.
#include <string>
#include <string_view>

namespace quilbo {

std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);

// The most of one text a row of the tree or the inspector draws: wider than any
// screen, yet a multi-megabyte window text is not converted, measured and
// drawn in full on every paint. The full text stays where it is kept.
inline constexpr size_t kShownTextMaxChars = 4096;

// The start of `text` of at most `maxChars` code points (UTF-8) or UTF-16
// units, never ending inside a character.
std::string_view ShownPart(std::string_view text, size_t maxChars = kShownTextMaxChars);
std::u16string_view ShownPart(std::u16string_view text, size_t maxChars = kShownTextMaxChars);

}  // namespace quilbo
