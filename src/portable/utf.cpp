/*
 * Converts text between UTF-8 and UTF-16 by hand, going through code points. ToUtf8 joins
 * surrogate pairs and hands each code point to AppendUtf8, while FromUtf8 reads a lead byte and
 * its continuation bytes and splits code points above U+FFFF back into surrogate pairs. Malformed
 * input on either side becomes U+FFFD. The two ShownPart forms cut a text to a limit without
 * splitting a character.
 */
#include "portable/utf.h"

#include <cstdint>

namespace quilbo {

namespace {

// Writes one code point as 1 to 4 bytes, with the length chosen by the range tests; U+00E9 is
// below 0x800 and gives 0xC3 0xA9.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        // Joins a surrogate pair into one code point: D83D DE00 gives 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600, and i then skips the low half.
        c = 0x10000 + ((c - 0xD800) << 10) + (char32_t{text[i + 1]} - 0xDC00);
        ++i;
      } else {
        // A high surrogate with no low one after it becomes U+FFFD, and the next unit is read on
        // its own.
        c = kReplacement;
      }
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      c = kReplacement;
    }
    AppendUtf8(out, c);
  }
  return out;
}

std::u16string FromUtf8(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    auto b = static_cast<uint8_t>(text[i]);
    // cp starts as the replacement character, and len 0 marks a byte that cannot begin a
    // character.
    char32_t cp = kReplacement;
    size_t len = 1;
    if (b < 0x80) {
      cp = b;
    } else if ((b & 0xE0) == 0xC0) {
      len = 2;
      cp = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      len = 3;
      cp = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      len = 4;
      cp = b & 0x07;
    } else {
      len = 0;  // a stray continuation or invalid lead byte
    }
    bool valid = len > 0 && i + len <= text.size();
    for (size_t k = 1; valid && k < len; ++k) {
      auto cont = static_cast<uint8_t>(text[i + k]);
      if ((cont & 0xC0) != 0x80)
        valid = false;
      else
        cp = (cp << 6) | (cont & 0x3F);
    }
    // Refuses overlong forms, so C0 80 (value 0 in two bytes) gives U+FFFD; surrogate values and
    // values above 0x10FFFF are refused as well.
    static constexpr char32_t kMinForLength[] = {0, 0, 0x80, 0x800, 0x10000};
    if (valid && (cp < kMinForLength[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
      valid = false;
    if (!valid) {
      out += static_cast<char16_t>(kReplacement);
      // Only the lead byte is consumed, so E2 41 gives U+FFFD followed by 'A', and each leftover
      // continuation byte gives its own U+FFFD.
      i += 1;
      continue;
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      // 0x1F600 - 0x10000 = 0xF600, which splits into D83D and DE00.
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
    i += len;
  }
  return out;
}

std::string_view ShownPart(std::string_view text, size_t maxChars) {
  size_t chars = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool continuation = (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
    // Counts lead bytes only and cuts before the lead byte of character maxChars+1: with maxChars
    // 2, "aéb" is cut at byte 3, leaving "aé".
    if (!continuation && chars++ == maxChars) return text.substr(0, i);
  }
  return text;
}

std::u16string_view ShownPart(std::u16string_view text, size_t maxChars) {
  // This form counts UTF-16 units, so a surrogate pair uses two of maxChars, and the result can be
  // one unit short of the limit.
  if (text.size() <= maxChars) return text;
  size_t end = maxChars;
  // A high surrogate at the cut would be drawn as a broken character.
  if (end > 0 && text[end - 1] >= 0xD800 && text[end - 1] <= 0xDBFF) --end;
  return text.substr(0, end);
}

}  // namespace quilbo
