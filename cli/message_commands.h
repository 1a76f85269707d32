#pragma once
// quilbo-cli's message log and message sending; exit codes as in commands.h.
#include "cli/commands.h"

namespace quilbo::cli {

// messages HANDLE [--children | --thread | --process] [--only NAMES] [--skip NAMES]
//          [--quiet-noise] [--count N] [--seconds S] [--ring RECORDS]
int Messages(const Arguments& args, bool json);
// send HANDLE MESSAGE [WPARAM] [LPARAM] [--post] [--timeout MS]
int Send(const Arguments& args, bool json);

}  // namespace quilbo::cli
