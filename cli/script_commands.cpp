/*
 * Runs a script file through ScriptHost, with console callbacks wired to stdout, stderr and stdin,
 * and generates find-window script code for a handle. RunScript reads the file as bytes, drops a
 * UTF-8 byte order mark, and either collects the script's printed lines into a JSON array or
 * prints each one as it comes. The run outcome then becomes exit code 0, 1 or 2.
 */
#include "cli/script_commands.h"

#include <windows.h>

#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/output.h"
#include "core/window_system.h"
#include "script/find_window_code.h"
#include "script/script_host.h"
#include "win/unicode.h"

namespace quilbo::cli {

namespace {

std::optional<std::string> ReadScriptFile(const std::wstring& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  std::string bytes = text.str();
  // These three bytes are the UTF-8 byte order mark; they are stripped so they do not reach the
  // script text.
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.erase(0, 3);
  return bytes;
}

std::wstring FullPath(const std::wstring& path) {
  wchar_t full[MAX_PATH * 4] = {};
  const DWORD length = ::GetFullPathNameW(path.c_str(), MAX_PATH * 4, full, nullptr);
  // GetFullPathNameW returns 0 on failure and the needed size when the buffer is too small; in
  // either case the path is kept as given.
  return length > 0 && length < MAX_PATH * 4 ? std::wstring(full, length) : path;
}

const char* OutcomeName(script::RunOutcome outcome) {
  switch (outcome) {
    case script::RunOutcome::Finished:
      return "finished";
    case script::RunOutcome::RuntimeError:
      return "runtime error";
    case script::RunOutcome::Stopped:
      return "stopped";
    case script::RunOutcome::LoadFailed:
      return "load failed";
    case script::RunOutcome::NoCode:
      return "no code";
    case script::RunOutcome::CompileFailed:
      return "compile failed";
    case script::RunOutcome::Ignored:
      break;
  }
  return "ignored";
}

}  // namespace

int RunScript(const Arguments& args, bool json) {
  if (args.size() != 1) {
    Err("usage: quilbo-cli run FILE.pas [--json]\n");
    return 1;
  }
  const std::wstring fileName = FullPath(win::Widen(args[0]));
  const std::optional<std::string> source = ReadScriptFile(fileName);
  if (!source) {
    Err("quilbo-cli: cannot read " + args[0] + "\n");
    return 1;
  }
  nlohmann::ordered_json lines = nlohmann::ordered_json::array();
  script::ScriptConsole console;
  // In JSON mode lines are held until the run ends and go out in one document; in text mode each
  // line goes to stdout at once.
  console.addLine = [&](const std::wstring& line) {
    if (json)
      lines.push_back(win::Narrow(line));
    else
      Out(win::Narrow(line) + "\n");
  };
  // The question goes to stderr so stdout keeps only the script's output; end of input gives
  // nullopt, and a trailing CR from a CR LF line is dropped.
  console.readLine = [](const std::wstring& question) -> std::optional<std::wstring> {
    Err(win::Narrow(question) + "\n");
    std::string answer;
    if (!std::getline(std::cin, answer)) return std::nullopt;
    if (answer.ends_with('\r')) answer.pop_back();
    return win::Widen(answer);
  };
  script::ScriptHost host(console);
  const script::RunOutcome outcome =
      host.btnCompileClick(win::Widen(*source), fileName, /*userStarted=*/false);
  if (json) {
    nlohmann::ordered_json result;
    result["lines"] = lines;
    result["outcome"] = OutcomeName(outcome);
    OutJson(result);
  }
  // Finished gives 0, a runtime error or a stop gives 2, and every outcome where the script did
  // not run gives 1. The JSON is already written, so it appears even when the run fails.
  switch (outcome) {
    case script::RunOutcome::Finished:
      return 0;
    case script::RunOutcome::RuntimeError:
    case script::RunOutcome::Stopped:
      Err(std::string("quilbo-cli: the script ended with a ") + OutcomeName(outcome) + "\n");
      return 2;
    default:
      Err(std::string("quilbo-cli: the script did not run: ") + OutcomeName(outcome) + "\n");
      return 1;
  }
}

int GenerateCode(const Arguments& args, bool json) {
  unsigned long value = 0;
  bool useGetDlgItem = false;
  bool handleGiven = false;
  bool usage = false;
  // "--getdlgitem" may appear anywhere; the first number is the handle, and a second number or any
  // other word is a usage error.
  for (const std::string& arg : args) {
    if (arg == "--getdlgitem")
      useGetDlgItem = true;
    else if (!handleGiven && ParseHandle(arg, value))
      handleGiven = true;
    else
      usage = true;
  }
  if (usage || !handleGiven) {
    Err("usage: quilbo-cli gencode HANDLE [--getdlgitem] [--json]\n");
    return 1;
  }
  const std::optional<std::wstring> code =
      script::GenerateFindWindowCode(HandleFromValue(static_cast<uint32_t>(value)), useGetDlgItem);
  // An empty result means the handle is no window, which gives exit 2.
  if (!code) {
    Err("quilbo-cli: " + std::to_string(value) + " is no window\n");
    return 2;
  }
  if (json) {
    nlohmann::ordered_json result;
    result["handle"] = value;
    result["script"] = win::Narrow(*code);
    OutJson(result);
  } else {
    Out(win::Narrow(*code));
  }
  return 0;
}

}  // namespace quilbo::cli
