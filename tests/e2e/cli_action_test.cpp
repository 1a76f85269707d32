// quilbo-cli act, settext, kill, sysinfo and tree --html, run as a user runs
// them, against the fixture's windows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/system_facts.h"
#include "core/window_data.h"
#include "core/window_system.h"
#include "support/fixture_process.h"
#include "win/handles.h"
#include "win/unicode.h"

namespace quilbo {
namespace {

using test::FixtureProcess;
using test::RunProgram;

// Writes a handle as the decimal number the command line takes.
std::wstring WH(HWND h) { return std::to_wstring(HandleValue(h)); }

// True once the process has ended within waitMs, and a process that can no longer be opened counts
// as ended. With waitMs 0 it only checks the present state.
bool Ends(DWORD processId, DWORD waitMs = 5000) {
  win::UniqueHandle process(::OpenProcess(SYNCHRONIZE, FALSE, processId));
  return !process || ::WaitForSingleObject(process.get(), waitMs) == WAIT_OBJECT_0;
}

bool IsTopMost(HWND h) { return (::GetWindowLongW(h, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

// These tests run against windows that other tests read too, so each one leaves its windows as it
// found them.
class CliActions : public test::SharedFixtureTest<CliActions> {};

TEST_F(CliActions, TogglesReportTheStateTheyLeave) {
  HWND button = W("button_enabled");
  // Each command prints the state it leaves, not whether it changed anything. The six steps end
  // where they began, enabled and visible.
  struct Step {
    std::wstring args;
    std::string out;
  } steps[] = {
      {L"act toggle-enabled " + WH(button), "enabled: False\n"},
      {L"act toggle-enabled " + WH(button), "enabled: True\n"},
      {L"act hide " + WH(button), "visible: False\n"},
      {L"act hide " + WH(button), "visible: False\n"},  // hide leaves a hidden window hidden
      {L"act show " + WH(button), "visible: True\n"},
      {L"act show " + WH(button), "visible: True\n"},
  };
  for (const Step& step : steps) {
    auto run = RunProgram(test::CliExe(), step.args);
    EXPECT_EQ(run.exitCode, 0u) << win::Narrow(step.args) << run.err;
    EXPECT_EQ(run.out, step.out) << win::Narrow(step.args);
  }
  EXPECT_TRUE(::IsWindowEnabled(button));
  EXPECT_TRUE(::IsWindowVisible(button));

  // The topmost toggle twice restores the window's former state.
  HWND top = W("apostrophe");
  // The starting state is read first, so the test holds whether or not the window begins topmost.
  const bool was = IsTopMost(top);
  auto first = RunProgram(test::CliExe(), L"act topmost " + WH(top) + L" --json");
  ASSERT_EQ(first.exitCode, 0u) << first.err;
  EXPECT_EQ(IsTopMost(top), !was);
  auto j = nlohmann::json::parse(first.out);
  EXPECT_EQ(j["handle"], HandleValue(top));
  EXPECT_EQ(j["action"], "topmost");
  EXPECT_EQ(j["topmost"], !was);
  // The second toggle returns the window to its starting state for later tests.
  EXPECT_EQ(RunProgram(test::CliExe(), L"act topmost " + WH(top)).exitCode, 0u);
  EXPECT_EQ(IsTopMost(top), was);

  // Flashing leaves no state the test can read, so it only checks that the command succeeds and
  // the window stays.
  auto flash = RunProgram(test::CliExe(), L"act flash " + WH(W("main")));
  EXPECT_EQ(flash.exitCode, 0u) << flash.err;
  EXPECT_TRUE(::IsWindow(W("main")));
}

TEST_F(CliActions, SetTextWritesAnyScript) {
  // UTF-8 text that mixes ASCII with multi-byte sequences. It goes in through Widen and comes back
  // through ReadWindowText and Narrow, so a loss in either conversion fails the comparison.
  const std::string text =
      "Gr\xC3\xBC\xC3\x9F"
      "e \xE2\x9C\x93 \xE6\x97\xA5\xE6\x9C\xAC";
  auto run = RunProgram(test::CliExe(),
                        L"settext " + WH(W("edit_empty")) + L" \"" + win::Widen(text) + L"\"");
  ASSERT_EQ(run.exitCode, 0u) << run.err;
  EXPECT_EQ(win::Narrow(ReadWindowText(W("edit_empty"))), text);
}

TEST_F(CliActions, BadUsageAndGoneWindows) {
  // A window created and destroyed at once leaves a handle that names no window, for the
  // gone-window cases.
  HWND gone =
      ::CreateWindowExW(0, L"Static", L"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(gone, nullptr);
  ::DestroyWindow(gone);
  const std::wstring main = WH(W("main"));
  // Exit code 1 covers wrong or missing arguments, including an unknown action, a non-numeric
  // handle and a second handle. Exit code 2 covers a handle whose window is gone.
  struct Case {
    std::wstring args;
    DWORD exitCode;
  } cases[] = {
      {L"act", 1},
      {L"act hide", 1},
      {L"act jump " + main, 1},
      {L"act hide x", 1},
      {L"act hide " + main + L" " + main, 1},
      {L"act hide " + WH(gone), 2},
      {L"act close " + WH(gone), 2},
      {L"settext " + main, 1},
      {L"settext " + WH(gone) + L" text", 2},
      {L"kill", 1},
      {L"kill a b", 1},
      {L"sysinfo --text", 1},
      {L"tree --html", 1},
  };
  for (const Case& c : cases) {
    auto run = RunProgram(test::CliExe(), c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << win::Narrow(c.args);
    EXPECT_TRUE(run.out.empty()) << win::Narrow(c.args);
    EXPECT_FALSE(run.err.empty()) << win::Narrow(c.args);
  }
  // Several failing cases named main, but none of them may have hidden it.
  EXPECT_TRUE(::IsWindowVisible(W("main")));
}

// Each case needs a fixture of its own: the windows close and processes end.
TEST(CliClose, AWindowThatClosesKeepsItsProcessAHungOneCostsIt) {
  // This fixture is used up by the end: its windows close and its process is ended.
  FixtureProcess fixture;
  HWND owned = fixture.Window("owned");
  // The window closes on WM_CLOSE, so its process is left running.
  auto closed = RunProgram(test::CliExe(), L"act close " + WH(owned));
  ASSERT_EQ(closed.exitCode, 0u) << closed.err;
  EXPECT_EQ(closed.out, "processEnded: False\n");
  EXPECT_FALSE(::IsWindow(owned));
  // A zero wait only checks that the process is still running.
  EXPECT_FALSE(Ends(fixture.ProcessId(), 0));

  // A control that closes on WM_CLOSE is gone; nothing else happens.
  HWND button = fixture.Window("button_enabled");
  auto control = RunProgram(test::CliExe(), L"act closecontrol " + WH(button));
  ASSERT_EQ(control.exitCode, 0u) << control.err;
  EXPECT_EQ(control.out, "exists: False\n");
  EXPECT_TRUE(::IsWindow(fixture.Window("main")));

  // A window whose thread does not answer: settext gives up, close ends the process.
  HWND hung = fixture.Window("hung");
  // The message is posted so the test does not block. The pause lets the fixture's thread stop
  // answering before the tool runs.
  ASSERT_TRUE(::PostMessageW(hung, WM_APP + 1, 0, 0));
  ::Sleep(100);
  // settext gives up with exit code 2 rather than waiting on the hung thread.
  auto setText = RunProgram(test::CliExe(), L"settext " + WH(hung) + L" x");
  EXPECT_EQ(setText.exitCode, 2u);
  EXPECT_NE(setText.err.find("did not answer"), std::string::npos) << setText.err;
  // Closing a window that will not answer ends its process instead, and the output says so.
  auto close = RunProgram(test::CliExe(), L"act close " + WH(hung));
  ASSERT_EQ(close.exitCode, 0u) << close.err;
  EXPECT_EQ(close.out, "processEnded: True\n");
  EXPECT_TRUE(Ends(fixture.ProcessId()));
}

TEST(CliActOnHungWindow, EveryActionReturnsAndSaysTheWindowIsNotAnswering) {
  FixtureProcess fixture;
  HWND hung = fixture.Window("hung");
  ASSERT_TRUE(::PostMessageW(hung, WM_APP + 1, 0, 0));
  ::Sleep(300);
  for (const wchar_t* action : {L"hide", L"show", L"toggle-enabled", L"topmost"}) {
    // Each run may take up to 10 s but must return within 5 s, so the tool's own limit on waiting
    // for the window is what ends it.
    auto run = RunProgram(test::CliExe(), std::wstring(L"act ") + action + L" " + WH(hung), 10000);
    EXPECT_EQ(run.exitCode, 2u) << win::Narrow(action);
    EXPECT_NE(run.err.find("not answering"), std::string::npos) << run.err;
    EXPECT_LT(run.elapsedMs, 5000) << win::Narrow(action);
  }
}

TEST(CliClose, AControlIsClosedOnlyWithKill) {
  FixtureProcess fixture;
  HWND button = fixture.Window("button_enabled");
  // Without --kill, close refuses a control with exit code 1 and names the flag. The window and
  // the process are left untouched.
  auto refused = RunProgram(test::CliExe(), L"act close " + WH(button));
  EXPECT_EQ(refused.exitCode, 1u);
  EXPECT_NE(refused.err.find("--kill"), std::string::npos) << refused.err;
  EXPECT_TRUE(::IsWindow(button));
  EXPECT_FALSE(Ends(fixture.ProcessId(), 0));

  // With --kill the same close goes through.
  auto asked = RunProgram(test::CliExe(), L"act close " + WH(button) + L" --kill");
  ASSERT_EQ(asked.exitCode, 0u) << asked.err;
  EXPECT_FALSE(::IsWindow(button)) << "a button closes on WM_CLOSE";
}

TEST(CliKill, ProcessesWindowsNeedsAreLeftAloneAndNamed) {
  // kill refuses a process the system needs: exit code 2, ended false, at least one entry in
  // leftAlone, and the name in the error.
  auto run = RunProgram(test::CliExe(), L"kill services.exe --json");
  EXPECT_EQ(run.exitCode, 2u);
  auto j = nlohmann::json::parse(run.out);
  EXPECT_EQ(j["ended"], false);
  ASSERT_FALSE(j["leftAlone"].empty());
  EXPECT_NE(run.err.find("services.exe"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("left alone"), std::string::npos) << run.err;
}

TEST(CliKill, EveryCopyEndsButNeverTheToolItself) {
  // Two fixture processes share one image name, and a single kill by that name must end both.
  FixtureProcess first;
  FixtureProcess second;
  auto run = RunProgram(test::CliExe(), L"kill fixture_app.exe");
  ASSERT_EQ(run.exitCode, 0u) << run.err;
  EXPECT_TRUE(Ends(first.ProcessId()));
  EXPECT_TRUE(Ends(second.ProcessId()));

  // No process of that name is left, so the second kill reports that nothing ended, with exit code
  // 2.
  auto again = RunProgram(test::CliExe(), L"kill FIXTURE_APP.EXE --json");
  EXPECT_EQ(again.exitCode, 2u);
  EXPECT_EQ(nlohmann::json::parse(again.out)["ended"], false);

  // Asked to end its own name, the tool lives to say that nothing ended.
  auto self = RunProgram(test::CliExe(), L"kill quilbo-cli.exe");
  EXPECT_EQ(self.exitCode, 2u);
  EXPECT_NE(self.err.find("no process quilbo-cli.exe"), std::string::npos) << self.err;
}

TEST(CliSysinfo, TextAndHtmlFraming) {
  auto text = RunProgram(test::CliExe(), L"sysinfo");
  auto html = RunProgram(test::CliExe(), L"sysinfo --html");
  ASSERT_EQ(text.exitCode, 0u) << text.err;
  ASSERT_EQ(html.exitCode, 0u) << html.err;
  const auto plain = test::CrLfLines(text.out);
  const auto bold = test::CrLfLines(html.out);
  ASSERT_FALSE(plain.empty());
  EXPECT_EQ(plain.front(), "APM");
  // Value lines start with two dashes, so the output must end on a value, not on a category name.
  EXPECT_EQ(plain.back().substr(0, 2), "--");
  // The html form adds four lines, <html> and <pre> before and </pre> and </html> after, and bolds
  // the category lines in place.
  ASSERT_EQ(bold.size(), plain.size() + 4);
  EXPECT_EQ(std::vector<std::string>(bold.begin(), bold.begin() + 3),
            (std::vector<std::string>{"<html>", "<pre>", "<b>APM</b>"}));
  EXPECT_EQ(std::vector<std::string>(bold.end() - 2, bold.end()),
            (std::vector<std::string>{"</pre>", "</html>"}));
  std::vector<std::string> categories;
  // Lines without a leading dash are category names, and all 14 must come in this order.
  for (const std::string& line : plain)
    if (!line.starts_with("-")) categories.push_back(line);
  EXPECT_EQ(categories, (std::vector<std::string>{"APM", "BIOS", "Colors", "CPU", "FileInfo",
                                                  "Folders", "Identification", "Keyboard", "Memory",
                                                  "Metrics", "Misc", "OS", "Screen", "System"}));
  // The screen width line must match what this test process reads itself.
  const std::string width = "--Width:" + std::to_string(::GetSystemMetrics(SM_CXSCREEN));
  EXPECT_NE(std::find(plain.begin(), plain.end(), width), plain.end());
  // The program's own file is the one described.
  EXPECT_NE(std::find(plain.begin(), plain.end(), "--FileName:" + win::Narrow(test::CliExe())),
            plain.end());

  auto json = RunProgram(test::CliExe(), L"sysinfo --json");
  ASSERT_EQ(json.exitCode, 0u) << json.err;
  auto j = nlohmann::json::parse(json.out);
  // The json form has one entry per category, the same 14.
  ASSERT_EQ(j.size(), 14u);
  EXPECT_EQ(j[0]["name"], "APM");
}

class CliTreeHtml : public test::SharedFixtureTest<CliTreeHtml> {};

TEST_F(CliTreeHtml, TheDocumentHoldsEveryNodeEscaped) {
  // A window title that would break an unescaped document.
  const std::string title = "a < b & \"c\" \xC3\xA9";
  ASSERT_TRUE(::SetWindowTextW(W("static_text"), win::Widen(title).c_str()));
  ASSERT_EQ(win::Narrow(ReadWindowText(W("static_text"))), title);

  // The file name has a space and a non-ASCII character and is quoted on the command line, so the
  // path must survive the conversion.
  const auto file = std::filesystem::temp_directory_path() / L"quilbo_tree \xE4.htm";
  auto run = RunProgram(
      test::CliExe(), L"tree " + WH(W("main")) + L" --columns --html \"" + file.wstring() + L"\"");
  ASSERT_EQ(run.exitCode, 0u) << run.err;
  // When a file is given, nothing goes to standard output.
  EXPECT_TRUE(run.out.empty());
  std::ifstream in(file, std::ios::binary);
  // The file is read in binary so its \r\n endings stay for the exact checks below.
  const std::string html{std::istreambuf_iterator<char>(in), {}};
  in.close();
  std::filesystem::remove(file);

  ASSERT_TRUE(
      html.starts_with("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\">\r\n<html>\r\n"));
  EXPECT_TRUE(html.ends_with("</table>\r\n</body>\r\n</html>\r\n"));
  EXPECT_NE(html.find("<th class=\"header\""), std::string::npos);
  EXPECT_NE(html.find(">a &lt; b &amp; &quot;c&quot; \xC3\xA9</td>"), std::string::npos);
  // The raw title must appear nowhere, which shows every special character was escaped.
  EXPECT_EQ(html.find(title), std::string::npos);
  // One row per node: the root and every descendant of main, plus the header.
  size_t windows = 1;
  std::vector<HWND> pending{W("main")};
  while (!pending.empty()) {
    HWND parent = pending.back();
    pending.pop_back();
    for (HWND c = ::GetWindow(parent, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
      ++windows;
      pending.push_back(c);
    }
  }
  size_t rows = 0;
  for (size_t at = html.find("<tr"); at != std::string::npos; at = html.find("<tr", at + 1)) ++rows;
  // One more row than nodes, for the header.
  EXPECT_EQ(rows, windows + 1);
  // The button inside the dialog sits two levels below main's children.
  const std::string ok = "<td class=\"indent\" style=\"width: 18px\"></td>";
  // Finds the first Button class cell after the first dialog class cell. The row starts at the
  // last <tr> before that cell.
  const size_t okCell = html.find(">Button<", html.find(">#32770<"));
  ASSERT_NE(okCell, std::string::npos);
  const size_t rowStart = html.rfind("<tr>", okCell);
  std::string row = html.substr(rowStart, okCell - rowStart);
  size_t indents = 0;
  for (size_t at = row.find(ok); at != std::string::npos; at = row.find(ok, at + 1)) ++indents;
  EXPECT_EQ(indents, 2u);
}

}  // namespace
}  // namespace quilbo
