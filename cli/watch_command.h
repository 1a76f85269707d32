#pragma once
// quilbo-cli watch: the desktop's changes as they happen; exit codes as in commands.h.
#include "cli/commands.h"

namespace quilbo::cli {

int Watch(const Arguments& args, bool json);  // watch [HANDLE] [--seconds S]

}  // namespace quilbo::cli
