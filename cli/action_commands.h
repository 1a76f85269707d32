#pragma once
// quilbo-cli's window actions, process end and system information; exit
// codes as in commands.h.
#include "cli/commands.h"

namespace quilbo::cli {

// act close|closecontrol|hide|show|toggle-enabled|topmost|flash HANDLE
int Act(const Arguments& args, bool json);
int SetText(const Arguments& args, bool json);     // settext HANDLE TEXT
int Kill(const Arguments& args, bool json);        // kill NAME
int SystemInfo(const Arguments& args, bool json);  // sysinfo [--html]

}  // namespace quilbo::cli
