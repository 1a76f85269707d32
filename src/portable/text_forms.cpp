/*
 * Turns window values into the fixed text forms the header lists, and reads a handle back from
 * text. The ID, rectangle, position and size forms all go through the file-local Printf, which
 * writes into a 128-byte buffer. FormatGroupedNumber builds its text by hand from the style's
 * separators and grouping string. BoolToText and YesNoText return fixed words.
 */
#include "portable/text_forms.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string_view>
#include <vector>

namespace quilbo {

namespace {

// GCC 12 has no std::format; the forms are short, so a fixed buffer is plenty.
std::string Printf(const char* format, ...) {
  char buffer[128];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  // vsnprintf returns the length it wanted to write, so a longer result is cut to the 127
  // characters that fit, and a negative return gives an empty string.
  return n < 0 ? std::string() : std::string(buffer, static_cast<size_t>(n) < sizeof buffer ? n : sizeof buffer - 1);
}

}  // namespace

std::string FormatId(uint32_t id) { return Printf("%u ($%X)", static_cast<unsigned>(id), static_cast<unsigned>(id)); }

std::string FormatRect(const Rect& r) {
  return Printf("(%d, %d, %d, %d)", static_cast<int>(r.left), static_cast<int>(r.top),
                static_cast<int>(r.right), static_cast<int>(r.bottom));
}

std::string FormatPosition(const Rect& r) { return Printf("(%d, %d)", static_cast<int>(r.left), static_cast<int>(r.top)); }

// With left -2147483648 and right 2147483647, the width is 4294967295, which int32 arithmetic
// could not hold.
std::string FormatSize(const Rect& r) {
  // Widened so that extreme rectangles cannot overflow the subtraction.
  return Printf("%lld x %lld", static_cast<long long>(int64_t{r.right} - r.left),
                static_cast<long long>(int64_t{r.bottom} - r.top));
}

std::string BoolToText(bool value) { return value ? "True" : "False"; }

std::string YesNoText(bool value, Language language) {
  if (language == Language::German) return value ? "Ja" : "Nein";
  return value ? "Yes" : "No";
}

std::string FormatGroupedNumber(double value, int maxDecimals, const NumberStyle& style) {
  maxDecimals = std::clamp(maxDecimals, 0, 9);
  // !(value >= 0.0) also catches NaN. Values above 1e18 become 0 as well, which keeps the printed
  // digits well inside the 64-byte buffer.
  if (!(value >= 0.0) || value > 1e18) value = 0.0;  // no figure this program shows
  char digits[64];
  std::snprintf(digits, sizeof digits, "%.*f", maxDecimals, value);
  std::string_view all(digits);
  // The first non-digit is the point, whatever character the C locale prints for it. For example,
  // 1234.5 with 2 decimals prints "1234.50", giving whole "1234" and, once trailing zeros go,
  // fraction "5".
  const size_t point = all.find_first_not_of("0123456789");
  std::string_view whole = all.substr(0, point);
  std::string_view fraction = point == std::string_view::npos ? "" : all.substr(point + 1);
  while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);

  // Group sizes from the right; a trailing 0 repeats the last size.
  std::vector<size_t> sizes;
  bool repeat = false;
  for (char c : style.grouping) {
    if (c < '0' || c > '9') continue;
    if (c == '0') {
      // Semicolons are skipped. A 0 before any size leaves sizes empty with repeat false, so "0"
      // and "" keep the whole part in one group.
      repeat = !sizes.empty();
      break;
    }
    sizes.push_back(static_cast<size_t>(c - '0'));
  }
  std::vector<std::string_view> groups;  // from the right
  size_t end = whole.size();
  for (size_t i = 0; end > 0; ++i) {
    // Without repeat, the digits left after the listed sizes form one last group: "3" turns
    // 1234567 into 567 and 1234.
    if (i >= sizes.size() && !(repeat && !sizes.empty())) {
      groups.push_back(whole.substr(0, end));
      break;
    }
    // With repeat, the last size is reused: "3;2;0" cuts 123456789 into 789, 56, 34, 12. Every
    // size is 1 to 9, so end always shrinks.
    const size_t size = sizes[std::min(i, sizes.size() - 1)];
    const size_t start = end > size ? end - size : 0;
    groups.push_back(whole.substr(start, end - start));
    end = start;
  }
  std::string text;
  // Groups were cut from the right, so they are joined in reverse, with the thousands separator
  // only between them.
  for (size_t i = groups.size(); i-- > 0;) {
    text += groups[i];
    if (i > 0) text += style.thousands;
  }
  if (!fraction.empty()) {
    text += style.decimal;
    text += fraction;
  }
  return text;
}

// "$" or "0x"/"0X" switches to hex. A bare prefix or an empty text fails, and value is written
// only on success.
bool ParseHandleText(std::string_view text, uint32_t& value) {
  uint32_t base = 10;
  if (text.starts_with("$")) {
    text.remove_prefix(1);
    base = 16;
  } else if (text.starts_with("0x") || text.starts_with("0X")) {
    text.remove_prefix(2);
    base = 16;
  }
  if (text.empty()) return false;
  uint64_t parsed = 0;
  for (char c : text) {
    uint32_t digit = 0;
    if (c >= '0' && c <= '9')
      digit = static_cast<uint32_t>(c - '0');
    else if (base == 16 && c >= 'a' && c <= 'f')
      digit = static_cast<uint32_t>(c - 'a' + 10);
    else if (base == 16 && c >= 'A' && c <= 'F')
      digit = static_cast<uint32_t>(c - 'A' + 10);
    else
      return false;
    parsed = parsed * base + digit;
    // Checked after every digit, so parsed is at most 0xFFFFFFFF before the next multiply and the
    // 64-bit product cannot wrap. "4294967296" fails here, and so does "$100000000".
    if (parsed > 0xFFFFFFFFull) return false;
  }
  value = static_cast<uint32_t>(parsed);
  return true;
}

}  // namespace quilbo
