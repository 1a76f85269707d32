// quilbo-cli inspect, run as a user runs it, compared field by field with what
// the window system says about the fixture's windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>
#include <nlohmann/json.hpp>

#include "core/window_system.h"
#include "support/fixture_process.h"
#include "win/unicode.h"

namespace quilbo {
namespace {

using test::FixtureProcess;
using test::RunProgram;


// Turns the text output into label/value pairs. Each line is split at its first ": ", so "Handle:
// 1234" gives {"Handle", "1234"}. A line ending in ':' gives an empty value, other lines are
// dropped, and a repeated label keeps its last value. A final line without '\n' is still read.
std::map<std::string, std::string> ParseLines(const std::string& out) {
  std::map<std::string, std::string> fields;
  size_t pos = 0;
  while (pos < out.size()) {
    size_t end = out.find('\n', pos);
    if (end == std::string::npos) end = out.size();
    std::string line = out.substr(pos, end - pos);
    pos = end + 1;
    size_t colon = line.find(": ");
    if (colon != std::string::npos) fields[line.substr(0, colon)] = line.substr(colon + 2);
    else if (!line.empty() && line.back() == ':') fields[line.substr(0, line.size() - 1)] = "";
  }
  return fields;
}

// Formats an id as the CLI does, decimal and then hex after '$'; 4660 becomes "4660 ($1234)".
std::string Id(DWORD id) {
  char buffer[64];
  snprintf(buffer, sizeof buffer, "%lu ($%lX)", id, id);
  return buffer;
}

// What the window system says, computed here independently of the program.
std::map<std::string, std::string> Expected(HWND h, const std::wstring& text, const std::wstring& exe) {
  RECT r{};
  ::GetWindowRect(h, &r);
  HWND parent = ::GetParent(h);
  POINT topLeft{r.left, r.top};
  // Client (x,y) is the top-left corner in the client coordinates of whatever window GetParent
  // returns; without one it stays in screen coordinates.
  if (parent) ::ScreenToClient(parent, &topLeft);
  wchar_t cls[256] = {};
  ::GetClassNameW(h, cls, 256);
  DWORD pid = 0;
  DWORD tid = ::GetWindowThreadProcessId(h, &pid);
  char rect[96], pos[64], size[64];
  snprintf(rect, sizeof rect, "(%ld, %ld, %ld, %ld)", r.left, r.top, r.right, r.bottom);
  snprintf(pos, sizeof pos, "(%ld, %ld)", topLeft.x, topLeft.y);
  snprintf(size, sizeof size, "%ld x %ld", r.right - r.left, r.bottom - r.top);
  // The caption comes from the caller and not from GetWindowText, so the CLI's one-line escaping
  // is checked against a literal.
  return {
      {"Caption / Text", win::Narrow(text)},
      {"Classname", win::Narrow(cls)},
      {"Handle", std::to_string(HandleValue(h))},
      {"Parent Handle", std::to_string(HandleValue(parent))},
      {"Control ID", std::to_string(static_cast<int32_t>(::GetWindowLongW(h, GWL_ID)))},
      {"Coordinates", rect},
      {"Client (x,y)", pos},
      {"Width x Height", size},
      {"Visible", ::IsWindowVisible(h) ? "True" : "False"},
      {"Enabled", ::IsWindowEnabled(h) ? "True" : "False"},
      {"Unicode", ::IsWindowUnicode(h) ? "True" : "False"},
      {"Process Path", win::Narrow(exe)},
      {"Process ID", Id(pid)},
      {"Thread ID", Id(tid)},
  };
}

class CliInspect : public test::SharedFixtureTest<CliInspect> {
 protected:
};

TEST_F(CliInspect, TextFormAgreesWithTheWindowSystem) {
  struct Case {
    const char* name;
    std::wstring text;
  };
  const Case cases[] = {
      {"main", L"Quilbo Fixture"},
      {"edit_multi", L"line one\\r\\nline two\\r\\nline three"},  // one line, breaks escaped
      {"edit_unicode", L"Gr\u00fc\u00dfe \u2013 \u65e5\u672c\u8a9e \u2713 \u03a9mega"},
      {"button_disabled", L"Disabled"},
      {"dialog_edit", L"dialog edit"},
      {"hidden", L"Hidden Window"},
      {"owned", L"Owned Window"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HWND h = fixture_->Window(c.name);
    auto run = RunProgram(test::CliExe(), L"inspect " + std::to_wstring(HandleValue(h)));
    ASSERT_EQ(run.exitCode, 0u) << run.err;
    auto got = ParseLines(run.out);
    auto want = Expected(h, c.text, fixture_->ExePath());
    // Fourteen is the number of fields in Expected, so an extra or missing line fails even if
    // every expected field matches.
    EXPECT_EQ(got.size(), 14u) << run.out;
    for (const auto& [name, value] : want) {
      // The process path is compared without regard to case, since the two sources may spell the
      // path's case differently.
      if (name == "Process Path")
        EXPECT_EQ(_stricmp(got[name].c_str(), value.c_str()), 0) << got[name] << " vs " << value;
      else
        EXPECT_EQ(got[name], value) << name;
    }
  }
}

TEST_F(CliInspect, JsonFormHasTypedValues) {
  HWND h = fixture_->Window("dialog_ok");
  // Handles are also accepted as hex after '$'; the lambda writes HandleValue in uppercase hex, so
  // 0x1A2B becomes "$1A2B".
  auto run = RunProgram(test::CliExe(), L"inspect $" + [&] {
    wchar_t hex[16];
    swprintf(hex, 16, L"%X", HandleValue(h));
    return std::wstring(hex);
  }() + L" --json");
  ASSERT_EQ(run.exitCode, 0u) << run.err;
  auto j = nlohmann::json::parse(run.out);
  EXPECT_EQ(j["captionText"], "OK");
  EXPECT_EQ(j["className"], "Button");
  EXPECT_EQ(j["handle"], HandleValue(h));
  EXPECT_EQ(j["parentHandle"], HandleValue(fixture_->Window("dialog")));
  EXPECT_EQ(j["controlId"], 1);
  EXPECT_TRUE(j["visible"].is_boolean());
  EXPECT_EQ(j["enabled"], true);
  EXPECT_EQ(j["processId"], fixture_->ProcessId());
  EXPECT_TRUE(j["coordinates"].is_string());
  // The JSON form carries the same fourteen fields as the text form.
  EXPECT_EQ(j.size(), 14u);

  auto apply = RunProgram(test::CliExe(), L"inspect " + std::to_wstring(HandleValue(fixture_->Window("dialog_apply"))) + L" --json");
  ASSERT_EQ(apply.exitCode, 0u);
  EXPECT_EQ(nlohmann::json::parse(apply.out)["controlId"], 1235);

  auto multi = RunProgram(test::CliExe(), L"inspect " + std::to_wstring(HandleValue(fixture_->Window("edit_multi"))) + L" --json");
  // Unlike the text form, JSON keeps the real CR LF pairs of the multi-line edit.
  EXPECT_EQ(nlohmann::json::parse(multi.out)["captionText"], "line one\r\nline two\r\nline three");
}

TEST_F(CliInspect, AHungWindowCostsOneTextTimeOut) {
  // A separate fixture process is used so hanging it cannot disturb the shared fixture the other
  // tests use.
  FixtureProcess hungFixture;
  HWND hung = hungFixture.Window("hung_edit");
  HWND alive = hungFixture.Window("edit_single");
  // The 300 ms sleep gives the fixture time to act on the posted message before the first timed
  // run.
  ASSERT_TRUE(::PostMessageW(hungFixture.Window("hung"), WM_APP + 1, 0, 0));
  ::Sleep(300);
  // Compared with an answering window in the same run, so Wine's start-up cost
  // cancels out; medians of three, since the machine is shared.
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    // Sorts its own copy and takes the middle element; for three runs that is the second-fastest.
    return v[v.size() / 2];
  };
  std::vector<double> normalMs, hungMs;
  test::RunResult slow;
  // Answering and hung runs alternate, so both see the same load on the machine.
  for (int i = 0; i < 3; ++i) {
    normalMs.push_back(RunProgram(test::CliExe(), L"inspect " + std::to_wstring(HandleValue(alive))).elapsedMs);
    slow = RunProgram(test::CliExe(), L"inspect " + std::to_wstring(HandleValue(hung)));
    hungMs.push_back(slow.elapsedMs);
  }
  // Only the last hung run's output is checked; the earlier ones serve for timing.
  ASSERT_EQ(slow.exitCode, 0u) << slow.err;
  auto fields = ParseLines(slow.out);
  // The text request is expected to time out and leave the caption empty, while the class name is
  // still read.
  EXPECT_EQ(fields["Caption / Text"], "");
  EXPECT_EQ(fields["Classname"], "Edit");
  // Under 500 ms extra means the hung window cost a single text time-out and not one per field.
  EXPECT_LT(median(hungMs) - median(normalMs), 500.0)
      << "hung " << median(hungMs) << " ms, answering " << median(normalMs) << " ms";
}

TEST_F(CliInspect, NamesInGerman) {
  HWND h = fixture_->Window("edit_single");
  // --lang comes before the command here; the facts test puts it after, so both placements are
  // covered.
  auto run = RunProgram(test::CliExe(), L"--lang de inspect " + std::to_wstring(HandleValue(h)));
  ASSERT_EQ(run.exitCode, 0u) << run.err;
  auto got = ParseLines(run.out);
  auto want = Expected(h, L"single line", fixture_->ExePath());
  const std::pair<const char*, const char*> renamed[] = {
      {"Classname", "Klassenname"},       {"Coordinates", "Koordinaten"},
      {"Width x Height", "Breite x H\xC3\xB6he"}, {"Process Path", "Prozess Pfad"},
      {"Process ID", "Prozess ID"},
  };
  for (const auto& [english, german] : renamed) {
    // Each English label must vanish and its German one appear exactly once.
    EXPECT_EQ(got.count(english), 0u) << english;
    ASSERT_EQ(got.count(german), 1u) << german;
    // Process Path is left out of the value check, because the text test compares it only without
    // regard to case.
    if (std::string(english) != "Process Path") {
      EXPECT_EQ(got[german], want[english]);
    }
  }
  EXPECT_EQ(got["Caption / Text"], "single line");
  EXPECT_EQ(got["Handle"], want["Handle"]);
}

TEST(CliUsage, ErrorsAndExitCodes) {
  struct Case {
    std::wstring args;
    DWORD exitCode;
  };
  const Case cases[] = {
      {L"", 1},
      {L"frobnicate", 1},
      {L"inspect", 1},
      {L"inspect notahandle", 1},
      {L"inspect 99999999999", 1},
      {L"inspect 2147418113", 2},  // a number that names no window
      {L"version", 0},
      {L"--lang fr version", 1},
      {L"version --lang", 1},
  };
  for (const auto& c : cases) {
    auto run = RunProgram(test::CliExe(), c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << win::Narrow(c.args) << ": " << run.err;
    // A refusal must explain itself on stderr and print nothing on stdout.
    if (c.exitCode != 0) {
      EXPECT_FALSE(run.err.empty()) << win::Narrow(c.args);
      EXPECT_TRUE(run.out.empty()) << win::Narrow(c.args);
    }
  }
  auto version = RunProgram(test::CliExe(), L"version --json");
  auto j = nlohmann::json::parse(version.out);
  EXPECT_EQ(j["version"], "0.1.0.1");
  // The OS must be recognised and not fall back to "Unknown OS".
  EXPECT_NE(j["osName"], "Unknown OS");
}

// The whole usage and each command's usage go to stdout with exit 0; an
// unknown command or option is one line on stderr that names it, exit 1.
TEST(CliUsage, HelpGoesToStdoutAndUnknownNamesAreOneLine) {
  struct Case {
    std::wstring args;
    DWORD exitCode;
    std::string outStart;  // on stdout, for help
    std::string errNames;  // in the one stderr line, for refusals
  };
  const Case cases[] = {
      {L"--help", 0, "usage: quilbo-cli COMMAND", ""},
      {L"-h", 0, "usage: quilbo-cli COMMAND", ""},
      {L"help", 0, "usage: quilbo-cli COMMAND", ""},
      {L"--lang de --help", 0, "usage: quilbo-cli COMMAND", ""},
      {L"inspect --help", 0, "usage: quilbo-cli inspect HANDLE [--all]", ""},
      {L"read 123 -h", 0, "usage: quilbo-cli read HANDLE", ""},
      {L"help tree", 0, "usage: quilbo-cli tree [HANDLE]", ""},
      {L"frobnicate", 1, "", "'frobnicate'"},
      {L"help frobnicate", 1, "", "'frobnicate'"},
      {L"--frobnicate", 1, "", "unknown option '--frobnicate'"},
      {L"inspect 123 --bogus", 1, "", "unknown option '--bogus' for inspect"},
      {L"windows --columns", 1, "", "'--columns'"},
      // A value is not taken for an option, whatever it looks like.
      {L"find --title --class --json", 0, "", ""},
  };
  for (const auto& c : cases) {
    auto run = RunProgram(test::CliExe(), c.args);
    const std::string what = win::Narrow(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << what << ": " << run.err;
    if (!c.outStart.empty()) {
      // rfind with start position 0 is a starts-with test: it returns 0 only when outStart begins
      // the output.
      EXPECT_EQ(run.out.rfind(c.outStart, 0), 0u) << what << ": " << run.out;
      EXPECT_TRUE(run.err.empty()) << what << ": " << run.err;
    }
    if (!c.errNames.empty()) {
      EXPECT_NE(run.err.find(c.errNames), std::string::npos) << what << ": " << run.err;
      // The only newline must be the last character. For an empty err, size() - 1 wraps to npos
      // and matches find's result, so the check before this one is what catches a missing message.
      EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << what << ": one line: " << run.err;
      EXPECT_TRUE(run.out.empty()) << what;
    }
  }
  // The whole usage names every command, each with its own usage line.
  const std::string all = RunProgram(test::CliExe(), L"--help").out;
  // Each command must start a line indented by two spaces in the full usage.
  for (const char* command : {"act", "drivers", "find", "inspect", "read", "service", "windows"})
    EXPECT_NE(all.find(std::string("\n  ") + command), std::string::npos) << command;
}

}  // namespace
}  // namespace quilbo
