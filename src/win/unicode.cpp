/*
 * Converts text between Win32's 16-bit strings, UTF-8 and the system code page; the UTF-8 pair
 * reuses the portable UTF-16 routines by reading the same bytes as the other character type.
 */
#include "win/unicode.h"

#include <windows.h>

#include "portable/utf.h"

namespace quilbo::win {

// wchar_t is 16 bits on Windows, so the portable UTF-16 code serves directly.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

std::string Narrow(std::wstring_view text) {
  return ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}

std::wstring Widen(std::string_view text) {
  auto wide = FromUtf8(text);
  return std::wstring(reinterpret_cast<const wchar_t*>(wide.data()), wide.size());
}

std::wstring FromAnsi(std::string_view text) {
  if (text.empty()) return {};
  // With a null buffer the call returns only the length needed; if it fails it returns 0, so the
  // result stays empty.
  int n = ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

}  // namespace quilbo::win
