// quilbo-cli read against the fixture program's controls, as a user runs it.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/window_system.h"
#include "support/fixture_process.h"

namespace quilbo {
namespace {

using test::RunProgram;

class CliRead : public test::SharedFixtureTest<CliRead> {
 public:
  static test::RunResult Read(const char* window, const std::wstring& options = L"") {
    return RunProgram(test::BinDir() + L"\\quilbo-cli.exe",
                      L"read " + std::to_wstring(HandleValue(W(window))) + L" " + options);
  }
};

using TextLines = std::vector<std::string>;

TextLines Lines(const std::string& out) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < out.size()) {
    size_t end = out.find('\n', pos);
    if (end == std::string::npos) end = out.size();
    std::string line = out.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    pos = end + 1;
  }
  return lines;
}

TEST_F(CliRead, ListViewAsTabSeparatedRowsAndAsJson) {
  test::RunResult text = Read("listview_report");
  ASSERT_EQ(text.exitCode, 0u) << text.err;
  TextLines lines = Lines(text.out);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "Name\tSize\tKind");
  EXPECT_EQ(lines[1], "file1.txt\t10\tText");
  EXPECT_EQ(lines[3], "\xC3\x84rger.doc\t30\tText");

  test::RunResult json = Read("listview_long", L"--json");
  ASSERT_EQ(json.exitCode, 0u) << json.err;
  auto o = nlohmann::json::parse(json.out);
  EXPECT_EQ(o["kind"], "listview");
  ASSERT_EQ(o["columns"].size(), 2u);
  EXPECT_EQ(o["columns"][1]["caption"], "Length");
  EXPECT_EQ(o["columns"][1]["align"], "right");
  EXPECT_EQ(o["columns"][0]["width"], 90);
  EXPECT_EQ(o["rows"][0][0].get<std::string>().size(), 1023u);
  EXPECT_EQ(o["rows"][0][1], "1500");
  EXPECT_EQ(o["count"], 1);

  // An icon view without columns still has the one column the viewer shows.
  auto icons = nlohmann::json::parse(Read("listview_icon", L"--json").out);
  ASSERT_EQ(icons["columns"].size(), 1u);
  EXPECT_EQ(icons["rows"], nlohmann::json::parse(R"([["one"],["two"],["three"]])"));
}

TEST_F(CliRead, TreeIndentedAndNested) {
  test::RunResult text = Read("treeview");
  ASSERT_EQ(text.exitCode, 0u) << text.err;
  EXPECT_EQ(Lines(text.out), (TextLines{"Root", "  Child A", "    Grandchild A1",
                                        "    Grandchild A2", "  Child B", "Other root"}));
  auto o = nlohmann::json::parse(Read("treeview", L"--as treeview --json").out);
  EXPECT_EQ(o["kind"], "treeview");
  EXPECT_EQ(o["nodes"][0]["children"][0]["children"][1]["text"], "Grandchild A2");
  EXPECT_TRUE(o["nodes"][1]["children"].empty());
  EXPECT_EQ(o["count"], SendMessageW(W("treeview"), TVM_GETVISIBLECOUNT, 0, 0));
}

TEST_F(CliRead, LinesOfTheOtherKinds) {
  struct Case {
    const char* window;
    const wchar_t* options;
    const char* kind;
    TextLines lines;
    nlohmann::json count;
  };
  const Case cases[] = {
      {"statusbar_parts", L"", "statusbar", {"part one", "part two", "part three"}, nullptr},
      {"listbox",
       L"",
       "listbox",
       {"alpha", "beta", "gamma",
        "Gr\xC3\xBC\xC3\x9F"
        "e"},
       4},
      {"tab", L"", "tabcontrol", {"First", "Second", "Third"}, 3},
      {"edit_multi", L"", "text", {"line one", "line two", "line three"}, 3},
      {"listview_report", L"--as text", "text", {}, 0},
      {"listbox_myclass", L"--as listbox", "listbox", {"first entry", "second entry"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    test::RunResult json = Read(c.window, std::wstring(c.options) + L" --json");
    ASSERT_EQ(json.exitCode, 0u) << json.err;
    auto o = nlohmann::json::parse(json.out);
    EXPECT_EQ(o["kind"], c.kind);
    EXPECT_EQ(o["lines"], nlohmann::json(c.lines));
    EXPECT_EQ(o["count"], c.count);
    EXPECT_EQ(Lines(Read(c.window, c.options).out), c.lines);
  }
}

TEST_F(CliRead, BadUsageAndGoneWindows) {
  EXPECT_EQ(Read("listbox", L"--as nonsense").exitCode, 1u);
  EXPECT_EQ(RunProgram(test::BinDir() + L"\\quilbo-cli.exe", L"read").exitCode, 1u);
  test::RunResult gone = RunProgram(test::BinDir() + L"\\quilbo-cli.exe", L"read 4000000000");
  EXPECT_EQ(gone.exitCode, 2u);
  EXPECT_NE(gone.err.find("no window"), std::string::npos) << gone.err;
}

}  // namespace
}  // namespace quilbo
