#pragma once
// quilbo-cli's window tree and window list commands; exit codes as in commands.h.
#include "cli/commands.h"

namespace quilbo::cli {

int Tree(const Arguments& args, bool json);     // tree [HANDLE] [--columns] [--html FILE]
int Path(const Arguments& args, bool json);     // path HANDLE [--columns] [--html FILE]
int Windows(const Arguments& args, bool json);  // windows [--invisible]

}  // namespace quilbo::cli
