/*
 * Splits a command line into arguments. NextCmdLineArg skips separators, then reads up to the next
 * unquoted separator, resolving quotes and runs of backslashes. SplitCommandLine calls it
 * repeatedly, each call resuming where the last one left pos, until it returns nothing.
 * SkinFromCommandLine scans the split arguments for "\SKIN" followed by a number.
 */
#include "portable/command_line.h"

#include <charconv>

namespace quilbo {

namespace {

bool IsSeparator(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  // The cast keeps bytes above 127 from turning negative, so they stay part of an argument.
  return u >= 1 && u <= 32;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> NextCmdLineArg(std::string_view text, size_t& pos) {
  // A NUL ends the text, as it ends the C string the system hands over.
  text = text.substr(0, text.find('\0'));
  while (pos < text.size() && IsSeparator(text[pos])) ++pos;
  if (pos >= text.size()) return std::nullopt;
  std::string arg;
  bool quoted = false;
  // Inside quotes, separators join the argument. An open quote at the end of the text still ends
  // it.
  while (pos < text.size() && (quoted || !IsSeparator(text[pos]))) {
    char c = text[pos];
    if (c == '\\') {
      size_t run = 0;
      while (pos < text.size() && text[pos] == '\\') ++run, ++pos;
      if (pos < text.size() && text[pos] == '"') {
        arg.append(run / 2, '\\');
        if (run % 2 == 1) {
          arg += '"';
          ++pos;
        }
      } else {
        // A run not followed by a quote is copied whole, so "c:\dir\" keeps its backslashes.
        arg.append(run, '\\');
      }
    } else if (c == '"') {
      // A quote only toggles and is dropped: "a b"c gives the single argument a bc.
      quoted = !quoted;
      ++pos;
    } else {
      arg += c;
      ++pos;
    }
  }
  return arg;
}

std::vector<std::string> SplitCommandLine(std::string_view commandLine) {
  std::vector<std::string> args;
  size_t pos = 0;
  while (std::optional<std::string> arg = NextCmdLineArg(commandLine, pos))
    args.push_back(std::move(*arg));
  return args;
}

std::optional<int> SkinFromCommandLine(const std::vector<std::string>& arguments, int skinCount) {
  std::optional<int> chosen;
  // i + 1 < size means a "\SKIN" in last place has no value and is ignored.
  for (size_t i = 0; i + 1 < arguments.size(); ++i) {
    // The option name matches in any letter case, so "\skin" also works.
    if (!EqualsIgnoringAsciiCase(arguments[i], "\\SKIN")) continue;
    const std::string& number = arguments[i + 1];
    int k = 0;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), k);
    // The value must be wholly digits, with an optional leading minus; "2x", "+2" and " 2" are
    // skipped.
    if (number.empty() || error != std::errc() || end != number.data() + number.size()) continue;
    // A later valid pair overwrites an earlier one. With three skins, "\SKIN 2 \SKIN 9" gives
    // index 1, because 9 is out of range.
    if (k >= 1 && k <= skinCount) chosen = k - 1;
  }
  return chosen;
}

}  // namespace quilbo
