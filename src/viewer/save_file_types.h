#pragma once
// The save dialog's file types: the filter of each page and the rule that
// rewrites the typed name when the user picks another type.
#include <string>
#include <string_view>

namespace quilbo::viewer {

// The extension of the filter's entry (from 1) in a "Name|*.ext|Name|*.ext"
// filter: the pattern after "*.". Empty when there is no such entry.
std::wstring FilterExtension(std::wstring_view filter, int index);

// The typed name with its extension replaced by `extension` (a name without
// one gets it appended). An empty name stays empty.
std::wstring NameForFileType(std::wstring_view name, std::wstring_view extension);

// The filter in the form the file dialog wants: '|' becomes '\0', with the
// closing double '\0'.
std::wstring DialogFilter(std::wstring_view filter);

}  // namespace quilbo::viewer
