#pragma once
// UTF-8 <-> UTF-16 without the platform, so the core and the Win32 layer agree
// on one conversion. Invalid input becomes U+FFFD instead of being dropped.
#include <string>
#include <string_view>

namespace quilbo {

std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);

}  // namespace quilbo
