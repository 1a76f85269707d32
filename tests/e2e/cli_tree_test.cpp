// quilbo-cli tree, path and windows, run as a user runs them, compared with what
// a walk of the window system done here says about the fixture's windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/window_data.h"
#include "core/window_system.h"
#include "support/fixture_process.h"
#include "win/unicode.h"

namespace quilbo {
namespace {

using test::FixtureProcess;
using test::RunProgram;


// Handles are compared as the decimal text of their number, which is the form the CLI prints; WH
// gives the wide form used to build command lines.
std::string H(HWND h) { return std::to_string(HandleValue(h)); }
std::wstring WH(HWND h) { return std::to_wstring(HandleValue(h)); }
std::string ClassOf(HWND h) { return win::Narrow(GetClassNameWide(h)); }
std::string TextOf(HWND h) { return win::Narrow(ReadWindowText(h)); }

// Expected one-line label of a window: its class, its text in quotes when the text is not empty,
// then " | " and the handle. For example: Button "OK" | <handle>. CR and LF become spaces so that
// a multi-line caption still takes exactly one output line.
std::string Caption(HWND h) {
  std::string text = TextOf(h);
  std::replace(text.begin(), text.end(), '\r', ' ');
  std::replace(text.begin(), text.end(), '\n', ' ');
  return ClassOf(h) + (text.empty() ? "" : " \"" + text + "\"") + " | " + H(h);
}

// One window found by Walk and its depth. Direct children of the starting window have level 1,
// which is also the number of tabs they get in the expected tree text.
struct Walked {
  HWND window;
  int level;
};
// Depth-first, pre-order walk over child windows in z order (GW_CHILD, then GW_HWNDNEXT). Each
// window is listed before its descendants, which is the line order expected from "tree". The
// starting window itself is not added.
void Walk(HWND parent, int level, std::vector<Walked>& out) {
  for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    out.push_back({child, level});
    Walk(child, level + 1, out);
  }
}

class CliTree : public test::SharedFixtureTest<CliTree> {
 protected:
};

// The text form prints one line per window from the top-level window down to the button, each
// indented one tab more than the one before.
TEST_F(CliTree, PathOfTheOkButtonIsTheChainOutermostFirst) {
  auto run = RunProgram(test::CliExe(), L"path " + WH(W("dialog_ok")));
  ASSERT_EQ(run.exitCode, 0u) << run.err;
  EXPECT_EQ(test::CrLfLines(run.out),
            (std::vector<std::string>{Caption(W("main")), "\t" + Caption(W("dialog")),
                                      "\t\t" + Caption(W("dialog_ok"))}));

  // In JSON the chain is nested: each node holds exactly one child down to the button, and the
  // button's children array is empty.
  auto json = RunProgram(test::CliExe(), L"path " + WH(W("dialog_ok")) + L" --json");
  ASSERT_EQ(json.exitCode, 0u) << json.err;
  auto j = nlohmann::json::parse(json.out);
  EXPECT_EQ(j["handle"], HandleValue(W("main")));
  ASSERT_EQ(j["children"].size(), 1u);
  const auto& dialog = j["children"][0];
  EXPECT_EQ(dialog["class"], "#32770");
  ASSERT_EQ(dialog["children"].size(), 1u);
  const auto& ok = dialog["children"][0];
  EXPECT_EQ(ok["handle"], HandleValue(W("dialog_ok")));
  EXPECT_EQ(ok["class"], "Button");
  EXPECT_EQ(ok["text"], "OK");
  EXPECT_EQ(ok["caption"], Caption(W("dialog_ok")));
  EXPECT_TRUE(ok["children"].empty());
}

TEST_F(CliTree, TreeOfAWindowInTextColumnsAndJson) {
  std::vector<Walked> walked;
  // Starting at level 1 makes the direct children one tab deep, while the root line stays
  // unindented.
  Walk(W("main"), 1, walked);
  // The deepest level sets the column padding checked below.
  int deepest = 0;
  for (const Walked& w : walked) deepest = std::max(deepest, w.level);

  auto text = RunProgram(test::CliExe(), L"tree " + WH(W("main")));
  ASSERT_EQ(text.exitCode, 0u) << text.err;
  // The root line has its own labelled format, unlike the Caption lines of its descendants.
  std::vector<std::string> want{"Class Name: \"QuilboFixtureMain\" | Title: \"Quilbo Fixture\" | Handle: " +
                                H(W("main"))};
  for (const Walked& w : walked) want.push_back(std::string(w.level, '\t') + Caption(w.window));
  EXPECT_EQ(test::CrLfLines(text.out), want);

  auto columns = RunProgram(test::CliExe(), L"tree " + WH(W("main")) + L" --columns");
  ASSERT_EQ(columns.exitCode, 0u) << columns.err;
  std::vector<std::string> lines = test::CrLfLines(columns.out);
  ASSERT_EQ(lines.size(), walked.size() + 2);
  // The header pads "Classname" with deepest + 1 tabs so the text column starts past the most
  // indented class name. For example, with deepest = 2 it reads "Classname\t\t\tText /
  // Title\tHandle".
  EXPECT_EQ(lines[0], "Classname" + std::string(deepest + 1, '\t') + "Text / Title\tHandle");
  for (size_t i = 0; i < walked.size(); ++i) {
    const Walked& w = walked[i];
    // Rows whose window text holds a tab, quote, CR or LF are skipped, so only plain texts are
    // compared exactly.
    if (TextOf(w.window).find_first_of("\t\"\r\n") != std::string::npos) continue;
    std::string text = TextOf(w.window);
    // Texts longer than 45 characters are expected in full with "..." appended. A 50-character
    // text is therefore expected as 53 characters.
    if (text.size() > 45) text += "...";
    // The class is indented by level tabs, then followed by deepest - level + 1 tabs so every text
    // lands in the same column. For example, with deepest = 2 and level = 1: one tab, the class,
    // then two tabs.
    EXPECT_EQ(lines[i + 2], std::string(w.level, '\t') + ClassOf(w.window) +
                                std::string(deepest - w.level + 1, '\t') + text + "\t" + H(w.window));
  }

  auto json = RunProgram(test::CliExe(), L"tree " + WH(W("main")) + L" --json");
  ASSERT_EQ(json.exitCode, 0u) << json.err;
  auto j = nlohmann::json::parse(json.out);
  ASSERT_TRUE(j.is_object());
  EXPECT_EQ(j["handle"], HandleValue(W("main")));
  // The JSON tree is checked only at its first level: the children's handles must come in the same
  // z order as the direct walk below.
  std::vector<uint32_t> children;
  for (const auto& c : j["children"]) children.push_back(c["handle"].get<uint32_t>());
  std::vector<uint32_t> direct;
  for (HWND c = ::GetWindow(W("main"), GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
    direct.push_back(HandleValue(c));
  EXPECT_EQ(children, direct);
}

TEST_F(CliTree, RootTextFollowsTheLanguage) {
  // "--lang de" switches the root line's labels to German. The expected output is that single
  // line, with no lines for descendants.
  auto run = RunProgram(test::CliExe(), L"--lang de tree " + WH(W("owned")));
  ASSERT_EQ(run.exitCode, 0u) << run.err;
  EXPECT_EQ(run.out, "Klassen Name: \"QuilboFixtureOwned\" | Titel: \"Owned Window\" | Handle: " +
                         H(W("owned")) + "\r\n");
}

TEST_F(CliTree, WholeDesktopTreeAndJson) {
  // Without a handle the whole desktop is printed, so the test only checks that the fixture's
  // lines are present among other programs' windows.
  auto run = RunProgram(test::CliExe(), L"tree");
  ASSERT_EQ(run.exitCode, 0u) << run.err;
  const std::vector<std::string> lines = test::CrLfLines(run.out);
  auto has = [&lines](const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  EXPECT_TRUE(has(Caption(W("main"))));
  EXPECT_TRUE(has(Caption(W("owned"))));  // owned windows are top-level nodes
  EXPECT_TRUE(has("\t" + Caption(W("dialog"))));
  EXPECT_TRUE(has("\t\t" + Caption(W("dialog_ok"))));

  auto json = RunProgram(test::CliExe(), L"tree --json");
  ASSERT_EQ(json.exitCode, 0u) << json.err;
  auto j = nlohmann::json::parse(json.out);
  // The desktop JSON is an array of top-level nodes rather than a single object.
  ASSERT_TRUE(j.is_array());
  bool found = false;
  for (const auto& top : j) {
    if (top["handle"] != HandleValue(W("main"))) continue;
    found = true;
    EXPECT_EQ(top["caption"], Caption(W("main")));
    EXPECT_EQ(top["text"], "Quilbo Fixture");
    EXPECT_EQ(top["class"], "QuilboFixtureMain");
  }
  EXPECT_TRUE(found);
}

TEST_F(CliTree, WindowListRows) {
  // Rows are title, class and handle separated by tabs. Both listings are run before any is
  // checked.
  auto visible = RunProgram(test::CliExe(), L"windows");
  auto invisible = RunProgram(test::CliExe(), L"windows --invisible");
  ASSERT_EQ(visible.exitCode, 0u) << visible.err;
  ASSERT_EQ(invisible.exitCode, 0u) << invisible.err;
  auto row = [](const char* title, const char* cls, HWND h) {
    return std::string(title) + "\t" + cls + "\t" + H(h);
  };
  // The expected cases: the main window appears only without --invisible, the hidden window only
  // with it, and the owned window in neither listing.
  struct Case {
    std::string row;
    bool inVisible, inInvisible;
  } cases[] = {
      {row("Quilbo Fixture", "QuilboFixtureMain", W("main")), true, false},
      {row("Hidden Window", "QuilboFixtureHidden", W("hidden")), false, true},
      {row("Owned Window", "QuilboFixtureOwned", W("owned")), false, false},
  };
  auto contains = [](const std::string& out, const std::string& line) {
    const std::vector<std::string> lines = test::CrLfLines(out);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  for (const Case& c : cases) {
    EXPECT_EQ(contains(visible.out, c.row), c.inVisible) << c.row;
    EXPECT_EQ(contains(invisible.out, c.row), c.inInvisible) << c.row;
  }

  auto json = RunProgram(test::CliExe(), L"windows --json");
  ASSERT_EQ(json.exitCode, 0u) << json.err;
  auto j = nlohmann::json::parse(json.out);
  ASSERT_TRUE(j.is_array());
  // The main window's record is found by its handle. Comparing the whole object checks that it has
  // exactly these three keys.
  auto main = std::find_if(j.begin(), j.end(),
                           [](const auto& r) { return r["handle"] == HandleValue(W("main")); });
  ASSERT_NE(main, j.end());
  EXPECT_EQ(*main, (nlohmann::json{{"title", "Quilbo Fixture"},
                                   {"class", "QuilboFixtureMain"},
                                   {"handle", HandleValue(W("main"))}}));
}

TEST_F(CliTree, BadUsageAndGoneWindows) {
  // A window that is made and destroyed at once gives a handle number that no longer names a
  // window.
  HWND gone = ::CreateWindowExW(0, L"Static", L"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(gone, nullptr);
  ::DestroyWindow(gone);
  // Usage errors are expected to exit with 1 and a gone window with 2. In every case stdout must
  // be empty and stderr must hold a message.
  struct Case {
    std::wstring args;
    DWORD exitCode;
  } cases[] = {
      {L"path", 1},
      {L"path x", 1},
      {L"path " + WH(W("main")) + L" " + WH(W("main")), 1},
      {L"tree --bogus", 1},
      {L"windows --columns", 1},
      {L"path " + WH(gone), 2},
      {L"tree " + WH(gone), 2},
  };
  for (const Case& c : cases) {
    auto run = RunProgram(test::CliExe(), c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << win::Narrow(c.args);
    EXPECT_TRUE(run.out.empty()) << win::Narrow(c.args);
    EXPECT_FALSE(run.err.empty()) << win::Narrow(c.args);
  }
}

}  // namespace
}  // namespace quilbo
