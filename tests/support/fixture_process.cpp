/*
 * Starts other programs for the tests and talks to them through anonymous pipes. FixtureProcess
 * starts a fixture whose standard input is a pipe kept open for the object's life, and whose
 * output a helper thread reads until a "ready" line appears; each line of the form "name number"
 * becomes an entry in the window map. The destructor closes standard input, which the fixture
 * takes as the signal to quit, then waits for it and terminates it if needed. RunProgram runs a
 * program to its end while two threads drain its output and error streams; StartProgram starts one
 * without pipes.
 */
#include "support/fixture_process.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include "win/unicode.h"

namespace quilbo::test {

namespace {

// One minute for the fixture to print "ready"; past it the child is terminated and the constructor
// throws.
constexpr DWORD kFixtureStartTimeoutMs = 60000;

// The quotes keep a path with spaces as one argument: exe `C:\a b\x.exe` with arguments `-q` gives
// `"C:\a b\x.exe" -q`.
std::wstring CommandLine(const std::wstring& exe, const std::wstring& arguments) {
  std::wstring line = L"\"" + exe + L"\"";
  if (!arguments.empty()) line += L" " + arguments;
  return line;
}

struct Pipe {
  win::UniqueHandle read;
  win::UniqueHandle write;
};

// With inheritRead true the child reads (its standard input), so the read end stays inheritable;
// with false the child writes, so the write end does. Both ends start inheritable through the
// security attributes, and the parent's end is then cleared.
Pipe MakePipe(bool inheritRead) {
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE r = nullptr, w = nullptr;
  if (!::CreatePipe(&r, &w, &sa, 0)) throw std::runtime_error("CreatePipe failed");
  Pipe p{win::UniqueHandle(r), win::UniqueHandle(w)};
  // Only the child's end may be inherited, or the pipe never reports its end.
  ::SetHandleInformation(inheritRead ? w : r, HANDLE_FLAG_INHERIT, 0);
  return p;
}

// Loops until ReadFile fails or returns zero bytes, which happens once every write end, the
// child's included, is closed.
std::string ReadAll(HANDLE h) {
  std::string all;
  char buffer[4096];
  DWORD n = 0;
  while (::ReadFile(h, buffer, sizeof buffer, &n, nullptr) && n > 0) all.append(buffer, n);
  return all;
}

}  // namespace

// A null module gives the running test program's own path; everything from the last backslash or
// slash on is cut.
std::wstring BinDir() {
  wchar_t path[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring dir = path;
  return dir.substr(0, dir.find_last_of(L"\\/"));
}

FixtureProcess::FixtureProcess(const std::wstring& arguments, const std::wstring& program)
    : exePath_(BinDir() + L"\\" + program) {
  Pipe in = MakePipe(true);
  Pipe out = MakePipe(false);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = in.read.get();
  si.hStdOutput = out.write.get();
  si.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION pi{};
  std::wstring line = CommandLine(exePath_, arguments);
  if (!::CreateProcessW(exePath_.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &si, &pi))
    throw std::runtime_error("cannot start fixture_app.exe");
  process_.reset(pi.hProcess);
  ::CloseHandle(pi.hThread);
  processId_ = pi.dwProcessId;
  stdinWrite_ = std::move(in.write);
  // Closing the parent's copies of the child's ends lets the reader see the end of the pipe when
  // the child exits, instead of waiting out the time-out.
  in.read.reset();
  out.write.reset();

  // Read the published handles on a thread so that a fixture that never
  // says "ready" costs a time-out, not a hung test run.
  std::string text;
  bool ready = false;
  HANDLE readEnd = out.read.get();
  // A manual-reset event that the reader thread sets on every way out, through the destructor of
  // SignalOnExit, so the wait below also ends when the child closes its output or exits before
  // "ready".
  win::UniqueHandle done(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  std::thread reader([&] {
    struct SignalOnExit {
      HANDLE event;
      ~SignalOnExit() { ::SetEvent(event); }
    } signal{done.get()};
    char buffer[4096];
    DWORD n = 0;
    while (::ReadFile(readEnd, buffer, sizeof buffer, &n, nullptr) && n > 0) {
      text.append(buffer, n);
      // The whole text gathered so far is searched after each read, so "ready" split across two
      // reads is still found; it must start the output or a line.
      if (text.find("\nready") != std::string::npos || text.starts_with("ready")) {
        ready = true;
        return;
      }
    }
  });
  // On time-out, terminating the child closes its write end, which ends the reader's ReadFile and
  // lets the join return.
  if (::WaitForSingleObject(done.get(), kFixtureStartTimeoutMs) != WAIT_OBJECT_0) {
    ::TerminateProcess(process_.get(), 1);
    reader.join();
    throw std::runtime_error("fixture_app.exe did not get ready");
  }
  // `text` and `ready` belong to the reader thread until this join; only after it may they be read
  // here.
  reader.join();
  if (!ready) throw std::runtime_error("fixture_app.exe ended before it was ready");

  // Each line is split at its first space: "edit 1234\r\n" maps "edit" to handle 1234. Lines
  // without a space, such as "ready", are skipped, and stoul throws on a value that is not a
  // number.
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    std::string line8 = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    pos = end == std::string::npos ? text.size() : end + 1;
    if (!line8.empty() && line8.back() == '\r') line8.pop_back();
    size_t space = line8.find(' ');
    if (space == std::string::npos) continue;
    // The number is taken as 32 bits and sign-extended to the width of a pointer.
    unsigned long value = std::stoul(line8.substr(space + 1));
    windows_[line8.substr(0, space)] =
        reinterpret_cast<HWND>(static_cast<intptr_t>(static_cast<int32_t>(value)));
  }
}

FixtureProcess::~FixtureProcess() {
  stdinWrite_.reset();  // end of input tells the fixture to quit
  // Waits up to 5 s for the fixture to quit on its own, then terminates it and waits up to 5 s
  // more for that to finish.
  if (process_ && ::WaitForSingleObject(process_.get(), 5000) != WAIT_OBJECT_0)
    ::TerminateProcess(process_.get(), 1);
  if (process_) ::WaitForSingleObject(process_.get(), 5000);
}

// An unknown name records a non-fatal gtest failure and returns null, so the test goes on and
// reports it.
HWND FixtureProcess::Window(const std::string& name) const {
  auto found = windows_.find(name);
  if (found == windows_.end()) {
    ADD_FAILURE() << "the fixture publishes no window named " << name;
    return nullptr;
  }
  return found->second;
}

RunResult RunProgram(const std::wstring& exe, const std::wstring& arguments, DWORD timeoutMs) {
  Pipe out = MakePipe(false);
  Pipe err = MakePipe(false);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = nullptr;
  si.hStdOutput = out.write.get();
  si.hStdError = err.write.get();
  PROCESS_INFORMATION pi{};
  std::wstring line = CommandLine(exe, arguments);
  LARGE_INTEGER frequency, start, end;
  ::QueryPerformanceFrequency(&frequency);
  ::QueryPerformanceCounter(&start);
  if (!::CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si,
                        &pi))
    throw std::runtime_error("cannot start " + win::Narrow(exe));
  win::UniqueHandle process(pi.hProcess);
  ::CloseHandle(pi.hThread);
  // Without closing these copies, ReadAll would never see the end of either pipe.
  out.write.reset();
  err.write.reset();

  RunResult result;
  // Both streams are read at once so that a child filling one pipe is not stalled while the other
  // is read.
  std::thread errReader([&] { result.err = ReadAll(err.read.get()); });
  std::thread outReader([&] { result.out = ReadAll(out.read.get()); });
  // After a time-out the child is terminated with exit code 1, which GetExitCodeProcess then
  // reports.
  if (::WaitForSingleObject(process.get(), timeoutMs) != WAIT_OBJECT_0) {
    result.timedOut = true;
    ::TerminateProcess(process.get(), 1);
    ::WaitForSingleObject(process.get(), 5000);
  }
  ::QueryPerformanceCounter(&end);
  outReader.join();
  errReader.join();
  ::GetExitCodeProcess(process.get(), &result.exitCode);
  // The start count is taken before CreateProcessW, so the start-up counts too; with frequency
  // 10,000,000 and a difference of 25,000,000 the result is 2500 ms.
  result.elapsedMs = 1000.0 * double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart);
  return result;
}

