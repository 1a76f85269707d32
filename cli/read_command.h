#pragma once
// quilbo-cli's control reading command; exit codes as in commands.h.
#include "cli/commands.h"

namespace quilbo::cli {

int Read(const Arguments& args, bool json);  // read HANDLE [--as auto|text|listbox|...]

}  // namespace quilbo::cli
