// quilbo-cli messages and send, end to end under Wine, against the message
// fixture: the log holds the fixture's known sequence in order with kinds,
// results, depths and decodes; the filters; drops counted with a tiny ring;
// the target ending, or hanging, mid-log; a library left loaded by an
// earlier session.
#include <gtest/gtest.h>
#include <windows.h>

#include <future>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/window_system.h"
#include "portable/hook_board.h"
#include "support/fixture_process.h"
#include "win/handles.h"
#include "win/unicode.h"

namespace quilbo {
namespace {

using nlohmann::json;
using test::RunProgram;
using test::RunResult;

// The fixture's own messages, posted to its main window to make it act. kSequence starts the known
// run checked below. kBurst makes it send WM_APP+5 as many times as wParam says. kEnd closes it.
// kHang stops it answering, and the test passes 8000 in wParam.
constexpr UINT kSequence = WM_APP + 1;
constexpr UINT kBurst = WM_APP + 6;
constexpr UINT kEnd = WM_APP + 8;
constexpr UINT kHang = WM_APP + 9;

// The message fixture, running until the object goes.
class MessageFixture {
 public:
  // Starts the fixture, then polls up to 200 times, 50 ms apart (about 10 s), for a top-level
  // window of class QuilboMessageFixture owned by the new process. A window of that class from any
  // other process is passed over, so a leftover fixture is never picked.
  MessageFixture() {
    DWORD processId = 0;
    process_ = test::StartProgram(test::BinDir() + L"\\message_fixture.exe", L"", &processId);
    processId_ = processId;
    for (int i = 0; i < 200 && !main_; ++i) {
      HWND found = nullptr;
      // Passing the previous match to FindWindowExW walks every top-level window of the class in
      // turn. main_ keeps the last one owned by processId_.
      while ((found = ::FindWindowExW(nullptr, found, L"QuilboMessageFixture", nullptr))) {
        DWORD owner = 0;
        ::GetWindowThreadProcessId(found, &owner);
        if (owner == processId_) main_ = found;
      }
      if (!main_) ::Sleep(50);
    }
    // Child id 7 is the list view; the WM_NOTIFY check later expects id 7 from it. If no main
    // window was found, both handles stay null and SetUp fails the test.
    listView_ = main_ ? ::GetDlgItem(main_, 7) : nullptr;
  }
  // Asks the fixture to close with kEnd unless a test already ended it. It then waits up to 5 s
  // and terminates the process, so no fixture outlives its test.
  ~MessageFixture() {
    if (::IsWindow(main_)) ::PostMessageW(main_, kEnd, 0, 0);
    if (::WaitForSingleObject(process_.get(), 5000) != WAIT_OBJECT_0)
      ::TerminateProcess(process_.get(), 1);
  }
  HWND Main() const { return main_; }
  HWND ListView() const { return listView_; }
  DWORD ProcessId() const { return processId_; }
  HANDLE Process() const { return process_.get(); }

 private:
  win::UniqueHandle process_;
  DWORD processId_ = 0;
  HWND main_ = nullptr;
  HWND listView_ = nullptr;
};

// Decimal text of the handle's value, the form in which the CLI takes a window argument.
std::wstring WH(HWND h) { return std::to_wstring(HandleValue(h)); }

// A log running in the background, as a user starts it in a second console.
class BackgroundLog {
 public:
  // The CLI runs on its own thread, limited to 60 s. The constructor then blocks until the
  // target's hook is attached, so messages the caller triggers after construction reach the log.
  BackgroundLog(const MessageFixture& fixture, const std::wstring& arguments) {
    result_ = std::async(std::launch::async,
                         [arguments] { return RunProgram(test::CliExe(), arguments, 60000); });
    hooked_ = WaitUntilHooked(fixture.ProcessId());
  }
  bool Hooked() const { return hooked_; }
  RunResult Wait() { return result_.get(); }

 private:
  // The library in the target has attached to the session the log announced.
  static bool WaitUntilHooked(DWORD processId) {
    wchar_t name[hook::kObjectNameLength];
    hook::BoardName(processId, name);
    for (int i = 0; i < 300; ++i) {
      // The mapping may not exist yet. Each try opens and maps it anew, read-only, and both are
      // released at the end of the iteration.
      win::UniqueHandle mapping(::OpenFileMappingW(FILE_MAP_READ, FALSE, name));
      if (mapping) {
        win::UniqueMappedView view(::MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, 0));
        auto* board = static_cast<const hook::HookBoard*>(view.get());
        if (board && board->session.load() != 0 &&
            board->attachedSession.load() == board->session.load())
          return true;
      }
      ::Sleep(20);
    }
    return false;
  }

