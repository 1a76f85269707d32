#pragma once
// Starting our own Windows programs from a test: the fixture program, whose
// windows the tests inspect, and any program whose output and exit code count.
#include <windows.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "win/handles.h"

namespace quilbo::test {

// The folder of the running test program; the other programs sit beside it.
std::wstring BinDir();

// The fixture program, running until this object goes. It publishes its
// windows by name (see tests/fixtures/README.md).
class FixtureProcess {
 public:
  // `program`: another fixture program beside the tests that speaks the
  // same protocol (live_windows.exe).
  explicit FixtureProcess(const std::wstring& arguments = L"",
                          const std::wstring& program = L"fixture_app.exe");
  FixtureProcess(const FixtureProcess&) = delete;
  FixtureProcess& operator=(const FixtureProcess&) = delete;
  ~FixtureProcess();

  // The published window; a test that asks for a name the fixture lacks fails.
  HWND Window(const std::string& name) const;
  DWORD ProcessId() const { return processId_; }
  const std::wstring& ExePath() const { return exePath_; }

 private:
  std::wstring exePath_;
  win::UniqueHandle process_;
  win::UniqueHandle stdinWrite_;
  DWORD processId_ = 0;
  std::map<std::string, HWND> windows_;
};

// A test suite whose tests share one fixture program, started before the
// first test and ended after the last. A suite may define its own
// FixtureArguments() to start the fixture differently.
template <typename Suite>
class SharedFixtureTest : public ::testing::Test {
 public:
  static void SetUpTestSuite() { fixture_ = new FixtureProcess(Suite::FixtureArguments()); }
  static void TearDownTestSuite() {
    delete fixture_;
    fixture_ = nullptr;
  }
  static const wchar_t* FixtureArguments() { return L""; }
  static HWND W(const char* name) { return fixture_->Window(name); }

 protected:
  static inline FixtureProcess* fixture_ = nullptr;
};

struct RunResult {
  DWORD exitCode = 0;
  std::string out;
  std::string err;
  double elapsedMs = 0;
  bool timedOut = false;
};

// Runs a program to its end (or kills it after timeoutMs) and collects what it wrote.
RunResult RunProgram(const std::wstring& exe, const std::wstring& arguments,
                     DWORD timeoutMs = 30000);

// A program's output split at CR LF (a last line without one counts too).
std::vector<std::string> CrLfLines(const std::string& out);

// The clipboard's Unicode text; empty when there is none.
std::wstring ClipboardText();

// Handles every message waiting for this thread.
void PumpMessages();
// Keeps handling this thread's messages for about `ms` milliseconds.
void PumpMessagesFor(DWORD ms);

// quilbo-cli.exe beside the running test program.
std::wstring CliExe();

// Starts a program without waiting; the handle ends it.
win::UniqueHandle StartProgram(const std::wstring& exe, const std::wstring& arguments,
                               DWORD* processId = nullptr);

}  // namespace quilbo::test
