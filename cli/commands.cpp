/*
 * Holds the helpers the commands share: handle parsing, resolving the target window with its exit
 * codes, and one-line escaping of values. It also holds the inspect and version commands. Inspect
 * reads the inspector's values once and writes them as JSON or as named rows; --all appends the
 * facts from facts_commands.
 */
#include "cli/commands.h"

#include <windows.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "cli/facts_commands.h"
#include "cli/output.h"
#include "core/system_facts.h"
#include "core/window_system.h"
#include "inspector/inspector_values.h"
#include "portable/text_forms.h"
#include "portable/texts/texts.h"
#include "win/unicode.h"

namespace quilbo::cli {

// ParseHandleText yields a 32-bit value, which is widened into value only on success, so value is
// untouched on failure.
bool ParseHandle(const std::string& text, unsigned long& value) {
  uint32_t parsed = 0;
  if (!ParseHandleText(text, parsed)) return false;
  value = parsed;
  return true;
}

// The window a command acts on, or null after the message that says why.
HWND TargetWindow(const std::string& arg, const char* usage, int& exitCode) {
  unsigned long value = 0;
  if (!ParseHandle(arg, value)) {
    Err(usage);
    exitCode = 1;
    return nullptr;
  }
  // An unreadable handle gives exit code 1 with the usage text. A readable handle that is not a
  // live window gives exit code 2.
  HWND hwnd = HandleFromValue(static_cast<uint32_t>(value));
  if (!::IsWindow(hwnd)) {
    Err("quilbo-cli: " + arg + " is no window\n");
    exitCode = 2;
    return nullptr;
  }
  return hwnd;
}

// Escapes CR, LF and tab, so "a\r\nb" becomes the six characters a\r\nb. Other characters pass
// unchanged, a backslash included, so the result cannot always be turned back into the original.
std::string OneLine(std::string_view value) {
  std::string line;
  for (char c : value) {
    if (c == '\r')
      line += "\\r";
    else if (c == '\n')
      line += "\\n";
    else if (c == '\t')
      line += "\\t";
    else
      line += c;
  }
  return line;
}

int Inspect(const Arguments& args, bool json) {
  const bool all = std::find(args.begin(), args.end(), "--all") != args.end();
  const char* usage = "usage: quilbo-cli inspect HANDLE [--all] [--json]\n";
  // --all may appear anywhere, but the handle must come first.
  if (args.size() != (all ? 2u : 1u) || args[0] == "--all") {
    Err(usage);
    return 1;
  }
  int exitCode = 0;
  HWND hwnd = TargetWindow(args[0], usage, exitCode);
  if (!hwnd) return exitCode;
  InspectorValues v = ReadInspectorValues(hwnd);
  if (json) {
    nlohmann::ordered_json o;
    o["captionText"] = win::Narrow(v.CaptionText);
    o["className"] = win::Narrow(v.ClassName);
    o["handle"] = v.Handle;
    o["parentHandle"] = v.ParentHandle;
    o["controlId"] = v.ControlID;
    o["coordinates"] = v.Coordinates;
    o["client"] = v.Client;
    o["size"] = v.Size;
    o["visible"] = v.Visible;
    o["enabled"] = v.Enabled;
    o["unicode"] = v.Unicode;
    o["processPath"] = win::Narrow(v.ProcessPath);
    o["processId"] = v.ProcessID;
    o["threadId"] = v.ThreadID;
    if (all) AddFactsJson(hwnd, o);
    OutJson(o);
    return 0;
  }
  std::string text;
  // One line per property: control characters in a value (a multi-line edit)
  // are written as \r, \n, \t. --json gives the exact text.
  auto row = [&text](const char* name, const std::string& value) {
    // Row names in the interface language, from the inspector's own table.
    text += texts::kObjectInspector.Has(name) ? texts::kObjectInspector.Text(name) : name;
    text += ": " + OneLine(value) + "\n";
  };
  row("strsCAPTION", win::Narrow(v.CaptionText));
  row("strsCLASS_NAME", win::Narrow(v.ClassName));
  row("Handle", std::to_string(v.Handle));
  row("Parent Handle", std::to_string(v.ParentHandle));
  row("Control ID", std::to_string(v.ControlID));
  row("strCOORDINATES", v.Coordinates);
  row("Client (x,y)", v.Client);
  row("strsWIDTH_HEIGHT", v.Size);
  row("Visible", BoolToText(v.Visible));
  row("Enabled", BoolToText(v.Enabled));
  row("Unicode", BoolToText(v.Unicode));
  row("strPROCESSPATH", win::Narrow(v.ProcessPath));
  row("strPROCESSID", FormatId(v.ProcessID));
  row("Thread ID", FormatId(v.ThreadID));
  // Appends the style, class and process sections from FactsText.
  if (all) text += FactsText(hwnd);
  Out(text);
  return 0;
}

int Version(const Arguments& args, bool json) {
  if (!args.empty()) {
    Err("usage: quilbo-cli version [--json]\n");
    return 1;
  }
  FileVersion fv;
  std::string version = "unknown";
  // When the file version cannot be read, the version stays "unknown", and the OS name is printed
  // either way.
  if (GetFileVersion(GetOwnExePath(), fv))
    version = std::to_string(fv.Major) + "." + std::to_string(fv.Minor) + "." +
              std::to_string(fv.Release) + "." + std::to_string(fv.Build);
  OsVersionName os = GetOSVersionName();
  if (json) {
    nlohmann::ordered_json o;
    o["version"] = version;
    o["osCode"] = os.code;
    o["osName"] = os.name;
    OutJson(o);
  } else {
    Out("Quilbo " + version + "\n" + os.name + "\n");
  }
  return 0;
}

}  // namespace quilbo::cli
