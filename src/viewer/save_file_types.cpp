/*
 * Turns a '|'-separated filter string into three things: the extension of a chosen entry, the
 * typed name rewritten to that extension, and the NUL-separated form the file dialog takes.
 */
#include "viewer/save_file_types.h"

#include <vector>

namespace quilbo::viewer {

std::wstring FilterExtension(std::wstring_view filter, int index) {
  if (index < 1) return {};
  std::vector<std::wstring_view> parts;
  size_t start = 0;
  // Splits on every '|' and keeps empty parts, so names and patterns stay paired; a trailing '|'
  // yields a final empty part.
  while (start <= filter.size()) {
    const size_t bar = filter.find(L'|', start);
    const size_t end = bar == std::wstring_view::npos ? filter.size() : bar;
    parts.push_back(filter.substr(start, end - start));
    if (bar == std::wstring_view::npos) break;
    start = bar + 1;
  }
  // Entry i (from 1) has its pattern at part 2i−1: for "Text|*.txt|Web|*.htm;*.html" and index 2,
  // part 3 is "*.htm;*.html", which gives "htm".
  const size_t patternIndex = static_cast<size_t>(index) * 2 - 1;
  if (patternIndex >= parts.size()) return {};
  const std::wstring_view pattern = parts[patternIndex];
  const size_t star = pattern.find(L"*.");
  if (star == std::wstring_view::npos) return {};
  std::wstring_view extension = pattern.substr(star + 2);
  // A pattern list ("*.htm;*.html") gives its first extension.
  extension = extension.substr(0, extension.find(L';'));
  return std::wstring(extension);
}

std::wstring NameForFileType(std::wstring_view name, std::wstring_view extension) {
  if (name.empty()) return {};
  const size_t separator = name.find_last_of(L"\\/:");
  const size_t dot = name.rfind(L'.');
  // A dot counts only after the last separator: "C:\a.b\name" becomes "C:\a.b\name.png", not
  // "C:\a.png".
  const bool hasExtension =
      dot != std::wstring_view::npos && (separator == std::wstring_view::npos || dot > separator);
  std::wstring result(hasExtension ? name.substr(0, dot) : name);
  result += L'.';
  result += extension;
  return result;
}

std::wstring DialogFilter(std::wstring_view filter) {
  std::wstring result(filter);
  for (wchar_t& c : result)
    if (c == L'|') c = L'\0';
  // Together with the string's own terminator, this gives the closing double NUL.
  result.push_back(L'\0');
  return result;
}

}  // namespace quilbo::viewer
