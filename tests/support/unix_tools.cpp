/*
 * Runs Unix programs from a Windows test process under Wine and collects what they print. TempFile
 * makes unique temporary names, and UnixPath turns them into Unix paths for the shell.
 * RunUnixCommand starts /bin/sh through Wine's Z: drive. The shell sends output and errors to one
 * file and writes the exit status to a ".part" file, which it renames only at the end, while this
 * side polls for the renamed file. PythonJson writes the JSON and a small script to temporary
 * files and runs python3 on them through RunUnixCommand.
 */
#include "support/unix_tools.h"

#include <windows.h>

#include <fstream>
#include <sstream>

#include "win/unicode.h"

namespace quilbo::test {

namespace {

// A file that cannot be opened gives an empty string.
std::string ReadWholeFile(const std::wstring& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

std::wstring TempFile(const std::wstring& name) {
  static unsigned counter = 0;
  wchar_t folder[MAX_PATH] = {};
  ::GetTempPathW(MAX_PATH, folder);
  // With process id 4242 and a third call for "a.txt", the name is "<temp>4242_3_a.txt";
  // GetTempPathW's result already ends in a backslash.
  return std::wstring(folder) + std::to_wstring(::GetCurrentProcessId()) + L"_" +
         std::to_wstring(++counter) + L"_" + name;
}

std::string UnixPath(const std::wstring& windowsPath) {
  using ToUnix = char*(CDECL*)(const wchar_t*);
  const HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
  // The export exists only in Wine's kernel32; elsewhere the lookup fails and the result is empty.
  const auto toUnix = reinterpret_cast<ToUnix>(
      reinterpret_cast<void*>(::GetProcAddress(kernel, "wine_get_unix_file_name")));
  if (!toUnix) return {};
  char* unix = toUnix(windowsPath.c_str());
  if (!unix) return {};
  std::string path = unix;
  ::HeapFree(::GetProcessHeap(), 0, unix);
  return path;
}

std::optional<std::string> RunUnixCommand(const std::string& command, unsigned timeoutMs) {
  const std::wstring output = TempFile(L"unix_output.txt");
  // Removing the status file first makes its appearance the only sign that the shell has finished.
  const std::wstring status = TempFile(L"unix_status.txt");
  ::DeleteFileW(status.c_str());
  // The status file appears only once the output is complete.
  const std::string script = "( " + command + " ) > '" + UnixPath(output) + "' 2>&1; echo $? > '" +
                             UnixPath(status) + ".part'; mv '" + UnixPath(status) + ".part' '" +
                             UnixPath(status) + "'";
  // Z: is Wine's drive for the Unix root; the script sits inside double quotes, which is why the
  // command may contain none.
  std::wstring commandLine = L"Z:\\bin\\sh -c \"" + win::Widen(script) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
    return std::nullopt;
  if (process.hProcess) ::CloseHandle(process.hProcess);
  if (process.hThread) ::CloseHandle(process.hThread);
  // Polls every 50 ms; the default 30000 ms allows at most 600 checks.
  for (unsigned waited = 0; waited < timeoutMs; waited += 50) {
    if (::GetFileAttributesW(status.c_str()) != INVALID_FILE_ATTRIBUTES) {
      const std::string exitCode = ReadWholeFile(status);
      std::string text = ReadWholeFile(output);
      ::DeleteFileW(status.c_str());
      ::DeleteFileW(output.c_str());
      // Exit codes are 0 to 255, so only a status of 0 starts with "0": "0\n" passes, while "1\n"
      // or an empty file gives nothing.
      if (exitCode.rfind("0", 0) != 0) return std::nullopt;
      return text;
    }
    ::Sleep(50);
  }
  return std::nullopt;
}

std::optional<std::string> PythonJson(const std::string& text, const std::string& expression) {
  const std::wstring document = TempFile(L"document.json");
  const std::wstring script = TempFile(L"load_json.py");
  // Each temporary stream is flushed and closed at the end of its statement, before Python reads
  // the file.
  std::ofstream(document.c_str(), std::ios::binary) << text;
  std::ofstream(script.c_str(), std::ios::binary)
      << "import json, sys\n"
         "d = json.load(open(sys.argv[1], encoding='utf-8'))\n"
         "print("
      << expression << ")\n";
  std::optional<std::string> printed = RunUnixCommand(
      "/usr/bin/python3 '" + UnixPath(script) + "' '" + UnixPath(document) + "'", 120000);
  ::DeleteFileW(document.c_str());
  ::DeleteFileW(script.c_str());
  // Drops the one newline that print adds, so "3\n" becomes "3".
  if (printed && !printed->empty() && printed->back() == '\n') printed->pop_back();
  return printed;
}

}  // namespace quilbo::test
