// The SYSTEM unit every Quilbo script sees: the window types, functions and
// constants of the script host. The native runner and tests use it too, so a
// script compiles there exactly as in the program.
#pragma once

#include "engine.h"

#include <string>
#include <vector>

namespace quilbo::pascal {

// Declares the host's types, the fourteen functions (without implementations:
// register them on the Runtime) and the constants. The 216 window-message
// constants can be left out where compile time matters more (fuzzing).
void declareHostUnit(UnitBuilder& unit, bool messageConstants = true);

// Names of the functions declareHostUnit declares, in declaration order.
const std::vector<std::string>& hostFunctionNames();

// The host's source rewrite: ",nil)" -> ", nil)" -> ", _n_)".
std::string rewriteNilArguments(std::string text);

}  // namespace quilbo::pascal
