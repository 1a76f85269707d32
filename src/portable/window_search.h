#pragma once
// The rules of the window search: which top-level windows a title and a class
// criterion find, and how a result row writes and reads back its handle.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quilbo {

// Only a to z are upper-cased; every other character, accented letters
// included, stays as it is.
std::string AsciiUpperCase(std::string_view text);

struct WindowSearchCriteria {
  std::string title;      // UTF-8; empty: any title
  std::string className;  // UTF-8; empty: any class
};

// Each criterion is a substring test that ignores ASCII case; both must pass.
bool MatchesSearch(const WindowSearchCriteria& criteria, std::string_view windowText,
                   std::string_view windowClass);

struct WindowSearchRow {
  std::string className;
  std::string text;
  uint32_t handle = 0;
};

// "$" and exactly eight upper-case hex digits: 672 gives "$000002A0".
std::string FormatSearchHandle(uint32_t handle);
// The third cell back to the handle: "$" marks hexadecimal, otherwise decimal.
std::optional<uint32_t> ParseSearchHandle(std::string_view cell);

// What the search asks of each window; a source may answer "" for a window
// whose thread has stopped answering.
struct WindowSearchSource {
  std::function<std::string(uint32_t)> className;
  std::function<std::string(uint32_t)> text;
};

// The matching windows in the order given. The text is read once per window,
// the class once; nothing else is asked.
std::vector<WindowSearchRow> SearchWindows(const std::vector<uint32_t>& topLevelWindows,
                                           const WindowSearchCriteria& criteria,
                                           const WindowSearchSource& source);

}  // namespace quilbo
