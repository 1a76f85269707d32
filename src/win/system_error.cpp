/*
 * Writes a byte buffer to a file, replacing any earlier contents, and turns a system error code
 * into readable text. The write loop covers the whole buffer in one or more calls. The text is the
 * system's message, or a plain fallback when the system has none.
 */
#include "win/file_io.h"

#include "win/handles.h"

namespace quilbo::win {

bool WriteWholeFile(const std::wstring& path, std::string_view bytes) {
  UniqueFileHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  while (!bytes.empty()) {
    // Each call writes at most 0x40000000 bytes, so the length always fits the DWORD that
    // WriteFile takes. Larger buffers are written over several calls.
    DWORD chunk = bytes.size() > 0x40000000u ? 0x40000000u : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    // A call that reports zero bytes written counts as failure, so the loop cannot spin forever
    // without making progress.
    if (!::WriteFile(file.get(), bytes.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

std::wstring SystemErrorText(DWORD error) {
  wchar_t* buffer = nullptr;
  DWORD length = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  // When the system has no message for the code, the fallback text is used: for example, code 5
  // with no message becomes "Error 5".
  std::wstring text = length ? std::wstring(buffer, length) : L"Error " + std::to_wstring(error);
  if (buffer) ::LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) text.pop_back();
  return text;
}

}  // namespace quilbo::win
