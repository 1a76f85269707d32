/*
 * Compiles and runs the editor's Pascal script text, writing progress and result lines through the
 * console callbacks. For runs the user starts, it also pumps the window's messages so the program
 * stays responsive and Stop can be heard. btnCompileClick compiles, reports the compiler's
 * messages, builds a runtime with the Win32 externals and window functions, loads it, binds the
 * host objects, runs it and reports the outcome. Stop sets a flag read by the compile's keepGoing
 * callback or asks the live runtime to stop. ProcessPendingMessages calls Stop when the pump
 * reports the program is quitting.
 */
#include "script/script_host.h"

#include <cctype>
#include <fstream>

#include "portable/pascal/host_unit.h"
#include "portable/texts/texts.h"
#include "script/window_functions.h"
#include "win/modal_loop.h"
#include "win/unicode.h"

namespace quilbo::script {

namespace {

// The line callback counts modulo this value, so the clock is read only on every 15th line, and
// the time check then thins the message pumping further.
constexpr int kLinesPerYield = 15;
// Looking into the message queue costs a trip to the window server each time;
// every 15 lines that made a loop some fifty times slower. The program stays
// just as responsive when it looks at most once per this many milliseconds.
constexpr ULONGLONG kYieldIntervalMs = 10;

std::wstring Text(const char* key) { return win::Widen(texts::kScriptEditor.Text(key)); }

// One byte more than the compiler takes, so that it still reports the file
// as too large without our reading all of a huge one first.
std::optional<std::string> ReadIncludeFile(const std::wstring& path) {
  // A file that cannot be opened yields nothing rather than empty text.
  std::ifstream in(path.c_str(), std::ios::binary);
  if (!in) return std::nullopt;
  std::string text(pascal::kMaxIncludedBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // gcount is the number of bytes actually read, so a short file shrinks to its real size and an
  // oversized one keeps kMaxIncludedBytes + 1 bytes.
  text.resize(static_cast<size_t>(in.gcount()));
  return text;
}

std::wstring FolderOf(const std::wstring& path) {
  // Keeps the trailing separator so a file name can be appended directly: "C:\a\b.pas" gives
  // "C:\a\", and a bare "b.pas" gives an empty string.
  const auto cut = path.find_last_of(L"\\/");
  return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut + 1);
}

bool IsAbsolute(const std::wstring& name) {
  // A drive letter ("C:...") or a leading slash or backslash counts as absolute; anything else is
  // resolved against a folder.
  return (name.size() >= 2 && name[1] == L':') ||
         (!name.empty() && (name[0] == L'\\' || name[0] == L'/'));
}

pascal::CompileOptions CompileOptionsFor(const std::wstring& scriptFileName) {
  pascal::CompileOptions options;
  options.mainFileName = win::Narrow(scriptFileName);
  options.include = [](const std::string& including, const std::string& name) {
    std::wstring wideName = win::Widen(name);
    // Relative names are joined to the folder of the file doing the including, so a nested include
    // resolves against its own folder, not the main script's.
    if (!IsAbsolute(wideName)) wideName = IncludeFolder(win::Widen(including)) + wideName;
    return ReadIncludeFile(wideName);
  };
  options.units = [](const std::string& unit, pascal::UnitBuilder& builder) {
    std::string upper;
    // Unit names compare case-insensitively, so "System" and "system" both match; every other unit
    // is refused with false.
    for (char c : unit) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper != "SYSTEM") return false;
    pascal::declareHostUnit(builder);
    return true;
  };
  return options;
}

// The line that tells a run ended by one of the engine's limits from the
// script's own error; null for any other error.
const char* LimitTextKey(pascal::ErrorCode code) {
  switch (code) {
    case pascal::ErrorCode::OutOfMemory:
      return "strLimitMemory";
    case pascal::ErrorCode::StackOverflow:
      return "strLimitStack";
    case pascal::ErrorCode::StepLimit:
      return "strLimitSteps";
    default:
      return nullptr;
  }
}

}  // namespace

std::wstring IncludeFolder(const std::wstring& includingFile) {
  std::wstring folder = FolderOf(includingFile);
  if (!folder.empty()) return folder;
  // With an unsaved script the name has no folder, so includes resolve against the executable's
  // folder; only the length GetModuleFileNameW reports is used.
  wchar_t module[MAX_PATH * 2] = {};
  const DWORD length = ::GetModuleFileNameW(nullptr, module, MAX_PATH * 2);
  return FolderOf(std::wstring(module, length));
}

ScriptHost::ScriptHost(ScriptConsole console) : console_(std::move(console)) {}

