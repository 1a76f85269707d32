#pragma once
// The machine's own tools (ImageMagick's identify, convert, import and
// compare) run from a test under Wine, as independent judges of the pictures
// and files the program makes. Wine starts a Unix program from CreateProcess
// but hands back no process handle, so the shell reports its end in a file.
#include <optional>
#include <string>

namespace quilbo::test {

// The Unix path of a Windows path (Wine's wine_get_unix_file_name); empty
// when there is none.
std::string UnixPath(const std::wstring& windowsPath);

// Runs the command line with /bin/sh and returns what it wrote to stdout and
// stderr, or nothing when it did not end within the time or exited non-zero.
// The command must not contain double quotes or backslashes.
std::optional<std::string> RunUnixCommand(const std::string& command, unsigned timeoutMs = 30000);

// Loads the JSON text with Python's own json module, a parser we did not
// write and one with a nesting limit (about 1,000 levels), and prints the
// Python expression `expression` of the document `d` (e.g. "len(d['rows'])").
// Nothing when Python refused the text.
std::optional<std::string> PythonJson(const std::string& text, const std::string& expression);

// A fresh file name in the temporary folder.
std::wstring TempFile(const std::wstring& name);

}  // namespace quilbo::test
