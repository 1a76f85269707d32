#pragma once
// quilbo-cli's process, driver and service lists and the service start and
// stop; exit codes as in commands.h.
#include "cli/commands.h"

namespace quilbo::cli {

int Processes(const Arguments& args, bool json);  // processes
int Drivers(const Arguments& args, bool json);    // drivers
int Services(const Arguments& args, bool json);   // services
int Service(const Arguments& args, bool json);    // service start|stop NAME

}  // namespace quilbo::cli
