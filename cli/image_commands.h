#pragma once
// quilbo-cli's picture commands: a window's screenshot, its icons as ICO
// files, and the colour of a screen pixel. Exit codes as in commands.h.
#include "cli/commands.h"

namespace quilbo::cli {

int Screenshot(const Arguments& args, bool json);  // screenshot HANDLE FILE
int Icons(const Arguments& args, bool json);       // icons HANDLE DIR
int Pixel(const Arguments& args, bool json);       // pixel X Y

}  // namespace quilbo::cli