RunOutcome ScriptHost::btnCompileClick(const std::wstring& source,
                                       const std::wstring& scriptFileName, bool userStarted) {
  if (IsRunning()) return RunOutcome::Ignored;
  if (console_.clear) console_.clear();

  const std::string text = pascal::rewriteNilArguments(win::Narrow(source));
  pascal::CompileOptions options = CompileOptionsFor(scriptFileName);
  // Reset before each compile so that a Stop left over from an earlier run does not cancel this
  // one.
  compileStopped_ = false;
  if (userStarted) {
    // The window answers (and Stop is heard) between routines of a long compile.
    lastYield_ = ::GetTickCount64();
    // Returning false asks the compiler to stop; Stop sets compileStopped_ only while compiling_
    // is true, which is why those flags bracket the compile call.
    options.keepGoing = [this] {
      const ULONGLONG now = ::GetTickCount64();
      if (now - lastYield_ >= kYieldIntervalMs) {
        lastYield_ = now;
        ProcessPendingMessages();
      }
      return !compileStopped_;
    };
  }
  compiling_ = true;
  pascal::CompileResult compiled = pascal::compile(text, options);
  compiling_ = false;
  if (compileStopped_) {
    console_.addLine(Text("strStopped"));
    return RunOutcome::Stopped;
  }

  console_.addLine(Text(compiled.ok() ? "IDS_65" : "IDS_90"));
  // Only the first error moves the caret, and only when it lies in the main script rather than an
  // included file.
  bool caretPlaced = false;
  for (const pascal::Message& message : compiled.messages) {
    console_.addLine(win::Widen(message.format()));
    if (message.kind == pascal::MessageKind::Error && !caretPlaced) {
      caretPlaced = true;
      if (console_.showErrorAt && message.where.file == options.mainFileName)
        console_.showErrorAt(message.where.line, message.where.col);
    }
  }
  if (!compiled.ok()) return RunOutcome::CompileFailed;
  if (!compiled.program) {
    console_.addLine(Text("IDS_66"));
    return RunOutcome::NoCode;
  }

  pascal::Runtime runtime(compiled.program);
  std::unique_ptr<pascal::ExternalResolver> externals = pascal::makeWin32ExternalResolver();
  runtime.setExternalResolver(externals.get());
  // Lets Stop reach this runtime; it is cleared on every path after this point, before the runtime
  // goes out of scope.
  FRunningScript = &runtime;
  if (userStarted) {
    FRunLineCounter = 0;
    lastYield_ = ::GetTickCount64();
    runtime.setLineCallback([this](const pascal::SourceLocation&) {
      FRunLineCounter = (FRunLineCounter + 1) % kLinesPerYield;
      if (FRunLineCounter != 0) return;
      const ULONGLONG now = ::GetTickCount64();
      if (now - lastYield_ < kYieldIntervalMs) return;
      lastYield_ = now;
      ProcessPendingMessages();
    });
    // Waits inside the script pump messages on each call, without the interval check.
    runtime.setWaitCallback([this] { ProcessPendingMessages(); });
  }
  RegisterWindowFunctions(runtime, console_);

  const std::string loadError = runtime.load();
  if (!loadError.empty()) {
    console_.addLine(L"[Error] : Could not load data: " + win::Widen(loadError));
    FRunningScript = nullptr;
    return RunOutcome::LoadFailed;
  }
  runtime.bindGlobal("Memo1", pascal::HostObject{objects_.memo1});
  runtime.bindGlobal("Memo2", pascal::HostObject{objects_.memo2});
  runtime.bindGlobal("Self", pascal::HostObject{objects_.self});
  runtime.bindGlobal("Application", pascal::HostObject{objects_.application});
  const pascal::RunResult result = runtime.run();
  FRunningScript = nullptr;

  switch (result.status) {
    case pascal::RunStatus::Error:
      console_.addLine(Text("IDS_86") + win::Widen(result.error.text) + L" in " +
                       std::to_wstring(result.error.procedure) + L" at " +
                       std::to_wstring(result.error.position));
      // An engine limit adds a second line naming which limit ended the run.
      if (const char* limit = LimitTextKey(result.error.code)) console_.addLine(Text(limit));
      return RunOutcome::RuntimeError;
    case pascal::RunStatus::Stopped:
      console_.addLine(Text("strStopped"));
      return RunOutcome::Stopped;
    case pascal::RunStatus::Finished:
      break;
  }
  console_.addLine(Text("IDS_89"));
  return RunOutcome::Finished;
}

void ScriptHost::Stop() {
  if (compiling_) compileStopped_ = true;
  if (FRunningScript) FRunningScript->requestStop();
}

void ScriptHost::ProcessPendingMessages() {
  // A pump result of false means the program is quitting; a missing preTranslate leaves every
  // message to the normal dispatch.
  const bool quitting = !win::PumpWaitingMessages(
      [this](MSG& message) { return console_.preTranslate && console_.preTranslate(message); });
  // the program is ending: the script ends with it
  if (quitting) Stop();
}

}  // namespace quilbo::script
