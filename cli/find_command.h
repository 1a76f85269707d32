#pragma once
// quilbo-cli's window search; exit codes as in commands.h.
#include "cli/commands.h"

namespace quilbo::cli {

int Find(const Arguments& args, bool json);  // find [--title T] [--class C]

}  // namespace quilbo::cli
