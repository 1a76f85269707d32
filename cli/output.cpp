/*
 * Sends UTF-8 text to standard output or standard error, turning it into UTF-16 for a real console
 * and passing the bytes through otherwise. JSON is laid out compact, or indented when
 * SetPrettyJson has set the flag before OutJson is called.
 */
#include "cli/output.h"

#include <windows.h>

#include "win/unicode.h"

namespace quilbo::cli {

namespace {

void Write(DWORD which, std::string_view utf8) {
  HANDLE h = ::GetStdHandle(which);
  if (!h || h == INVALID_HANDLE_VALUE) return;
  DWORD mode = 0;
  // GetConsoleMode succeeds only on a console handle, so a pipe or file falls through to the raw
  // byte write below.
  if (::GetConsoleMode(h, &mode)) {
    std::wstring wide = win::Widen(utf8);
    DWORD written = 0;
    ::WriteConsoleW(h, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return;
  }
  DWORD written = 0;
  ::WriteFile(h, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
}

}  // namespace

void Out(std::string_view utf8) { Write(STD_OUTPUT_HANDLE, utf8); }
void Err(std::string_view utf8) { Write(STD_ERROR_HANDLE, utf8); }

namespace {

bool prettyJson = false;

std::string JsonText(const nlohmann::json& document, int indent) {
  return document.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace

void SetPrettyJson(bool pretty) { prettyJson = pretty; }

void OutJson(const nlohmann::json& document) { Out(JsonText(document, prettyJson ? 2 : -1)); }

void OutJsonLine(const nlohmann::json& record) { Out(JsonText(record, -1)); }

}  // namespace quilbo::cli
