// quilbo-cli gencode and run, as a user runs them: the script written for a
// fixture window, run from a file, finds exactly that window.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/window_system.h"
#include "support/fixture_process.h"

namespace quilbo {
namespace {

using test::RunProgram;


// Writes the text as raw bytes (binary mode, so no newline translation) to a file in the temp
// directory, replacing any earlier one, and returns its path.
std::filesystem::path TempScript(const std::wstring& name, const std::string& text) {
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  const std::filesystem::path path = std::filesystem::path(temp) / name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

class CliScript : public test::SharedFixtureTest<CliScript> {};

// For each window, gencode must print a whole program ending in "end.". Running that program from
// a file must report the same handle it was generated for. Some cases pass --getdlgitem.
TEST_F(CliScript, GeneratedScriptsRunFromAFileFindTheirWindow) {
  const std::pair<const char*, const wchar_t*> cases[] = {
      {"apostrophe", L""},
      {"edit_only", L""},
      {"dialog_apply", L""},
      {"dialog_ok", L" --getdlgitem"},
      {"dialog_edit", L" --getdlgitem"},
      {"app_form", L""},
      {"unicode_caption", L""},
      {"negative_id", L" --getdlgitem"},
  };
  for (auto& [name, option] : cases) {
    const std::wstring handle = std::to_wstring(HandleValue(W(name)));
    test::RunResult generated = RunProgram(test::CliExe(), L"gencode " + handle + option);
    ASSERT_EQ(generated.exitCode, 0u) << name << generated.err;
    ASSERT_NE(generated.out.find("end."), std::string::npos) << name << generated.out;

    // Every case reuses one file name; the file is removed after each run.
    const auto file = TempScript(L"quilbo_generated.pas", generated.out);
    test::RunResult run = RunProgram(test::CliExe(), L"run \"" + file.wstring() + L"\"");
    EXPECT_EQ(run.exitCode, 0u) << name << run.out << run.err;
    EXPECT_NE(run.out.find("Script successfully compiled."), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Window Handle: " + std::to_string(HandleValue(W(name)))),
              std::string::npos)
        << name << "\n"
        << generated.out << run.out;
    std::filesystem::remove(file);
  }
}

TEST_F(CliScript, ExitCodesTellCompileAndRuntimeErrors) {
  struct Case {
    std::string script;
    DWORD exitCode;
    const char* lastLine;
  };
  // Exit 0 for success, 1 for a compile error, 2 for a runtime error. Each case expects its text
  // on stdout.
  const Case cases[] = {
      {"begin\n  Writeln(GetWinText(" + std::to_string(HandleValue(W("edit_single"))) + "));\nend.",
       0, "Script Successfully executed."},
      {"begin\n  Foo;\nend.", 1, "[Error]"},
      {"uses Classes;\nbegin\nend.", 1, "[Error]"},
      {"begin\n  SendMessage(0, -5, 0, 0);\nend.", 2, "[Runtime Error] : Range check error"},
  };
  for (const Case& c : cases) {
    const auto file = TempScript(L"quilbo_exit.pas", c.script);
    test::RunResult run = RunProgram(test::CliExe(), L"run \"" + file.wstring() + L"\"");
    EXPECT_EQ(run.exitCode, c.exitCode) << c.script << "\n" << run.out << run.err;
    EXPECT_NE(run.out.find(c.lastLine), std::string::npos) << c.script << "\n" << run.out;
    std::filesystem::remove(file);
  }
  // Bad usage: no file prints usage, and a missing file gives exit 1. gencode gives 2 for handle 0
  // and 1 for a non-numeric handle.
  EXPECT_NE(RunProgram(test::CliExe(), L"run").err.find("usage"), std::string::npos);
  EXPECT_EQ(RunProgram(test::CliExe(), L"run Z:\\no\\such\\file.pas").exitCode, 1u);
  EXPECT_EQ(RunProgram(test::CliExe(), L"gencode 0").exitCode, 2u);
  EXPECT_EQ(RunProgram(test::CliExe(), L"gencode xyz").exitCode, 1u);
}

}  // namespace
}  // namespace quilbo
