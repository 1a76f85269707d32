#pragma once
// What the accessibility interfaces say about a window or a point, and the
// contrast of two colours; exit codes as in commands.h.
#include "cli/commands.h"

namespace quilbo::cli {

int Accessible(const Arguments& args, bool json);  // accessible HANDLE | --point X Y
int Contrast(const Arguments& args, bool json);    // contrast COLOUR COLOUR

}  // namespace quilbo::cli