  // Holds the CLI run. Wait calls get, so it can be called only once.
  std::future<RunResult> result_;
  bool hooked_ = false;
};

// One parsed run: the per-message records in output order and the closing summary object.
struct Log {
  std::vector<json> records;
  json summary;
};

// The output's lines; the log writes LF alone, as JSON Lines wants.
std::vector<std::string> Lines(const std::string& out) {
  std::vector<std::string> lines;
  size_t start = 0;
  // Splitting "a\r\nb\n" gives {"a","b"}: a trailing newline adds no empty line, because start
  // reaches the size and the loop ends. An empty line in the middle stays as "".
  while (start < out.size()) {
    size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    std::string line = out.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// Each non-empty line is one JSON object. The object holding "summary" becomes the summary, and
// every other object is a record. A malformed line makes json::parse throw, which fails the test.
Log ParseLog(const RunResult& run) {
  Log log;
  for (const std::string& line : Lines(run.out)) {
    if (line.empty()) continue;
    json value = json::parse(line);
    if (value.contains("summary"))
      log.summary = value["summary"];
    else
      log.records.push_back(value);
  }
  return log;
}

// Runs a log of the fixture's window while `act` makes it busy.
template <typename Act>
RunResult LogWhile(const MessageFixture& fixture, const std::wstring& options, Act act) {
  BackgroundLog log(fixture, L"messages " + WH(fixture.Main()) + L" --json " + options);
  // EXPECT rather than ASSERT: if the hook times out, act still runs and the CLI's output is still
  // returned for the report.
  EXPECT_TRUE(log.Hooked());
  act();
  return log.Wait();
}

bool Has(const std::vector<json>& records, const std::string& name) {
  for (const json& r : records)
    if (r["name"] == name) return true;
  return false;
}

class CliMessages : public ::testing::Test {
 protected:
  // Fails the test when no fixture window was found. The fixture's destructor still ends the
  // process.
  void SetUp() override { ASSERT_TRUE(fixture_.Main()) << "the message fixture did not start"; }
  MessageFixture fixture_;
};

TEST_F(CliMessages, HoldsTheSequenceInOrderWithKindsResultsDepthsAndDecodes) {
  RunResult run =
      LogWhile(fixture_, L"--seconds 3", [&] { ::PostMessageW(fixture_.Main(), kSequence, 0, 0); });
  ASSERT_EQ(run.exitCode, 0u) << run.err;
  Log log = ParseLog(run);
  ASSERT_FALSE(log.records.empty()) << run.out;
  // The summary's record count must match the records printed, and the default ring must drop
  // nothing.
  EXPECT_EQ(log.summary["records"], log.records.size());
  EXPECT_EQ(log.summary["dropped"], 0);

  // The client size is read on the test side so the WM_SIZE decode can be compared with it.
  RECT client{};
  ::GetClientRect(fixture_.Main(), &client);
  const uint64_t main = HandleValue(fixture_.Main());
  const uint64_t listView = HandleValue(fixture_.ListView());
  // What must come, in this order (other messages may lie between).
  struct Expected {
    const char* name;
    const char* kind;
    int depth;
    std::function<void(const json&)> check;
  };
  // Nesting follows the sequence: WM_APP+2 is sent at depth 0 and encloses WM_APP+3, sent and
  // returned at depth 1; WM_APP+2 then returns 33. The WM_SIZE and WM_NOTIFY it causes come at
  // depth 1 under WM_WINDOWPOSCHANGED.
  std::vector<Expected> expected = {
      {"WM_APP+1", "posted", 0, nullptr},
      {"WM_SETTEXT", "sent", 0,
       [](const json& r) { EXPECT_EQ(r["decoded"]["text"], "Hallo Welt"); }},
      {"WM_APP+2", "sent", 0,
       [](const json& r) {
         EXPECT_EQ(r["wParam"], 11);
         EXPECT_EQ(r["lParam"], 22);
         // A sent record has no result; only its returned record carries one.
         EXPECT_FALSE(r.contains("result"));
       }},
      {"WM_APP+3", "sent", 1, [](const json& r) { EXPECT_EQ(r["wParam"], 44); }},
      {"WM_APP+3", "returned", 1, [](const json& r) { EXPECT_EQ(r["result"], 66); }},
      {"WM_APP+2", "returned", 0, [](const json& r) { EXPECT_EQ(r["result"], 33); }},
      {"WM_WINDOWPOSCHANGING", "sent", 0,
       [](const json& r) {
         EXPECT_EQ(r["decoded"]["cx"], 300);
         EXPECT_EQ(r["decoded"]["cy"], 200);
         EXPECT_NE(r["decoded"]["flags"].get<std::string>().find("SWP_NOMOVE"), std::string::npos);
       }},
      {"WM_WINDOWPOSCHANGED", "sent", 0, nullptr},
      {"WM_SIZE", "sent", 1,
       [&](const json& r) {
         EXPECT_EQ(r["decoded"]["width"], client.right);
         EXPECT_EQ(r["decoded"]["height"], client.bottom);
         EXPECT_EQ(r["decoded"]["type"], "SIZE_RESTORED");
       }},
      {"WM_NOTIFY", "sent", 1,
       [&](const json& r) {
         EXPECT_EQ(r["decoded"]["from"], listView);
         EXPECT_EQ(r["decoded"]["id"], 7);
         EXPECT_EQ(r["decoded"]["code"], "LVN_ITEMCHANGED");
       }},
      {"WM_APP+4", "sent", 0, nullptr},
  };
  // Matches the expected list as a subsequence. Records are scanned in order; one that matches the
  // next expected name and kind is checked and advances next, and any other is skipped. Once all
  // are matched, later records are still checked for seq and handle.
  size_t next = 0;
  uint64_t lastSequence = 0;
  for (const json& r : log.records) {
    // seq must rise strictly over the whole log, not only across the matched records.
    EXPECT_GT(r["seq"].get<uint64_t>(), lastSequence);
    lastSequence = r["seq"];
    EXPECT_EQ(r["handle"], main);  // the chosen window only
    if (next == expected.size() || r["name"] != expected[next].name ||
        r["kind"] != expected[next].kind)
      continue;
    // The list view also sends WM_NOTIFY with other codes; only LVN_ITEMCHANGED counts as the
    // match.
    if (expected[next].name == std::string("WM_NOTIFY") &&
        r["decoded"]["code"] != "LVN_ITEMCHANGED")
      continue;
    SCOPED_TRACE(r.dump());
    EXPECT_EQ(r["depth"], expected[next].depth);
    if (expected[next].check) expected[next].check(r);
    ++next;
  }
  // On failure this names the first expected entry never matched. std::min keeps the index in
  // range.
  EXPECT_EQ(next, expected.size())
      << "missing from the log: " << expected[std::min(next, expected.size() - 1)].name << "\n"
      << run.out;
}

TEST_F(CliMessages, Filters) {
  // Besides the sequence, this sends a WM_TIMER and a WM_MOUSEMOVE, giving --quiet-noise something
  // to drop.
  auto trigger = [&] {
    ::PostMessageW(fixture_.Main(), kSequence, 0, 0);
    ::PostMessageW(fixture_.Main(), WM_TIMER, 5, 0);
    ::PostMessageW(fixture_.Main(), WM_MOUSEMOVE, 0, MAKELPARAM(3, 4));
  };
  // 0x8003 is WM_APP+3 by number, so names and numbers mix in one --only list. The list view's
  // LVM_SETITEMSTATE shows up only when the log reaches beyond the chosen window (--children,
  // --thread, --process).
  struct Case {
    const wchar_t* options;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  } cases[] = {
      {L"", {"WM_SETTEXT", "WM_TIMER", "WM_MOUSEMOVE"}, {"LVM_SETITEMSTATE"}},
      {L"--only WM_APP+2,0x8003", {"WM_APP+2", "WM_APP+3"}, {"WM_SETTEXT", "WM_APP+1", "WM_TIMER"}},
      {L"--skip WM_SETTEXT,WM_GETTEXT", {"WM_APP+2", "WM_TIMER"}, {"WM_SETTEXT", "WM_GETTEXT"}},
      {L"--quiet-noise",
       {"WM_SETTEXT"},
       {"WM_TIMER", "WM_MOUSEMOVE", "WM_NCHITTEST", "WM_SETCURSOR"}},
      // The list view's own message, named by its class.
      {L"--children", {"WM_SETTEXT", "LVM_SETITEMSTATE"}, {}},
      {L"--thread", {"WM_SETTEXT", "LVM_SETITEMSTATE"}, {}},
      {L"--process --only LVM_SETITEMSTATE", {"LVM_SETITEMSTATE"}, {"WM_SETTEXT"}},
  };
  // Each case is a fresh CLI run against the same fixture, which replays the whole trigger every
  // time.
  for (const Case& c : cases) {
    SCOPED_TRACE(win::Narrow(c.options));
    RunResult run = LogWhile(fixture_, std::wstring(L"--seconds 3 ") + c.options, trigger);
    ASSERT_EQ(run.exitCode, 0u) << run.err;
    Log log = ParseLog(run);
    for (const std::string& name : c.present) EXPECT_TRUE(Has(log.records, name)) << name;
    for (const std::string& name : c.absent) EXPECT_FALSE(Has(log.records, name)) << name;
  }
}

TEST_F(CliMessages, EveryDropIsCounted) {
  // 300 sends give 600 records. records plus dropped must reach 600 for either ring: the tiny ring
  // must drop some, and the default ring none.
  constexpr int kSends = 300;  // each logged twice: sent and returned
  for (const wchar_t* ring : {L"--ring 4", L""}) {
    SCOPED_TRACE(win::Narrow(ring));
    RunResult run = LogWhile(fixture_, std::wstring(L"--seconds 4 --only WM_APP+5 ") + ring,
                             [&] { ::PostMessageW(fixture_.Main(), kBurst, kSends, 0); });
    ASSERT_EQ(run.exitCode, 0u) << run.err;
    Log log = ParseLog(run);
    const uint64_t records = log.summary["records"], dropped = log.summary["dropped"];
    EXPECT_EQ(records, log.records.size());
    EXPECT_EQ(records + dropped, 2u * kSends);
    // *ring is nonzero for "--ring 4" and zero for the empty option.
    if (*ring)
      EXPECT_GT(dropped, 0u);
    else
      EXPECT_EQ(dropped, 0u);
  }
}

// kEnd follows the sequence at once. The 30 s log must stop within 15 s, keep the records seen
// before, and set targetEnded.
TEST_F(CliMessages, TheTargetEndingEndsTheLog) {
  RunResult run = LogWhile(fixture_, L"--seconds 30", [&] {
    ::PostMessageW(fixture_.Main(), kSequence, 0, 0);
    ::PostMessageW(fixture_.Main(), kEnd, 0, 0);
  });
  EXPECT_EQ(run.exitCode, 0u) << run.err;
  EXPECT_LT(run.elapsedMs, 15000);
  Log log = ParseLog(run);
  EXPECT_TRUE(Has(log.records, "WM_SETTEXT"));
  EXPECT_EQ(log.summary["targetEnded"], true);
}

TEST_F(CliMessages, AHungTargetCostsNoMoreThanTheLogsTime) {
  ::PostMessageW(fixture_.Main(), kHang, 8000, 0);
  ::Sleep(300);
  // Run in the foreground with no hook wait. The log must still end close to its 2 s, within 6 s,
  // and print a summary.
  RunResult run =
      RunProgram(test::CliExe(), L"messages " + WH(fixture_.Main()) + L" --seconds 2 --json");
  EXPECT_EQ(run.exitCode, 0u) << run.err;
  EXPECT_LT(run.elapsedMs, 6000);
  EXPECT_FALSE(ParseLog(run).summary.is_null());

  // With a 500 ms timeout, send must give up on the hung window: exit 2, "not answering" on
  // stderr, well under 4 s.
  RunResult send =
      RunProgram(test::CliExe(), L"send " + WH(fixture_.Main()) + L" WM_NULL --timeout 500");
  EXPECT_EQ(send.exitCode, 2u);
  EXPECT_NE(send.err.find("not answering"), std::string::npos) << send.err;
  EXPECT_LT(send.elapsedMs, 4000);
}

TEST_F(CliMessages, ALibraryLeftLoadedServesTheNextSession) {
  // Unhooking leaves the library in the target; the next session must still
  // get every record, through its own ring.
  for (int session = 0; session < 2; ++session) {
    SCOPED_TRACE(session);
    RunResult run = LogWhile(fixture_, L"--seconds 2 --only WM_SETTEXT",
                             [&] { ::PostMessageW(fixture_.Main(), kSequence, 0, 0); });
    ASSERT_EQ(run.exitCode, 0u) << run.err;
    Log log = ParseLog(run);
    // Only WM_SETTEXT, sent and returned. In each session the first record has seq 1, so numbering
    // starts over rather than carrying on from the earlier session.
    ASSERT_EQ(log.records.size(), 2u) << run.out;  // sent and returned, once
    EXPECT_EQ(log.records[0]["seq"], 1);
  }
}

TEST_F(CliMessages, TextOutputIsOneLineARecord) {
  // Text mode with --count 2: the run should end after two records rather than run its 10 s.
  BackgroundLog log(
      fixture_, L"messages " + WH(fixture_.Main()) + L" --count 2 --seconds 10 --only WM_SETTEXT");
  ASSERT_TRUE(log.Hooked());
  ::PostMessageW(fixture_.Main(), kSequence, 0, 0);
  RunResult text = log.Wait();
  ASSERT_EQ(text.exitCode, 0u) << text.err;
  auto lines = Lines(text.out);
  // Two record lines plus the summary line.
  ASSERT_EQ(lines.size(), 3u) << text.out;
  EXPECT_NE(lines[0].find(" sent WM_SETTEXT wParam=0x0 lParam=0x"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find(" text=\"Hallo Welt\""), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find(" returned WM_SETTEXT "), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find(" result=1"), std::string::npos) << lines[1];
  EXPECT_EQ(lines[2], "2 records, 0 dropped");
  EXPECT_LT(text.elapsedMs, 9000);  // --count ended it
}

TEST_F(CliMessages, RefusedTargets) {
  std::wstring tooMany;  // 33 names: one more than the hook's list holds
  // Builds WM_APP+0 through WM_APP+32, comma-separated: 33 names.
  for (int i = 0; i <= 32; ++i) tooMany += (i ? L"," : L"") + (L"WM_APP+" + std::to_wstring(i));
  struct Case {
    std::wstring arguments;
    DWORD exitCode;
  } cases[] = {
      {L"messages 4294967294", 2},
      {L"messages " + WH(fixture_.Main()) + L" --only WM_NOSUCH", 1},
      {L"messages " + WH(fixture_.Main()) + L" --thread --process", 1},
      {L"messages " + WH(fixture_.Main()) + L" --count 0", 1},
      {L"messages", 1},
      {L"messages " + WH(fixture_.Main()) + L" --skip " + tooMany, 1},
  };
  for (const Case& c : cases) {
    RunResult run = RunProgram(test::CliExe(), c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << win::Narrow(c.arguments) << run.err;
    EXPECT_FALSE(run.err.empty());
  }
}

TEST_F(CliMessages, SendPrintsTheResult) {
  struct Case {
    std::wstring arguments;
    DWORD exitCode;
    std::string out;
  } cases[] = {
      {L"send " + WH(fixture_.Main()) + L" WM_APP+2 11 22", 0, "33\n"},
      {L"send " + WH(fixture_.Main()) + L" 0x8003", 0, "66\n"},
      {L"send " + WH(fixture_.Main()) + L" 32771 --json", 0, ""},
      {L"send " + WH(fixture_.Main()) + L" WM_APP+3 --post", 0, ""},
      {L"send " + WH(fixture_.Main()) + L" WM_NOSUCH", 1, ""},
      {L"send " + WH(fixture_.Main()) + L" WM_APP+2 eleven", 1, ""},
      {L"send 4294967294 WM_NULL", 2, ""},
  };
  for (const Case& c : cases) {
    RunResult run = RunProgram(test::CliExe(), c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << win::Narrow(c.arguments) << run.err;
    // The JSON case is checked field by field: 32771 in decimal is the same message as 0x8003.
    if (c.arguments.find(L"--json") != std::wstring::npos) {
      json o = json::parse(run.out);
      EXPECT_EQ(o["result"], 66);
      EXPECT_EQ(o["msg"], 0x8003);
    } else if (c.exitCode == 0) {
      EXPECT_EQ(run.out, c.out) << win::Narrow(c.arguments);
    }
  }
}

}  // namespace
}  // namespace quilbo
