// quilbo-cli accessible and contrast, run as a user runs them, against the
// fixture's window with an accessible object of its own.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "../fixtures/fixture.h"
#include "core/window_system.h"
#include "support/fixture_process.h"
#include "win/unicode.h"

namespace quilbo {
namespace {

using test::RunProgram;

// These tests leave the windows as they found them, because other tests read the same windows; the
// hanging case below starts a fixture of its own instead.
class CliAccessible : public test::SharedFixtureTest<CliAccessible> {};

// Writes a handle as the decimal number the command line takes.
std::wstring WH(HWND h) { return std::to_wstring(HandleValue(h)); }

// Reads at most 127 characters plus the terminator, which is enough for the titles compared here.
std::wstring Title(HWND window) {
  wchar_t text[128] = {};
  ::GetWindowTextW(window, text, 128);
  return text;
}

TEST_F(CliAccessible, JsonGivesTheObjectItsChildrenAndNoAutomation) {
  HWND window = W("accessible");
  // --children makes the tool also read each child, and --json gives the fields checked below.
  auto run = RunProgram(test::CliExe(), L"accessible " + WH(window) + L" --children --json");
  ASSERT_EQ(run.exitCode, 0u) << run.err;
  const auto j = nlohmann::json::parse(run.out);
  EXPECT_EQ(j["name"], win::Narrow(fixture::kAccessibleName));
  EXPECT_EQ(j["role"], 33);
  EXPECT_EQ(j["roleText"], "list");
  EXPECT_EQ(j["state"], fixture::kAccessibleState);
  // Besides the raw flags in state, the states come as names in this order.
  EXPECT_EQ(j["states"], nlohmann::json({"read only", "focusable"}));
  EXPECT_EQ(j["value"], win::Narrow(fixture::kAccessibleValue));
  EXPECT_EQ(j["description"], win::Narrow(fixture::kAccessibleDescription));
  EXPECT_EQ(j["help"], win::Narrow(fixture::kAccessibleHelp));
  EXPECT_EQ(j["shortcut"], win::Narrow(fixture::kAccessibleShortcut));
  EXPECT_EQ(j["defaultAction"], win::Narrow(fixture::kAccessibleDefaultAction));
  // The object is expected to cover exactly the client area, reported in screen coordinates.
  // Mapping the rectangle's two corners as two points converts it.
  RECT client{};
  ::GetClientRect(window, &client);
  ::MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
  EXPECT_EQ(j["location"], nlohmann::json({{"x", client.left},
                                           {"y", client.top},
                                           {"width", client.right - client.left},
                                           {"height", client.bottom - client.top}}));
  EXPECT_EQ(j["childCount"], 6);
  ASSERT_EQ(j["children"].size(), 6u);
  EXPECT_EQ(j["children"][0]["name"], win::Narrow(fixture::kAccessibleButtonName));
  EXPECT_EQ(j["children"][0]["roleText"], "push button");
  EXPECT_EQ(j["children"][2]["name"], "item 2");
  // Child ids count from 1, since 0 names the object itself, so the entry at index 2 has id 3.
  EXPECT_EQ(j["children"][2]["childId"], 3);
  EXPECT_FALSE(j["children"][2].contains("children")) << "children have none of their own";
  EXPECT_TRUE(j["uia"].is_null());
  // Reading must not perform the default action, which retitles the window (see the default-action
  // test).
  EXPECT_EQ(Title(window), L"Accessible Window") << "reading does nothing";

  // Without --children they are not read.
  auto plain = RunProgram(test::CliExe(), L"accessible " + WH(window) + L" --json");
  ASSERT_EQ(plain.exitCode, 0u) << plain.err;
  // The parsed object is not const, so a missing key reads as null.
  EXPECT_TRUE(nlohmann::json::parse(plain.out)["children"].is_null());
}

TEST_F(CliAccessible, TextShowsThePagesRows) {
  auto run = RunProgram(test::CliExe(), L"accessible " + WH(W("accessible")) + L" --children");
  ASSERT_EQ(run.exitCode, 0u) << run.err;
  // Each line is searched whole, newline included, so a label and its value must sit on one line.
  for (const char* line : {"Role: list (33)\n", "State: read only, focusable\n",
                           "Child 3: list item: item 2 [selectable]\n", "Control type: not available\n"})
    EXPECT_NE(run.out.find(line), std::string::npos) << line << run.out;
  auto german = RunProgram(test::CliExe(), L"accessible " + WH(W("accessible")) + L" --lang de");
  // The labels and the role name are translated, but the raw role number stays.
  EXPECT_NE(german.out.find("Rolle: Liste (33)\n"), std::string::npos) << german.out;
}

TEST_F(CliAccessible, ThePointGivesTheItemWithItsChildId) {
  HWND window = W("accessible");
  // The centre of the fixture's row 5 is a screen point inside item 5. By the same count from 1,
  // its child id is 6.
  const RECT row = fixture::AccessibleRowRect(window, 5);
  auto run = RunProgram(
      test::CliExe(), L"accessible --point " + std::to_wstring((row.left + row.right) / 2) + L" " +
                          std::to_wstring((row.top + row.bottom) / 2) + L" --json");
  ASSERT_EQ(run.exitCode, 0u) << run.err;
  const auto j = nlohmann::json::parse(run.out);
  EXPECT_EQ(j["name"], "item 5");
  EXPECT_EQ(j["childId"], 6);
  // --point resolves to the same window that the other tests name by its handle.
  EXPECT_EQ(j["handle"], HandleValue(window));
}

TEST_F(CliAccessible, DefaultActionIsPerformedAndSaidSo) {
  HWND window = W("accessible");
  auto run = RunProgram(test::CliExe(), L"accessible " + WH(window) + L" --default-action --json");
  ASSERT_EQ(run.exitCode, 0u) << run.err;
  EXPECT_EQ(nlohmann::json::parse(run.out)["defaultActionDone"], true);
  // The action takes effect in the fixture's own thread, so the title is polled every 20 ms, at
  // most 50 times (about one second).
  for (int i = 0; i < 50 && Title(window) != L"Pressed"; ++i) ::Sleep(20);
  EXPECT_EQ(Title(window), L"Pressed");
  ::SetWindowTextW(window, L"Accessible Window");
}

// Exit code 1 means bad usage, and 2 means a window that cannot be reached; handle 0 names no
// window.
TEST_F(CliAccessible, BadUsageAndMissingWindows) {
  struct Case {
    std::wstring args;
    DWORD exitCode;
  };
  const Case cases[] = {
      {L"accessible", 1},
      {L"accessible --point 1", 1},
      {L"accessible --point x 2", 1},
      {L"accessible 1 2", 1},
      {L"accessible " + WH(W("accessible")) + L" --point", 1},
      {L"accessible 0", 2},
      {L"contrast #000000", 1},
      {L"contrast #000000 white", 1},
      {L"contrast #12345 #FFFFFF", 1},
  };
  for (const Case& c : cases) {
    auto run = RunProgram(test::CliExe(), c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << win::Narrow(c.args);
    // On every failure the tool writes to standard error only.
    EXPECT_TRUE(run.out.empty()) << win::Narrow(c.args);
    EXPECT_FALSE(run.err.empty()) << win::Narrow(c.args);
  }
}

// Needs a fixture process of its own, because the window is left hanging.
TEST(CliAccessibleSilent, AProgramThatDoesNotAnswerExitsTwoWithinSeconds) {
  test::FixtureProcess fixture;
  HWND window = fixture.Window("accessible");
  // The message is posted, not sent, so the test does not wait on a thread that is about to stop
  // answering; the pause gives the fixture time to take it.
  ASSERT_TRUE(::PostMessageW(window, fixture::kHangRequest, 0, 0));
  ::Sleep(100);
  // The 8000 ms limit is only a backstop. timedOut must stay false, so the tool has to give up on
  // its own.
  auto run = RunProgram(test::CliExe(), L"accessible " + WH(window) + L" --json", 8000);
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 2u);
  EXPECT_NE(run.err.find("not answering"), std::string::npos) << run.err;
  EXPECT_TRUE(run.out.empty());
}

TEST(CliContrast, RatioAndLevelsInTextAndJson) {
  auto text = RunProgram(test::CliExe(), L"contrast #767676 clWhite");
  ASSERT_EQ(text.exitCode, 0u) << text.err;
  // Normal text needs 4.5 for AA and 7 for AAA, large text 3 and 4.5. So 4.54 passes everything
  // except AAA.
  EXPECT_EQ(text.out, "ratio: 4.54:1\nAA: pass\nAA large: pass\nAAA: fail\nAAA large: pass\n");
  // The constant notation, blue first, and the order of the two do not matter.
  auto json = RunProgram(test::CliExe(), L"contrast $00FFFFFF $000000FF --json");
  ASSERT_EQ(json.exitCode, 0u) << json.err;
  EXPECT_EQ(nlohmann::json::parse(json.out), nlohmann::json({{"ratio", 3.99},
                                                             {"aa", false},
                                                             {"aaLarge", true},
                                                             {"aaa", false},
                                                             {"aaaLarge", false}}));
}

}  // namespace
}  // namespace quilbo