// "a\r\nb" gives {"a", "b"}; "a\r\n" gives just {"a"}, since no empty line follows a final CR LF;
// a lone LF stays inside its line.
std::vector<std::string> CrLfLines(const std::string& out) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < out.size()) {
    size_t end = out.find("\r\n", pos);
    if (end == std::string::npos) end = out.size();
    lines.push_back(out.substr(pos, end - pos));
    pos = end + 2;
  }
  return lines;
}

// The text is copied while the memory is locked; empty when the clipboard cannot be opened or
// holds no Unicode text.
std::wstring ClipboardText() {
  std::wstring text;
  if (!::OpenClipboard(nullptr)) return text;
  if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
    if (auto* chars = static_cast<const wchar_t*>(::GlobalLock(data))) {
      text = chars;
      ::GlobalUnlock(data);
    }
  }
  ::CloseClipboard();
  return text;
}

// Never blocks: returns as soon as the queue is empty.
void PumpMessages() {
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

// Drains the queue about every 10 ms until the tick count passes the end.
void PumpMessagesFor(DWORD ms) {
  const DWORD end = ::GetTickCount() + ms;
  while (::GetTickCount() < end) {
    PumpMessages();
    ::Sleep(10);
  }
}

std::wstring CliExe() { return BinDir() + L"\\quilbo-cli.exe"; }

// Inherits no handles and redirects nothing; the caller owns the returned process handle, and
// `processId` is optional.
win::UniqueHandle StartProgram(const std::wstring& exe, const std::wstring& arguments,
                               DWORD* processId) {
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  std::wstring line = CommandLine(exe, arguments);
  if (!::CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi))
    throw std::runtime_error("cannot start " + win::Narrow(exe));
  ::CloseHandle(pi.hThread);
  if (processId) *processId = pi.dwProcessId;
  return win::UniqueHandle(pi.hProcess);
}

}  // namespace quilbo::test
