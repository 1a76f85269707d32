#include "portable/text_forms.h"

#include <cstdarg>
#include <cstdio>

namespace quilbo {

namespace {

// GCC 12 has no std::format; the forms are short, so a fixed buffer is plenty.
std::string Printf(const char* format, ...) {
  char buffer[128];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return n < 0 ? std::string() : std::string(buffer, static_cast<size_t>(n) < sizeof buffer ? n : sizeof buffer - 1);
}

}  // namespace

std::string FormatId(uint32_t id) { return Printf("%u ($%X)", static_cast<unsigned>(id), static_cast<unsigned>(id)); }

std::string FormatRect(const Rect& r) {
  return Printf("(%d, %d, %d, %d)", static_cast<int>(r.left), static_cast<int>(r.top),
                static_cast<int>(r.right), static_cast<int>(r.bottom));
}

std::string FormatPosition(const Rect& r) { return Printf("(%d, %d)", static_cast<int>(r.left), static_cast<int>(r.top)); }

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
    if (parsed > 0xFFFFFFFFull) return false;
  }
  value = static_cast<uint32_t>(parsed);
  return true;
}

}  // namespace quilbo
