#pragma once
// Writing to the console or to a pipe: UTF-8 into pipes and files, UTF-16 into
// a real console so that any script shows correctly.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quilbo::cli {

void Out(std::string_view utf8);
void Err(std::string_view utf8);

// Every command writes its JSON document through here, so that one rule
// decides how JSON is laid out for all of them: one compact line, whose size
// grows only with what it holds, or indented by two spaces per level after
// SetPrettyJson (--pretty). Text that is no valid UTF-8 is written with
// U+FFFD in its place, so every parser reads the document.
void OutJson(const nlohmann::json& document);
void SetPrettyJson(bool pretty);
// One record of a stream (JSON Lines): one compact line, written at once so
// that a reader of the pipe sees it as it happens.
void OutJsonLine(const nlohmann::json& record);

}  // namespace quilbo::cli
