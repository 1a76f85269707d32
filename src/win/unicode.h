#pragma once
// Conversions at the edge between Win32 (UTF-16) and the portable core (UTF-8).
#include <string>
#include <string_view>

namespace quilbo::win {

std::string Narrow(std::wstring_view text);   // UTF-16 -> UTF-8
std::wstring Widen(std::string_view text);    // UTF-8 -> UTF-16
std::wstring FromAnsi(std::string_view text); // system code page -> UTF-16

}  // namespace quilbo::win
