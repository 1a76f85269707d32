/*
 * Decides which top-level windows a search finds, and writes and reads back the handle shown in a
 * result row. SearchWindows asks the source for each window's class and then its text, once each,
 * and keeps the windows that MatchesSearch accepts. Matching upper-cases only ASCII letters on
 * both sides before a substring search. FormatSearchHandle and ParseSearchHandle carry a handle
 * through the "$" hex form and back.
 */
#include "portable/window_search.h"

#include <charconv>
#include <cstdio>

namespace quilbo {

std::string AsciiUpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

bool MatchesSearch(const WindowSearchCriteria& criteria, std::string_view windowText,
                   std::string_view windowClass) {
  // An empty criterion skips its test, so two empty criteria find every window.
  if (!criteria.title.empty() &&
      AsciiUpperCase(windowText).find(AsciiUpperCase(criteria.title)) == std::string::npos)
    return false;
  if (!criteria.className.empty() &&
      AsciiUpperCase(windowClass).find(AsciiUpperCase(criteria.className)) == std::string::npos)
    return false;
  return true;
}

std::string FormatSearchHandle(uint32_t handle) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "$%08X", static_cast<unsigned>(handle));
  return buffer;
}

std::optional<uint32_t> ParseSearchHandle(std::string_view cell) {
  int base = 10;
  // Without "$" the cell is read as decimal, so "672" and "$000002A0" both give 672.
  if (cell.starts_with('$')) {
    cell.remove_prefix(1);
    base = 16;
  }
  if (cell.empty()) return std::nullopt;
  uint32_t value = 0;
  auto [end, error] = std::from_chars(cell.data(), cell.data() + cell.size(), value, base);
  // Trailing text, a sign, or a value too large for 32 bits gives nullopt rather than a partial
  // value.
  if (error != std::errc() || end != cell.data() + cell.size()) return std::nullopt;
  return value;
}

std::vector<WindowSearchRow> SearchWindows(const std::vector<uint32_t>& topLevelWindows,
                                           const WindowSearchCriteria& criteria,
                                           const WindowSearchSource& source) {
  std::vector<WindowSearchRow> rows;
  for (uint32_t handle : topLevelWindows) {
    // The braced initializers run left to right, so the class is always asked before the text.
    WindowSearchRow row{source.className(handle), source.text(handle), handle};
    if (MatchesSearch(criteria, row.text, row.className)) rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace quilbo
