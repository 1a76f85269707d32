#pragma once
// Splitting a command line the way the program's own start-up reads it, and
// the "\SKIN n" option that picks a built-in skin.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quilbo {

// The next argument from pos on, pos moved past it; nothing at the end of the
// text. Characters 1 to 32 separate arguments outside quotes; a double quote
// toggles quoting and is dropped; 2n backslashes before a quote give n
// backslashes and leave the quote to toggle, 2n+1 give n and a literal quote;
// backslashes before anything else stay as they are.
std::optional<std::string> NextCmdLineArg(std::string_view commandLine, size_t& pos);

// Every argument, the program name first.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

// The skin index (from 0) a "\SKIN n" pair chooses among skinCount skins, n
// counted from 1; the last valid pair wins; nothing when none is valid. The
// arguments are those after the program name.
std::optional<int> SkinFromCommandLine(const std::vector<std::string>& arguments, int skinCount);

}  // namespace quilbo
