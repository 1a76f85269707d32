/*
 * Runs the watch command: it reads an optional window handle and a duration, checks that the
 * handle is a window, and starts a DesktopWatcher on that window's whole subtree or on the
 * desktop's top-level windows. The watcher's callback signals an auto-reset event, and the loop
 * waits on that event until the deadline. It then takes the queued changes and prints each one as
 * a tab-separated line or a JSON line. Once the watcher reports Ready, a single notice goes to
 * stderr.
 */
#include "cli/watch_command.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "cli/output.h"
#include "core/desktop_watcher.h"
#include "core/window_system.h"
#include "win/handles.h"

namespace quilbo::cli {

namespace {

constexpr char kUsage[] = "usage: quilbo-cli watch [HANDLE] [--seconds S] [--json]\n";
// A day: a watch that is meant to run longer is started again.
constexpr double kLongestWatchSeconds = 86400;

// handleText keeps the handle as the user typed it, so the error message repeats their spelling.
struct WatchArguments {
  std::optional<WindowHandle> handle;
  std::string handleText;
  double seconds = 10;
};

// Each argument must be "--seconds S" or the first handle; a second handle or any other word
// fails, and so does a trailing "--seconds", which then goes to the handle branch.
bool ParseWatchArguments(const Arguments& args, WatchArguments& parsed) {
  for (size_t i = 0; i < args.size(); ++i) {
    unsigned long value = 0;
    if (args[i] == "--seconds" && i + 1 < args.size()) {
      const std::string& text = args[++i];
      size_t used = 0;
      try {
        parsed.seconds = std::stod(text, &used);
      } catch (const std::exception&) {
        return false;
      }
      // "2.5x" leaves used at 3 of 4 characters and fails; !(seconds > 0) also rejects zero,
      // negatives and NaN.
      if (used != text.size() || !(parsed.seconds > 0) || parsed.seconds > kLongestWatchSeconds)
        return false;
    } else if (!parsed.handle && ParseHandle(args[i], value)) {
      parsed.handle = static_cast<WindowHandle>(value);
      parsed.handleText = args[i];
    } else {
      return false;
    }
  }
  return true;
}

// The JSON keys keep this order because the record is ordered; the text form flattens class and
// text with OneLine so that tabs and line breaks cannot split a record.
void Print(const DesktopChange& change, bool json) {
  const WatchedWindow& w = change.window;
  if (json) {
    nlohmann::ordered_json record;
    record["event"] = ChangeName(change.kind);
    record["handle"] = w.handle;
    record["class"] = w.className;
    record["text"] = w.text;
    record["time_us"] = change.timeUs;
    OutJsonLine(record);
    return;
  }
  Out(std::string(ChangeName(change.kind)) + "\t" + std::to_string(w.handle) + "\t" +
      OneLine(w.className) + "\t" + OneLine(w.text) + "\n");
}

}  // namespace

int Watch(const Arguments& args, bool json) {
  WatchArguments parsed;
  if (!ParseWatchArguments(args, parsed)) {
    Err(kUsage);
    return 1;
  }
  // Exit code 2 tells a handle that is no window apart from the usage error's 1.
  if (parsed.handle && !::IsWindow(HandleFromValue(*parsed.handle))) {
    Err("quilbo-cli: " + parsed.handleText + " is no window\n");
    return 2;
  }
  using Clock = std::chrono::steady_clock;
  const Clock::time_point end =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(
                         std::chrono::duration<double>(parsed.seconds));
  win::UniqueHandle changesWaiting(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
  DesktopWatcher::Options options;
  // A window's whole subtree, or the desktop's top-level windows.
  options.root = parsed.handle.value_or(0);
  options.wholeSubtree = parsed.handle.has_value();
  options.wakeInterval = std::chrono::milliseconds(0);
  HANDLE event = changesWaiting.get();
  // Declared after changesWaiting, so it is destroyed first, while the event its callback signals
  // still exists.
  DesktopWatcher watcher(options, [event] { ::SetEvent(event); });
  bool announced = false;
  // ceil keeps a remainder such as 0.3 ms from becoming a zero-length wait; each pass takes every
  // change queued so far.
  for (Clock::time_point now = Clock::now(); now < end; now = Clock::now()) {
    // Woken by changes; until the base is read, every 20 ms to see whether it is.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - now).count();
    ::WaitForSingleObject(event, static_cast<DWORD>(announced ? left : std::min<long long>(left, 20)));
    if (!announced && watcher.Ready()) {
      announced = true;
      // On stderr, so that the changes on stdout stay one kind of line.
      Err("quilbo-cli: watching\n");
    }
    for (const DesktopChange& change : watcher.Take()) Print(change, json);
  }
  return 0;
}

}  // namespace quilbo::cli
