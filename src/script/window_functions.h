#pragma once
// The fourteen functions every script may call, implemented on the live
// window system.
#include "script/script_host.h"

namespace quilbo::script {

void RegisterWindowFunctions(pascal::Runtime& runtime, const ScriptConsole& console);

}  // namespace quilbo::script
