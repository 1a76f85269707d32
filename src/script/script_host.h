#pragma once
// The script host: rewrites, compiles and runs a script against the live
// windows of the desktop, and writes every result and error line to a
// console (the script editor's output pane, or quilbo-cli's stdout).
#include <windows.h>

#include "portable/pascal/engine.h"  // after windows.h: it removes the `pascal` macro

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quilbo::script {

// Where a run's lines go and how it asks the user.
struct ScriptConsole {
  std::function<void()> clear;
  std::function<void(const std::wstring& line)> addLine;
  // Moves the editor's caret to a compile error (1-based line and column).
  std::function<void(int line, int column)> showErrorAt;
  // Readln's question; nothing when the user cancelled.
  std::function<std::optional<std::wstring>(const std::wstring& question)> readLine;
  // Seen first by the host's message pump while a user-started run yields;
  // true when the message was handled (the editor's Stop shortcut).
  std::function<bool(const MSG& message)> preTranslate;
};

// The host objects a script reaches through globals named Memo1, Memo2, Self
// and Application.
struct HostObjects {
  void* memo1 = nullptr;        // the script editor
  void* memo2 = nullptr;        // the output pane
  void* self = nullptr;         // the script editor frame
  void* application = nullptr;  // the application
};

enum class RunOutcome {
  Ignored,
  CompileFailed,
  NoCode,
  LoadFailed,
  RuntimeError,
  Stopped,
  Finished
};

class ScriptHost {
 public:
  explicit ScriptHost(ScriptConsole console);
  ScriptHost(const ScriptHost&) = delete;
  ScriptHost& operator=(const ScriptHost&) = delete;

  void SetHostObjects(const HostObjects& objects) { objects_ = objects; }

  // Compiles and runs `source` (UTF-16 text of the editor). `scriptFileName`
  // resolves includes; empty for a script never saved. A run started by the
  // user (`userStarted`) lets the message loop work every 15 lines; the code
  // generator's run does not. Does nothing while a script runs.
  RunOutcome btnCompileClick(const std::wstring& source, const std::wstring& scriptFileName,
                             bool userStarted);

  // Ends the running script at its next line, or its compile before the next
  // routine; no effect when none runs.
  void Stop();
  bool IsRunning() const { return FRunningScript != nullptr || compiling_; }

 private:
  void ProcessPendingMessages();

  ScriptConsole console_;
  HostObjects objects_;
  pascal::Runtime* FRunningScript = nullptr;
  int FRunLineCounter = 0;
  ULONGLONG lastYield_ = 0;
  bool compiling_ = false;
  bool compileStopped_ = false;
};

// The folder an include name is resolved against: the including file's
// folder, or the program's own folder when that name has none.
std::wstring IncludeFolder(const std::wstring& includingFile);

}  // namespace quilbo::script
