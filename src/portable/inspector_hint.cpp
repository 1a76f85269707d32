#include "portable/inspector_hint.h"

namespace quilbo {

namespace {

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Byte offset just past the first `count` code points, or npos when the text
// has no more than `count` of them.
std::size_t OffsetAfterCodePoints(std::string_view text, std::size_t count) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsContinuationByte(text[i])) continue;
    if (seen == count) return i;
    ++seen;
  }
  return std::string_view::npos;
}

}  // namespace

std::string InspectorEditHint(std::string_view value) {
  std::size_t cut = OffsetAfterCodePoints(value, kInspectorHintMaxChars);
  if (cut != std::string_view::npos) {
    std::string hint(value.substr(0, cut));
    hint += "\r\n[...]";
    return hint;
  }
  std::string hint;
  hint.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\r' && i + 1 < value.size() && value[i + 1] == '\n') {
      hint += "@@";
      ++i;
    } else {
      hint += value[i];
    }
  }
  return hint;
}

}  // namespace quilbo
