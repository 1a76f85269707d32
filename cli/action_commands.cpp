/*
 * Implements act, settext, kill and sysinfo. Each command checks all its arguments before touching
 * a window, and TargetWindow resolves the handle. The core helper then performs the action, and
 * Report prints the state re-read from the window afterwards. Errors go to stderr with exit code 1
 * for usage problems and 2 when the target refuses, does not answer or is gone.
 */
#include "cli/action_commands.h"

#include <windows.h>

#include <algorithm>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "cli/output.h"
#include "core/window_actions.h"
#include "core/window_system.h"
#include "system/computer_info.h"
#include "win/unicode.h"

namespace quilbo::cli {

namespace {

const char* YesNo(bool value) { return value ? "True" : "False"; }

// Prints the state an action leaves behind: "name: value", or JSON.
int Report(HWND hwnd, const std::string& action, const char* state, bool value, bool json) {
  // JSON always holds the handle and action, and adds the state key only when a state is given.
  // With no state, the text output prints nothing at all.
  if (json) {
    nlohmann::ordered_json o;
    o["handle"] = HandleValue(hwnd);
    o["action"] = action;
    if (state) o[state] = value;
    OutJson(o);
  } else if (state) {
    Out(std::string(state) + ": " + YesNo(value) + "\n");
  }
  return 0;
}

// Recursive: an object entry gets a members array of its nested entries, and any other entry gets
// a value. No entry gets both.
nlohmann::ordered_json EntryJson(const system::InfoEntry& entry) {
  nlohmann::ordered_json o;
  o["name"] = win::Narrow(entry.Name);
  if (entry.IsObject) {
    o["members"] = nlohmann::ordered_json::array();
    for (const system::InfoEntry& member : entry.Members) o["members"].push_back(EntryJson(member));
  } else {
    o["value"] = win::Narrow(entry.Value);
  }
  return o;
}

}  // namespace

int Act(const Arguments& args, bool json) {
  constexpr char kUsage[] =
      "usage: quilbo-cli act close|closecontrol|hide|show|toggle-enabled|topmost|flash HANDLE "
      "[--kill] [--json]\n";
  // --kill is taken out wherever it appears, so the rest must be exactly the action and the
  // handle.
  Arguments rest;
  bool kill = false;
  for (const std::string& arg : args) {
    if (arg == "--kill")
      kill = true;
    else
      rest.push_back(arg);
  }
  if (rest.size() != 2) {
    Err(kUsage);
    return 1;
  }
  const std::string& action = rest[0];
  static const char* const kActions[] = {"close",          "closecontrol", "hide", "show",
                                         "toggle-enabled", "topmost",      "flash"};
  // --kill is accepted only with close, so "act hide 123 --kill" is a usage error.
  if (std::find(std::begin(kActions), std::end(kActions), action) == std::end(kActions) ||
      (kill && action != "close")) {
    Err(kUsage);
    return 1;
  }
  int exitCode = 0;
  HWND hwnd = TargetWindow(rest[1], kUsage, exitCode);
  if (!hwnd) return exitCode;

  if (action == "close") {
    // A control ignores WM_CLOSE, so the rule that follows would end the
    // whole program the control belongs to: only when asked for by name.
    if ((::GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) != 0 && !kill) {
      Err("quilbo-cli: " + rest[1] +
          " is a control; closing it would end its whole program (add --kill to do so)\n");
      return 1;
    }
    // Ends the window's process when the window does not close within a second.
    const bool processEnded = CloseWindowOrProcess(hwnd);
    return Report(hwnd, action, "processEnded", processEnded, json);
  }
  if (action == "closecontrol") {
    // exists is whether the handle is still a window after CloseControl, so false means the
    // control went away.
    CloseControl(hwnd);
    return Report(hwnd, action, "exists", ::IsWindow(hwnd) != FALSE, json);
  }
  ActionResult result = ActionResult::Done;
  const char* state = nullptr;
  bool value = false;
  if (action == "hide" || action == "show") {
    result = SetVisible(hwnd, action == "show");
    state = "visible";
    // The state is read from the window after the action, so it shows the real outcome rather than
    // the one requested.
    value = ::IsWindowVisible(hwnd) != FALSE;
  } else if (action == "toggle-enabled") {
    result = ToggleEnabled(hwnd);
    state = "enabled";
    value = ::IsWindowEnabled(hwnd) != FALSE;
  } else if (action == "topmost") {
    result = ToggleTopMost(hwnd);
    state = "topmost";
    value = (::GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
  } else {
    // Flash leaves no state: state stays null, so text output is empty and JSON carries only the
    // handle and action.
    FlashControl(hwnd);
  }
  // Checked after the state was read; in these cases the value read is dropped.
  if (result == ActionResult::NotAnswering) {
    Err("quilbo-cli: " + rest[1] + " is not answering; nothing was done\n");
    return 2;
  }
  if (result == ActionResult::Gone) {
    Err("quilbo-cli: " + rest[1] + " is no window\n");
    return 2;
  }
  return Report(hwnd, action, state, value, json);
}

int SetText(const Arguments& args, bool json) {
  constexpr char kUsage[] = "usage: quilbo-cli settext HANDLE TEXT [--json]\n";
  if (args.size() != 2) {
    Err(kUsage);
    return 1;
  }
  int exitCode = 0;
  HWND hwnd = TargetWindow(args[0], kUsage, exitCode);
  if (!hwnd) return exitCode;
  // text must outlive the send, because its pointer goes in lParam.
  const std::wstring text = win::Widen(args[1]);
  DWORD_PTR result = 0;
  const SendOutcome outcome = SendWithTimeout(
      hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), kTextTimeoutMs, &result);
  if (outcome == SendOutcome::TimedOut) {
    Err("quilbo-cli: " + args[0] + " did not answer\n");
    return 2;
  }
  // WM_SETTEXT returns FALSE when the window refuses the text, so a delivered message can still
  // fail here.
  if (outcome == SendOutcome::Failed || result == FALSE) {
    Err("quilbo-cli: " + args[0] + " did not take the text\n");
    return 2;
  }
  // On success, text mode prints nothing.
  if (json) return Report(hwnd, "settext", nullptr, false, json);
  return 0;
}

int Kill(const Arguments& args, bool json) {
  // An empty name is refused as bad usage.
  if (args.size() != 1 || args[0].empty()) {
    Err("usage: quilbo-cli kill NAME [--json]\n");
    return 1;
  }
  // Every process with that file name, never this one nor one Windows needs.
  const TerminationReport report = TerminateProcessesByName(win::Widen(args[0]));
  // The JSON is written even when nothing was ended. Processes left alone are reported on stderr
  // in both modes, and exit code 2 follows whenever nothing ended.
  if (json) {
    nlohmann::ordered_json o;
    o["name"] = args[0];
    o["ended"] = report.Ended;
    o["leftAlone"] = nlohmann::ordered_json::array();
    for (const std::wstring& process : report.LeftAlone)
      o["leftAlone"].push_back(win::Narrow(process));
    OutJson(o);
  }
  for (const std::wstring& process : report.LeftAlone)
    Err("quilbo-cli: " + win::Narrow(process) + " left alone: Windows or this program needs it\n");
  if (!report.Ended) {
    Err("quilbo-cli: no process " + args[0] + " was ended\n");
    return 2;
  }
  return 0;
}

int SystemInfo(const Arguments& args, bool json) {
  // --html is accepted only as the sole argument. When json is set, JSON is written and --html has
  // no effect.
  const bool html = args.size() == 1 && args[0] == "--html";
  if (!args.empty() && !html) {
    Err("usage: quilbo-cli sysinfo [--html | --json]\n");
    return 1;
  }
  if (json) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const std::wstring& category : system::ComputerInfoCategories()) {
      // Each category is wrapped as an object entry whose members are that category's entries, so
      // the output is an array of named groups.
      system::InfoEntry entry{category, L"", true, system::ReadComputerInfoCategory(category)};
      out.push_back(EntryJson(entry));
    }
    OutJson(out);
    return 0;
  }
  std::wstring text;
  // Lines are joined with CRLF, and the whole text is narrowed once at the end.
  for (const std::wstring& line : system::ExportSystemInfoLines(html)) text += line + L"\r\n";
  Out(win::Narrow(text));
  return 0;
}

}  // namespace quilbo::cli
