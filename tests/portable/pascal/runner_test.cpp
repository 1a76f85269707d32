// quilbo-script as a user runs it: output, messages and exit codes.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Exit code stays -1 when the runner did not exit normally, for example when a signal killed it.
struct Outcome {
    int exitCode = -1;
    std::string out, err;
};

class Runner : public ::testing::Test {
protected:
    // Per-test scratch directory; the process id and the test name keep concurrent runs and
    // different tests apart.
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("quilbo-script-test-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The lib subdirectory exists up front so tests can write include files into it.
        fs::create_directories(dir / "lib");
    }
    // Removes the scripts and the captured out.txt and err.txt together with the directory.
    void TearDown() override { fs::remove_all(dir); }
    void write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
    static std::string slurp(const fs::path& p) {
        std::ifstream in(p);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Runs the built runner binary on one script through the shell, with stdout and stderr sent to
    // files in dir, then reads both files back.
    Outcome run(const std::string& file) {
        std::string cmd = std::string("'") + QUILBO_SCRIPT_RUNNER + "' '" + (dir / file).string() + "' >'" +
                          (dir / "out.txt").string() + "' 2>'" + (dir / "err.txt").string() + "'";
        int status = std::system(cmd.c_str());
        Outcome o;
        // WIFEXITED and WEXITSTATUS decode the wait status that std::system returns on POSIX.
        o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        o.out = slurp(dir / "out.txt");
        o.err = slurp(dir / "err.txt");
        return o;
    }
};

TEST_F(Runner, PrintsWritelnAndShowMessageLines) {
    write("ok.pas", "begin\n  Writeln('one');\n  ShowMessage('two');\nend.\n");
    Outcome o = run("ok.pas");
    EXPECT_EQ(o.exitCode, 0);
    // ShowMessage prints to stdout like Writeln, one line for each call.
    EXPECT_EQ(o.out, "one\ntwo\n");
    EXPECT_EQ(o.err, "");
}

TEST_F(Runner, CompileErrorsGoToStderrWithExitCodeOne) {
    write("bad.pas", "begin\n  Writeln(Missing);\nend.\n");
    Outcome o = run("bad.pas");
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_EQ(o.out, "");
    // The message names the file, line and column: in "  Writeln(Missing);" the identifier starts
    // at column 11, after two spaces and "Writeln(".
    EXPECT_EQ(o.err, "[Error] " + (dir / "bad.pas").string() + "(2:11): Unknown identifier 'Missing'\n");
}

TEST_F(Runner, RuntimeErrorsGoToStderrWithExitCodeTwo) {
    write("div.pas", "var i: Integer;\nbegin\n  Writeln('before');\n  i := 0;\n  i := 1 div i;\nend.\n");
    Outcome o = run("div.pas");
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_EQ(o.out, "before\n");
    // Output written before the failure is kept, and the line and column point at the statement "i
    // := 1 div i". Only a prefix is matched because the position number that follows is not fixed
    // here.
    EXPECT_NE(o.err.find("div.pas(5:3): Division by zero (routine 0, position "), std::string::npos) << o.err;
}

TEST_F(Runner, WindowFunctionsAreAbsent) {
    write("win.pas", "begin\n  Writeln(GetWinText(FindWindow('Notepad', nil)));\nend.\n");
    Outcome o = run("win.pas");
    EXPECT_EQ(o.exitCode, 2);
    // FindWindow fails at run time with exit code 2 rather than at compile time, so the script
    // still compiles.
    EXPECT_NE(o.err.find("FindWindow is not available in quilbo-script"), std::string::npos) << o.err;
}

// helpers.inc includes more.inc by a bare name, so the test passes only if that name is resolved
// against lib, the directory of the including file.
TEST_F(Runner, IncludesResolveAgainstTheIncludingFile) {
    write("lib/helpers.inc", "{$I more.inc}\nfunction Twice(s: string): string;\nbegin\n  Result := s + s;\nend;\n");
    write("lib/more.inc", "const Suffix = '!';\n");
    write("main.pas", "{$I lib/helpers.inc}\nbegin\n  Writeln(Twice('ab') + Suffix);\nend.\n");
    Outcome o = run("main.pas");
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(o.out, "abab!\n");
}

// No file is written, so the runner cannot open none.pas.
TEST_F(Runner, UnreadableFileIsAUsageError) {
    Outcome o = run("none.pas");
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_NE(o.err.find("cannot read"), std::string::npos);
}

}  // namespace
