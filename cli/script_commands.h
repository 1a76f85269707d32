#pragma once
// quilbo-cli's script commands: run a script on the live desktop, and write
// the script that finds a window again.
#include "cli/commands.h"

namespace quilbo::cli {

int RunScript(const Arguments& args, bool json);
int GenerateCode(const Arguments& args, bool json);

}  // namespace quilbo::cli
