#pragma once
// The hint of the object inspector's button edit: a tool tip must stay one
// readable line for short values and must not flood the screen for long ones.
#include <cstddef>
#include <string>
#include <string_view>

namespace quilbo {

// Values longer than this many characters are cut in the hint.
inline constexpr std::size_t kInspectorHintMaxChars = 999;

// Every CR LF becomes "@@"; a value of more than kInspectorHintMaxChars
// characters (code points, UTF-8 in and out) gives instead its first
// kInspectorHintMaxChars characters, then CR LF, then "[...]".
std::string InspectorEditHint(std::string_view value);

}  // namespace quilbo
