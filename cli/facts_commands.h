#pragma once
// The inspector's Styles, Class and Process pages on the command line, and
// style flags changed by name; exit codes as in commands.h.
#include <windows.h>

#include <nlohmann/json.hpp>
#include <string>

#include "cli/commands.h"

namespace quilbo::cli {

// inspect --all: the "styles", "class" and "process" objects added to o.
void AddFactsJson(HWND hwnd, nlohmann::ordered_json& o);
// inspect --all: the three pages as "[Page]" sections of "Name: value" lines
// (the style flags as their names, not one line per check box).
std::string FactsText(HWND hwnd);

int Style(const Arguments& args, bool json);  // style HANDLE (+|-)NAME…

}  // namespace quilbo::cli
