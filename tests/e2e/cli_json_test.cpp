// quilbo-cli's JSON as another program reads it: every command's document is
// one compact line that Python's json module loads, --pretty indents the same
// document, and the deep and the huge reads load too, at a size that grows
// with what was read and not with its depth.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/window_system.h"
#include "support/fixture_process.h"
#include "support/unix_tools.h"

namespace quilbo {
namespace {

using test::PythonJson;
using test::RunProgram;
using test::RunResult;

class CliJson : public test::SharedFixtureTest<CliJson> {
 public:
  static const wchar_t* FixtureArguments() {
    return L"--hostile 1 --slow-rows 20000 --slow-ms 1 --children 3000";
  }
  static std::wstring Handle(const char* window) { return std::to_wstring(HandleValue(W(window))); }
  static RunResult Cli(const std::wstring& arguments, DWORD timeoutMs = 120000) {
    return RunProgram(test::CliExe(), arguments, timeoutMs);
  }
};

// The depth of a chain of first children, walked here without recursion.
size_t FirstChildDepth(const nlohmann::json& nodes) {
  size_t depth = 0;
  for (const nlohmann::json* level = &nodes; !level->empty(); level = &(*level)[0]["children"])
    ++depth;
  return depth;
}

TEST_F(CliJson, EveryCommandWritesOneCompactLineThatPythonLoads) {
  const std::wstring script = test::TempFile(L"json.pas");
  std::ofstream(script.c_str()) << "begin\n  Writeln('from the script');\nend.\n";
  const std::wstring picture = test::TempFile(L"json.png");
  struct Case {
    const char* name;
    std::wstring arguments;
    DWORD exitCode;
    // A Python expression of the document `d` and what it prints.
    std::string expression, expected;
  };
  const Case cases[] = {
      {"act", L"act show " + Handle("apostrophe"), 0, "d['visible']", "True"},
      {"drivers", L"drivers", 0, "type(d).__name__", "list"},
      {"find", L"find --class QuilboFixtureApostrophe", 0, "d[0]['text']", "It's a window"},
      {"gencode", L"gencode " + Handle("dialog_ok"), 0, "'FindWindow' in d['script']", "True"},
      {"inspect --all", L"inspect " + Handle("listview_report") + L" --all", 0,
       "d['class']['name']", "SysListView32"},
      {"kill of no process", L"kill no_such_program.exe", 2, "d['ended']", "False"},
      {"path", L"path " + Handle("dialog_ok"), 0, "d['children'][0]['children'][0]['text']", "OK"},
      {"pixel", L"pixel 1 1", 0, "len(d['html'])", "7"},
      {"processes", L"processes", 0, "len(d) > 0", "True"},
      {"read a list", L"read " + Handle("listview_report"), 0, "d['rows'][2][0]", "Ärger.doc"},
      {"read a tree", L"read " + Handle("treeview"), 0, "d['nodes'][0]['children'][1]['text']",
       "Child B"},
      {"read a text", L"read " + Handle("edit_unicode"), 0, "d['lines'][0]",
       "Grüße – 日本語 ✓ Ωmega"},
      {"run", L"run " + script, 0, "'from the script' in d['lines']", "True"},
      {"screenshot", L"screenshot " + Handle("apostrophe") + L" " + picture, 0, "d['inFront']",
       "True"},
      {"services", L"services", 0, "type(d).__name__", "list"},
      {"settext", L"settext " + Handle("edit_empty") + L" x", 0, "d['action']", "settext"},
      {"style", L"style " + Handle("checkbox") + L" +WS_VISIBLE", 0, "'WS_VISIBLE' in d['flags']",
       "True"},
      {"sysinfo", L"sysinfo", 0, "len(d) > 5", "True"},
      {"tree of a window", L"tree " + Handle("main"), 0, "d['class']", "QuilboFixtureMain"},
      {"version", L"version", 0, "d['version'].count('.')", "3"},
      {"windows", L"windows", 0, "any(w['title'] == 'Quilbo Fixture' for w in d)", "True"},
      // A huge one: the whole desktop with the fixture's 3,000 children.
      {"the whole tree", L"tree", 0,
       "sum(len(w['children']) for w in d if w['text'] == 'Many Children') > 0", "True"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult run = Cli(c.arguments + L" --json");
    ASSERT_EQ(run.exitCode, c.exitCode) << run.err;
    ASSERT_FALSE(run.out.empty());
    EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << "one line, ended once";
    EXPECT_EQ(PythonJson(run.out, c.expression), c.expected);
  }
  ::SetWindowTextW(W("edit_empty"), L"");
}

TEST_F(CliJson, PrettyIndentsTheSameDocumentByTwoSpacesPerLevel) {
  const std::wstring read = L"read " + Handle("treeview");
  const RunResult compact = Cli(read + L" --json");
  const RunResult pretty = Cli(read + L" --pretty");
  ASSERT_EQ(pretty.exitCode, 0u) << pretty.err;
  EXPECT_EQ(nlohmann::json::parse(pretty.out), nlohmann::json::parse(compact.out));
  EXPECT_NE(pretty.out.find("\n      \"children\": [\n"), std::string::npos) << pretty.out;
  EXPECT_EQ(PythonJson(pretty.out, "d['nodes'][0]['text']"), "Root");
}

// A list of 20,000 rows in a program that sleeps before each row: the read
// takes longer than any clock that once ended reads, and keeps every row.
TEST_F(CliJson, ASlowListOfTwentyThousandRowsIsReadWhole) {
  const RunResult run = Cli(L"read " + Handle("listview_slow") + L" --json", 900000);
  ASSERT_EQ(run.exitCode, 0u) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_GT(run.elapsedMs, 15000.0) << "the list must outlast the 15 s reads used to be cut at";
  EXPECT_EQ(PythonJson(run.out, "(len(d['rows']), d['rows'][-1], d['truncated'])"),
            "(20000, ['slow 19999', '19999', 'note 19999'], False)");
}

// A caller that wants a cap gets one, and is told when it cut the read.
TEST_F(CliJson, ACapAskedForCutsTheReadAndSaysSo) {
  for (const wchar_t* format : {L" --json", L""}) {
    SCOPED_TRACE(format[0] ? "json" : "text");
    const RunResult run = Cli(L"read " + Handle("listview_slow") + L" --timeout 1.5" + format);
    ASSERT_EQ(run.exitCode, 0u) << run.err;
    EXPECT_NE(run.err.find("cut short"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("time limit of 1.5 s"), std::string::npos) << run.err;
    EXPECT_LT(run.elapsedMs, 10000.0);
    if (format[0]) {
      const nlohmann::json out = nlohmann::json::parse(run.out);
      EXPECT_TRUE(out["truncated"]);
      EXPECT_GT(out["rows"].size(), 0u);
      EXPECT_LT(out["rows"].size(), 20000u);
    }
  }
  for (const wchar_t* bad : {L"0", L"-1", L"soon", L"1e3", L""}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(Cli(L"read " + Handle("listview_slow") + L" --timeout " + bad).exitCode, 1u);
  }
}

// A control whose every item has a child: the read stops at 256 levels by
// default, says it was cut short, and its JSON loads in Python at a size of
// its nodes; asked for more, it goes deeper, but never beyond 4,096 levels.
TEST_F(CliJson, ADeepTreeLoadsAtTheSizeOfItsNodes) {
  const std::wstring read = L"read " + Handle("endless_tree_depth") + L" --as treeview --json";
  const RunResult deep = Cli(read);
  ASSERT_EQ(deep.exitCode, 0u) << deep.err;
  EXPECT_NE(deep.err.find("cut short"), std::string::npos) << deep.err;
  EXPECT_EQ(PythonJson(deep.out, "(d['truncated'], str(d['nodes']).count('children'))"),
            "(True, 256)");
  // Each node {"text":"","children":[ ... ]} in about 30 bytes, whatever its depth.
  EXPECT_LT(deep.out.size(), 256u * 40 + 200);
  // Indented, the same nodes cost their depth: what the compact form is for.
  EXPECT_GT(Cli(read + L" --pretty").out.size(), 256u * 256);

  // Deeper than Python reads (two JSON levels a tree level), for parsers without a limit.
  const RunResult deeper = Cli(read + L" --max-depth 600", 300000);
  ASSERT_EQ(deeper.exitCode, 0u) << deeper.err;
  const nlohmann::json tree = nlohmann::json::parse(deeper.out);
  EXPECT_EQ(FirstChildDepth(tree["nodes"]), 600u);
  EXPECT_TRUE(tree["truncated"]);
  EXPECT_LT(deeper.out.size(), 600u * 40 + 200);

  const RunResult shallow = Cli(read + L" --max-depth 3");
  EXPECT_EQ(FirstChildDepth(nlohmann::json::parse(shallow.out)["nodes"]), 3u);
  for (const wchar_t* bad : {L"4097", L"0", L"deep"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(Cli(read + L" --max-depth " + bad).exitCode, 1u);
  }
}

}  // namespace
}  // namespace quilbo
