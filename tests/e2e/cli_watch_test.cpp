// quilbo-cli watch and tree --by-process, run as a user runs them, against the
// fixture whose windows change on request (live_windows.exe).
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "core/window_system.h"
#include "support/fixture_process.h"
#include "win/handles.h"
#include "win/unicode.h"

namespace quilbo {
namespace {

using test::FixtureProcess;

// Marks a WM_COPYDATA message as a fixture command.
constexpr ULONG_PTR kCommandData = 0x4C495645;

// Sends the fixture a command (see tests/fixtures/README.md); the window it answers.
HWND Command(HWND control, const std::wstring& line) {
  // cbData counts the command's bytes without a terminator. The fixture answers with a window's
  // handle value as the message result, and result stays 0 if the send fails or times out after 5
  // s.
  COPYDATASTRUCT data{kCommandData, static_cast<DWORD>(line.size() * sizeof(wchar_t)),
                      const_cast<wchar_t*>(line.data())};
  DWORD_PTR result = 0;
  ::SendMessageTimeoutW(control, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG,
                        5000, &result);
  // The reply is taken as a 32-bit handle value, the same form HandleValue gives.
  return HandleFromValue(static_cast<uint32_t>(result));
}
std::wstring WH(HWND h) { return std::to_wstring(HandleValue(h)); }

// FILETIME counts 100-ns ticks since 1601. Subtracting the ticks from 1601 to 1970 and dividing by
// 10 gives microseconds since the Unix epoch, the scale that the time_us field is compared
// against.
int64_t UnixMicroseconds() {
  FILETIME now{};
  ::GetSystemTimePreciseAsFileTime(&now);
  const int64_t ticks = (static_cast<int64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  return (ticks - 116444736000000000) / 10;
}

// quilbo-cli running in the background; its lines are gathered as they come.
class RunningCli {
 public:
  // The pipes are created inheritable, then the read ends are marked non-inheritable, so the child
  // inherits only the write ends.
  explicit RunningCli(const std::wstring& arguments) {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE outRead = nullptr, outWrite = nullptr, errRead = nullptr, errWrite = nullptr;
    ::CreatePipe(&outRead, &outWrite, &sa, 0);
    ::CreatePipe(&errRead, &errWrite, &sa, 0);
    ::SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
    outRead_.reset(outRead);
    errRead_.reset(errRead);
    // The parent's copies of the write ends close when the constructor returns, also on throw.
    // After that, ReadFile in Gather sees the end of the pipe once the child exits, and the reader
    // threads can finish.
    win::UniqueHandle outWriteOwned(outWrite), errWriteOwned(errWrite);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = outWrite;
    si.hStdError = errWrite;
    PROCESS_INFORMATION pi{};
    std::wstring line = L"\"" + test::CliExe() + L"\" " + arguments;
    // bInheritHandles must be TRUE, or the child would not receive the pipe handles set in si.
    if (!::CreateProcessW(test::CliExe().c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                          nullptr, &si, &pi))
      throw std::runtime_error("cannot start quilbo-cli");
    process_.reset(pi.hProcess);
    ::CloseHandle(pi.hThread);
    // Each pipe is drained on its own thread as lines arrive. A full, unread pipe would block the
    // child's writes.
    outReader_ = std::thread([this] { Gather(outRead_.get(), out_); });
    errReader_ = std::thread([this] { Gather(errRead_.get(), err_); });
  }
  // Waits up to 90 s for the CLI to end on its own, then kills it. The joins come after this
  // because the readers stop only when the process has closed its pipes.
  ~RunningCli() {
    if (::WaitForSingleObject(process_.get(), 90000) != WAIT_OBJECT_0)
      ::TerminateProcess(process_.get(), 1);
    outReader_.join();
    errReader_.join();
  }

  // Waits until a line of stdout (or stderr) satisfies `match`, at most `ms`.
  template <typename Match>
  bool WaitFor(bool onStderr, Match match, DWORD ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      {
        std::lock_guard lock(mutex_);
        for (const std::string& line : onStderr ? err_ : out_)
          if (match(line)) return true;
      }
      ::Sleep(20);
    }
    return false;
  }
  // Returns 99 if the exit code cannot be read.
  DWORD ExitCode() {
    ::WaitForSingleObject(process_.get(), 90000);
    DWORD code = 99;
    ::GetExitCodeProcess(process_.get(), &code);
    return code;
  }
  // Returns a copy taken under the lock, so callers can loop over it while the reader threads keep
  // appending.
  std::vector<std::string> Lines() {
    std::lock_guard lock(mutex_);
    return out_;
  }

 private:
  // Splits only at '\n', so a line the child ends with CRLF keeps its '\r'. Text left after the
  // last '\n' when the pipe closes is never added.
  void Gather(HANDLE pipe, std::vector<std::string>& lines) {
    std::string pending;
    char buffer[4096];
    DWORD n = 0;
    while (::ReadFile(pipe, buffer, sizeof buffer, &n, nullptr) && n > 0) {
      pending.append(buffer, n);
      for (size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
        std::lock_guard lock(mutex_);
        lines.push_back(pending.substr(0, end));
        pending.erase(0, end + 1);
      }
    }
  }

  win::UniqueHandle process_, outRead_, errRead_;
  std::mutex mutex_;
  std::vector<std::string> out_, err_;
  std::thread outReader_, errReader_;
};

class CliWatch : public ::testing::Test {
 protected:
  // One live_windows.exe fixture serves every test in this suite, so windows a test creates must
  // be destroyed by that test.
  static void SetUpTestSuite() { fixture_ = new FixtureProcess(L"", L"live_windows.exe"); }
  static void TearDownTestSuite() {
    delete fixture_;
    fixture_ = nullptr;
  }
  static HWND W(const char* name) { return fixture_->Window(name); }
  static inline FixtureProcess* fixture_ = nullptr;
};

// The CLI's start notice on stderr. Tests wait for it before changing windows so that no event is
// missed.
bool Watching(const std::string& line) { return line.find("watching") != std::string::npos; }

// A JSON line about `window` with this event; `text` when not null.
auto Event(const char* event, HWND window, const char* text = nullptr) {
  // Parsing without exceptions discards non-JSON lines, so they simply do not match instead of
  // throwing inside WaitFor.
  return [=](const std::string& line) {
    const auto j = nlohmann::json::parse(line, nullptr, false);
    return !j.is_discarded() && j.value("event", "") == event &&
           j.value("handle", 0u) == HandleValue(window) &&
           (!text || j.value("text", "") == text);
  };
}

TEST_F(CliWatch, TopLevelWindowsThatComeChangeAndGoWithAndWithoutTheirEvents) {
  // Taken before the CLI starts, so every time_us must fall between this value and the one taken
  // after it exits.
  const int64_t started = UnixMicroseconds();
  RunningCli watch(L"watch --seconds 40 --json");
  ASSERT_TRUE(watch.WaitFor(true, Watching, 10000));
  // The same steps run twice: plain commands through control0, then "notify "-prefixed commands
  // through control1.
  for (const wchar_t* prefix : {L"", L"notify "}) {
    SCOPED_TRACE(prefix[0] ? "the fixture raises the events" : "only the system's events");
    const std::wstring p = prefix;
    HWND control = W(prefix[0] ? "control1" : "control0");
    HWND made = Command(control, p + L"create watched window");
    ASSERT_TRUE(made);
    EXPECT_TRUE(watch.WaitFor(false, Event("created", made, "watched window"), 8000));
    Command(control, p + L"rename " + WH(made) + L" renamed window");
    EXPECT_TRUE(watch.WaitFor(false, Event("renamed", made, "renamed window"), 8000));
    Command(control, p + L"move " + WH(made) + L" 50 60 200 100");
    EXPECT_TRUE(watch.WaitFor(false, Event("moved", made), 8000));
    Command(control, p + L"hide " + WH(made));
    EXPECT_TRUE(watch.WaitFor(false, Event("hidden", made), 8000));
    Command(control, p + L"show " + WH(made));
    EXPECT_TRUE(watch.WaitFor(false, Event("shown", made), 8000));
    Command(control, p + L"destroy " + WH(made));
    // The destroyed event still carries the window's last text, "renamed window".
    EXPECT_TRUE(watch.WaitFor(false, Event("destroyed", made, "renamed window"), 8000));
  }
  EXPECT_EQ(watch.ExitCode(), 0u);
  const int64_t ended = UnixMicroseconds();
  // Every line is one whole record with all five fields.
  for (const std::string& line : watch.Lines()) {
    const auto j = nlohmann::json::parse(line);
    // The class check also means that no window other than the ones made here appears in the
    // output.
    ASSERT_EQ(j.size(), 5u) << line;
    EXPECT_EQ(j["class"], "QuilboLiveWindow") << line;
    EXPECT_GE(j["time_us"].get<int64_t>(), started);
    EXPECT_LE(j["time_us"].get<int64_t>(), ended);
  }
}

TEST_F(CliWatch, AWindowsSubtreeOnlyAndAsText) {
  // Given a handle, watch reports only that window's subtree. Without --json each event is one
  // line of tab-separated text.
  RunningCli watch(L"watch " + WH(W("main1")) + L" --seconds 20");
  ASSERT_TRUE(watch.WaitFor(true, Watching, 10000));
  // A top-level window outside main1's subtree; its handle must never appear in the output.
  HWND outside = Command(W("control1"), L"create not watched");
  HWND child = Command(W("control1"), L"child " + WH(W("main1")) + L" inner\tpart");
  HWND grandchild = Command(W("control1"), L"child " + WH(child) + L" deeper");
  ASSERT_TRUE(child && grandchild && outside);
  const std::string h = std::to_string(HandleValue(child));
  // The tab in the window text is expected as a backslash and "t", so the fields stay split by
  // real tabs. The line may end in '\r' because Gather splits only at '\n'.
  EXPECT_TRUE(watch.WaitFor(
      false, [&](const std::string& l) { return l == "created\t" + h + "\tQuilboLiveChild\tinner\\tpart\r"
                                              || l == "created\t" + h + "\tQuilboLiveChild\tinner\\tpart"; },
      8000));
  // Destroying the child also removes the grandchild, and a destroyed line for the grandchild is
  // expected.
  Command(W("control1"), L"destroy " + WH(child));
  const std::string g = std::to_string(HandleValue(grandchild));
  EXPECT_TRUE(watch.WaitFor(
      false, [&](const std::string& l) { return l.starts_with("destroyed\t" + g + "\t"); }, 8000));
  EXPECT_EQ(watch.ExitCode(), 0u);
  for (const std::string& line : watch.Lines())
    EXPECT_EQ(line.find(std::to_string(HandleValue(outside))), std::string::npos) << line;
  // Removed by hand because the fixture outlives this test.
  Command(W("control1"), L"destroy " + WH(outside));
}

TEST_F(CliWatch, BadArgumentsAndAGoneWindow) {
  // Exit 1 is expected for a missing, zero, non-numeric or too large --seconds value, and for two
  // handles. "watch 4" is expected to end with 2, the code the tree tests use for a gone window.
  const struct {
    const wchar_t* arguments;
    DWORD exitCode;
  } kCases[] = {
      {L"watch --seconds", 1},     {L"watch --seconds 0", 1}, {L"watch --seconds x", 1},
      {L"watch --seconds 1e9", 1}, {L"watch 1 2", 1},         {L"watch 4", 2},
  };
  for (const auto& c : kCases) {
    auto run = test::RunProgram(test::CliExe(), c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << win::Narrow(c.arguments) << ": " << run.err;
    EXPECT_TRUE(run.out.empty());
  }
  // A fractional --seconds value is accepted, and the run must end well within 10 s.
  auto brief = test::RunProgram(test::CliExe(), L"watch --seconds 0.5 --json");
  EXPECT_EQ(brief.exitCode, 0u) << brief.err;
  EXPECT_LT(brief.elapsedMs, 10000);
}

// The fixture's two main windows belong to different threads. The child made under main1 must
// appear only beneath the second thread's window.
TEST_F(CliWatch, TreeByProcessGroupsTheFixturesWindowsUnderItsTwoThreads) {
  DWORD pid = 0;
  const DWORD firstThread = ::GetWindowThreadProcessId(W("main0"), &pid);
  const DWORD secondThread = ::GetWindowThreadProcessId(W("main1"), nullptr);
  HWND child = Command(W("control1"), L"child " + WH(W("main1")) + L" below two");
  auto run = test::RunProgram(test::CliExe(), L"tree --by-process --json");
  ASSERT_EQ(run.exitCode, 0u) << run.err;
  const auto processes = nlohmann::json::parse(run.out);
  const nlohmann::json* ours = nullptr;
  uint32_t previousPid = 0;
  for (const auto& p : processes) {
    // Strictly increasing pids mean the processes are sorted by ID with no process listed twice.
    EXPECT_GT(p["pid"].get<uint32_t>(), previousPid) << "by process ID";
    previousPid = p["pid"].get<uint32_t>();
    if (p["pid"] == pid) ours = &p;
  }
  ASSERT_TRUE(ours) << run.out;
  EXPECT_EQ((*ours)["name"], "live_windows.exe");
  ASSERT_EQ((*ours)["threads"].size(), 2u);
  for (const auto& thread : (*ours)["threads"]) {
    const bool first = thread["tid"] == firstThread;
    EXPECT_TRUE(first || thread["tid"] == secondThread);
    // Each thread also owns the system's input method window.
    const nlohmann::json* found = nullptr;
    for (const auto& w : thread["windows"])
      if (w["handle"] == HandleValue(W(first ? "main0" : "main1"))) found = &w;
    ASSERT_TRUE(found) << thread.dump();
    const auto& window = *found;
    EXPECT_EQ(window["text"], first ? "Live fixture one" : "Live fixture two");
    // Only main1 got a child here, so only the second thread's window is checked for children.
    if (!first) {
      ASSERT_EQ(window["children"].size(), 1u);
      EXPECT_EQ(window["children"][0]["handle"], HandleValue(child));
    }
  }
  Command(W("control1"), L"destroy " + WH(child));

  auto text = test::RunProgram(test::CliExe(), L"tree --by-process");
  ASSERT_EQ(text.exitCode, 0u);
  // In the text form, the process line is followed by its threads indented one tab, with the lower
  // thread ID listed first.
  EXPECT_NE(text.out.find("live_windows.exe | Process ID: " + std::to_string(pid) + "\r\n\tThread ID: " +
                          std::to_string(std::min(firstThread, secondThread))),
            std::string::npos)
      << text.out;
  // Giving a handle together with --by-process is a usage error, exit code 1.
  EXPECT_EQ(test::RunProgram(test::CliExe(), L"tree 12 --by-process").exitCode, 1u);
}

}  // namespace
}  // namespace quilbo
