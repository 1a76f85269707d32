#pragma once
// Writing to the console or to a pipe: UTF-8 into pipes and files, UTF-16 into
// a real console so that any script shows correctly.
#include <string>
#include <string_view>

namespace quilbo::cli {

void Out(std::string_view utf8);
void Err(std::string_view utf8);

}  // namespace quilbo::cli
