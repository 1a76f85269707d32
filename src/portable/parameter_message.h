#pragma once
// The text of the parameter message a second start sends to the running
// instance: one parameter as it stands, several each followed by CR LF.
// The text is UTF-8, so parameters in any script survive the hand-over.
#include <cstdint>
#include <string>
#include <vector>

namespace quilbo {

std::string BuildParameterText(const std::vector<std::string>& parameters);

// Splits a received text back into parameters. With count 1 the whole text is
// the one parameter; otherwise lines end at CR LF, CR or LF and a final line
// break adds no empty line.
std::vector<std::string> SplitParameterText(uint64_t count, const std::string& text);

}  // namespace quilbo
