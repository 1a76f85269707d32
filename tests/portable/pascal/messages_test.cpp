// Compile messages and run-time errors: text, kind and source position.
#include "test_host.h"

#include <gtest/gtest.h>

namespace quilbo::pascal::test {
namespace {

// Each case holds a script and the text its first compile message must format to, as "[Kind]
// file(line:col): text", with line and column counted from 1.
struct CompileCase {
    const char* source;
    const char* message;  // the first message, formatted
};

const std::string kDeeplyNested =
    "begin\n  Writeln(IntToStr(" + std::string(200, '(') + "1" + std::string(200, ')') + "));\nend.";

class CompileErrors : public ::testing::TestWithParam<CompileCase> {};

// Only the first message is checked, so any follow-on messages a script produces do not affect the
// case.
TEST_P(CompileErrors, ReportsFirstErrorWithPosition) {
    ScriptRun run = runScript(GetParam().source);
    EXPECT_FALSE(run.compiled);
    ASSERT_FALSE(run.messages.empty());
    EXPECT_EQ(run.messages.front().format(), GetParam().message);
}

// No name generator is given, so cases are named by index. Several cases pin down rules beyond the
// text: 'X' after 'x' shows identifiers compare without case, and "x := 1 div 0" reports the
// unknown 'x' at 2:3 rather than the constant division, so the error earliest in the source is the
// one that comes first.
INSTANTIATE_TEST_SUITE_P(
    Table, CompileErrors,
    ::testing::Values(
        CompileCase{"begin\n  Foo := 1;\nend.", "[Error] main(2:3): Unknown identifier 'Foo'"},
        CompileCase{"var x: Integer;\nbegin\n  x := 'abc';\nend.",
                    "[Error] main(3:5): Incompatible types: 'Integer' and 'string'"},
        CompileCase{"begin\n  Writeln('a')\n  Writeln('b');\nend.",
                    "[Error] main(3:3): ';' expected but 'Writeln' found"},
        CompileCase{"uses Windows;\nbegin\nend.", "[Error] main(1:6): Unknown unit 'Windows'"},
        CompileCase{"var x: Integer;\nvar X: string;\nbegin\nend.", "[Error] main(2:5): Identifier redeclared: 'X'"},
        CompileCase{"begin\n  Writeln(IntToStr(1, 2));\nend.", "[Error] main(2:23): Too many actual parameters"},
        CompileCase{"begin\n  SetWinText(0);\nend.", "[Error] main(2:3): Not enough actual parameters"},
        CompileCase{"procedure P; forward;\nbegin\nend.",
                    "[Error] main(1:11): Unsatisfied forward or external declaration: 'P'"},
        CompileCase{"begin\n  Break;\nend.", "[Error] main(2:3): BREAK or CONTINUE outside of loop"},
        CompileCase{"const C = 1;\nbegin\n  C := 2;\nend.", "[Error] main(3:5): Left side cannot be assigned to"},
        CompileCase{"begin\n  Writeln('open);\nend.", "[Error] main(2:11): Unterminated string"},
        CompileCase{"begin\n { open comment\nend.", "[Error] main(2:2): Unterminated comment"},
        CompileCase{"var b: Byte;\nbegin\n  b := 300;\nend.",
                    "[Error] main(3:11): Constant expression violates subrange bounds"},
        CompileCase{"begin\n  if 1 then Writeln('x');\nend.", "[Error] main(2:6): Type of expression must be BOOLEAN"},
        CompileCase{"begin\n  Writeln('a' + 1);\nend.", "[Error] main(2:15): Operator not applicable to this operand type"},
        CompileCase{"begin\n  x := 1 div 0;\nend.", "[Error] main(2:3): Unknown identifier 'x'"},
        CompileCase{"var i: Integer;\nbegin\n  i := 1 div 0;\nend.", "[Error] main(3:10): Division by zero"},
        CompileCase{"procedure P(var x: Integer);\nbegin\nend;\nbegin\n  P(3);\nend.",
                    "[Error] main(5:5): Variable required"},
        CompileCase{"var s: string;\nbegin\n  s := #300;\nend.", "[Error] main(3:8): Character constant out of range"},
        CompileCase{"begin\n  Writeln('a') ?\nend.", "[Error] main(2:16): Illegal character in input file: '?'"},
        CompileCase{"begin\nend", "[Error] main(2:4): '.' expected but end of file found"},
        CompileCase{"var a: array[0..100000, 0..100000] of Integer;\nbegin\nend.", "[Error] main(1:8): Data type too large"},
        CompileCase{"begin\n  try\n  finally\n    Exit;\n  end;\nend.",
                    "[Error] main(4:5): Cannot BREAK, CONTINUE or EXIT out of a FINALLY clause"},
        CompileCase{"var i: Integer;\nbegin\n  for i := 1 to 3 do\n    Inc(i);\nend.",
                    "[Error] main(4:9): Assignment to FOR-Loop variable 'i'"},
        CompileCase{"var i: Integer;\nbegin\n  case i of\n    1..5: ;\n    5: ;\n  end;\nend.",
                    "[Error] main(5:5): Duplicate case label"},
        CompileCase{"procedure P(x: Integer);\nbegin\nend;\nbegin\n  P('abc');\nend.",
                    "[Error] main(5:5): Incompatible types: 'Integer' and 'string'"},
        CompileCase{kDeeplyNested.c_str(), "[Error] main(2:93): Expression or statement nested too deeply"}));

// Built-in routines read their arguments in three ways: a list that is part of
// the syntax (Length, SetLength, Inc, Format), a library call whose arguments
// are counted (Copy, IntToStr, GetTickCount), and each argument is checked
// where it is read.
INSTANTIATE_TEST_SUITE_P(
    BuiltinArguments, CompileErrors,
    ::testing::Values(
        CompileCase{"var s: string;\nbegin\n  Writeln(IntToStr(Length(s, 1)));\nend.",
                    "[Error] main(3:28): ')' expected but ',' found"},
        CompileCase{"var s: string;\nbegin\n  SetLength(s);\nend.", "[Error] main(3:14): ',' expected but ')' found"},
        CompileCase{"begin\n  Writeln(Copy('abc'));\nend.", "[Error] main(2:11): Not enough actual parameters"},
        CompileCase{"begin\n  Writeln(IntToStr(GetTickCount(1)));\nend.",
                    "[Error] main(2:33): Too many actual parameters"},
        CompileCase{"var s: string;\nbegin\n  Inc(s);\nend.", "[Error] main(3:3): Ordinal type required"},
        CompileCase{"var i: Integer;\nbegin\n  Delete(i, 1, 1);\nend.",
                    "[Error] main(3:11): Incompatible types: 'string' and 'Integer'"},
        CompileCase{"begin\n  Writeln(IntToStr('a'));\nend.", "[Error] main(2:20): Incompatible types: 'Integer' and 'Char'"},
        CompileCase{"begin\n  Writeln(Format(1, []));\nend.",
                    "[Error] main(2:19): Incompatible types: 'string' and 'Integer'"},
        CompileCase{"const N = 5;\nbegin\n  Inc(N);\nend.", "[Error] main(3:7): Variable required"},
        CompileCase{"begin\n  Writeln(IntToStr(High(string)));\nend.", "[Error] main(2:20): Variable required"}));

// messageText joins every message with a trailing newline, in source order. The warning points at
// the start of F's header (2:1), and the hint points at the declaration of 'unused' (5:5), not at
// P.
TEST(CompileMessages, WarningsAndHintsFollowSuccessfulCompile) {
    ScriptRun run = runScript(
        "function F(x: Integer): Integer;\nbegin\nend;\n"
        "procedure P;\nvar unused: Integer;\nbegin\nend;\n"
        "begin\n  P;\n  Writeln(IntToStr(F(1)));\nend.");
    ASSERT_TRUE(run.compiled) << run.messageText();
    EXPECT_EQ(run.messageText(),
              "[Warning] main(2:1): Return value of function 'F' might be undefined\n"
              "[Hint] main(5:5): Variable 'unused' is declared but never used in 'P'\n");
}

// Covers three ways a function's result counts as set: assigning Result inside a nested procedure,
// Exit with a value, and assigning the function's own name. An empty messageText means neither the
// undefined-result warning nor any hint appeared. The output is 1 + 2 + 1.
TEST(CompileMessages, ResultSetByExitOrANestedRoutineGivesNoWarning) {
    ScriptRun run = runScript(
        "function Outer(n: Integer): Integer;\n  procedure SetIt;\n  begin\n    Result := n;\n  end;\nbegin\n  SetIt;\nend;\n"
        "function G(n: Integer): Integer;\nbegin\n  Exit(n);\nend;\n"
        "function H: Integer;\nbegin\n  H := 1;\nend;\n"
        "begin\n  Writeln(IntToStr(Outer(1) + G(2) + H));\nend.");
    ASSERT_TRUE(run.compiled);
    EXPECT_EQ(run.messageText(), "");
    EXPECT_EQ(run.output(), "4\n");
}

// The 500 branches are far more than the parentheses depth that fails in kDeeplyNested, so the
// compile only succeeds if an else-if is not counted as one more nesting level.
TEST(CompileMessages, LongElseIfChainsAreNotNesting) {
    std::string src = "var i, hits: Integer;\nbegin\n  hits := 0;\n  for i := 0 to 500 do\n    if i = 0 then Inc(hits)\n";
    for (int k = 1; k < 500; ++k) src += "    else if i = " + std::to_string(k) + " then hits := hits + " + std::to_string(k) + "\n";
    src += "    else hits := hits - 1;\n  Writeln(IntToStr(hits));\nend.";
    ScriptRun run = runScript(src);
    ASSERT_TRUE(run.compiled) << run.messageText();
    EXPECT_EQ(run.output(), "124750\n");  // 1 + (1 + ... + 499) - 1
}

// The callback is shared by all three runs, so 'asked' builds up across them, with one entry per
// directive. Each entry pairs the including file's full name with the name written in the
// directive.
TEST(CompileMessages, ErrorsInIncludedFilesNameThatFile) {
    RunOptions options;
    options.fileName = "C:\\scripts\\main.pas";
    std::vector<std::string> asked;
    options.include = [&asked](const std::string& including, const std::string& name) -> std::optional<std::string> {
        asked.push_back(including + "|" + name);
        if (name == "ok.inc") return std::string("procedure Hello;\nbegin\n  Writeln('hi');\nend;\n");
        if (name == "bad.inc") return std::string("\n\n  Nonsense;\n");
        return std::nullopt;
    };
    ScriptRun ok = runScript("{$I ok.inc}\nbegin\n  Hello;\nend.", options);
    EXPECT_TRUE(ok.compiled) << ok.messageText();
    EXPECT_EQ(ok.output(), "hi\n");

    ScriptRun bad = runScript("program X;\nbegin\n{$INCLUDE bad.inc}\nend.", options);
    ASSERT_FALSE(bad.messages.empty());
    EXPECT_EQ(bad.messages.front().format(), "[Error] C:\\scripts\\bad.inc(3:3): Unknown identifier 'Nonsense'");

    // A callback that returns nullopt is reported at the directive's own position in the including
    // file.
    ScriptRun missing = runScript("begin\n  {$I none.inc}\nend.", options);
    ASSERT_FALSE(missing.messages.empty());
    EXPECT_EQ(missing.messages.front().format(), "[Error] C:\\scripts\\main.pas(2:3): Cannot find include file 'none.inc'");
    EXPECT_EQ(asked, (std::vector<std::string>{"C:\\scripts\\main.pas|ok.inc", "C:\\scripts\\main.pas|bad.inc",
                                               "C:\\scripts\\main.pas|none.inc"}));
}

// Each answer includes the same file again, so only a limit on include depth can end it; the
// expected text is the nested-include message, not the total file count.
TEST(CompileMessages, IncludeThatIncludesItselfStops) {
    RunOptions options;
    options.include = [](const std::string&, const std::string&) -> std::optional<std::string> {
        return std::string("{$I self.inc}");
    };
    ScriptRun run = runScript("{$I self.inc}\nbegin\nend.", options);
    EXPECT_FALSE(run.compiled);
    ASSERT_FALSE(run.messages.empty());
    EXPECT_NE(run.messages.front().text.find("Too many nested include files"), std::string::npos);
}

// line and col give where the run stops. The expected file is "main", which is the name runScript
// reports when no fileName is set.
struct RuntimeCase {
    const char* source;
    ErrorCode code;
    const char* text;
    int line, col;
};

class RuntimeErrors : public ::testing::TestWithParam<RuntimeCase> {};

// Compiling is asserted first, so a script that fails to compile is reported as that and not as a
// missing run-time error.
TEST_P(RuntimeErrors, EndTheRunWithCodeTextAndPosition) {
    const RuntimeCase& c = GetParam();
    ScriptRun run = runScript(c.source);
    ASSERT_TRUE(run.compiled) << run.messageText();
    ASSERT_EQ(run.result.status, RunStatus::Error);
    EXPECT_EQ(run.result.error.code, c.code);
    EXPECT_EQ(run.result.error.text, c.text);
    EXPECT_EQ(run.result.error.where.line, c.line);
    EXPECT_EQ(run.result.error.where.col, c.col);
    EXPECT_EQ(run.result.error.where.file, "main");
}

// The expected column is 3 in every case, the start of the failing statement, not the operator or
// index within it. Integer and floating division by zero share one code but differ in text. The
// external declaration compiles, and the refusal comes only when Beep is called. The last case
// gives b owner a and then makes b own a, which is refused as a cycle.
INSTANTIATE_TEST_SUITE_P(
    Table, RuntimeErrors,
    ::testing::Values(
        RuntimeCase{"var i: Integer;\nbegin\n  i := 0;\n  i := 10 div i;\nend.", ErrorCode::DivisionByZero,
                    "Division by zero", 4, 3},
        RuntimeCase{"var a: array[1..3] of Integer; i: Integer;\nbegin\n  i := 4;\n  a[i] := 1;\nend.",
                    ErrorCode::RangeError, "Range check error", 4, 3},
        RuntimeCase{"var a: array of Integer;\nbegin\n  a[0] := 1;\nend.", ErrorCode::RangeError, "Range check error", 3, 3},
        RuntimeCase{"var s: string;\nbegin\n  s := 'abc';\n  Writeln(s[4]);\nend.", ErrorCode::RangeError,
                    "Range check error", 4, 3},
        RuntimeCase{"begin\n  raise Exception.Create('boom');\nend.", ErrorCode::Exception, "boom", 2, 3},
        RuntimeCase{"procedure Deep(n: Integer);\nbegin\n  Deep(n + 1);\nend;\nbegin\n  Deep(0);\nend.",
                    ErrorCode::StackOverflow, "Stack overflow", 3, 3},
        RuntimeCase{"begin\n  Writeln(IntToStr(StrToInt('x1')));\nend.", ErrorCode::ConvertError,
                    "'x1' is not a valid integer value", 2, 3},
        RuntimeCase{"var o: TComponent;\nbegin\n  Writeln(o.Name);\nend.", ErrorCode::NilObject,
                    "Access violation: nil object reference", 3, 3},
        RuntimeCase{"function Beep(t: Cardinal): Boolean; external 'MessageBeep@user32.dll stdcall';\n"
                    "begin\n  Beep(0);\nend.",
                    ErrorCode::ExternalCall,
                    "Cannot call external function 'MessageBeep' in 'user32.dll': external libraries are not available here",
                    3, 3},
        RuntimeCase{"var d: Double;\nbegin\n  d := 0;\n  d := 1 / d;\nend.", ErrorCode::DivisionByZero,
                    "Floating point division by zero", 4, 3},
        RuntimeCase{"begin\n  Writeln(Format('%d', ['text']));\nend.", ErrorCode::ConvertError,
                    "Format '%d' invalid or incompatible with argument", 2, 3},
        RuntimeCase{"var a, b: TComponent;\nbegin\n  a := TComponent.Create(nil);\n  b := TComponent.Create(a);\n"
                    "  b.InsertComponent(a);\nend.",
                    ErrorCode::Exception, "A component cannot own itself or its owners", 5, 3}));

// The expected text is built from the error's own procedure and position fields. So only the
// layout of format() is pinned, along with the lower bounds checked above it, not particular
// numbers.
TEST(RuntimeErrorReport, NamesRoutineNumberAndBytecodePosition) {
    ScriptRun run = runScript("procedure Fail;\nbegin\n  raise Exception.Create('in routine');\nend;\nbegin\n  Fail;\nend.");
    ASSERT_EQ(run.result.status, RunStatus::Error);
    // routines are numbered after the main program (0) and the host's functions
    EXPECT_GT(run.result.error.procedure, 0);
    EXPECT_GE(run.result.error.position, 0);
    EXPECT_EQ(run.result.error.format(), "[Runtime Error] main(3:3): in routine (routine " +
                                             std::to_string(run.result.error.procedure) + ", position " +
                                             std::to_string(run.result.error.position) + ")");
}

// The division by zero is raised inside try and handled by the except block, so the run goes on to
// the final Writeln and finishes normally.
TEST(RuntimeErrorReport, HandledErrorsDoNotEndTheRun) {
    ScriptRun run = runScript(
        "var i: Integer;\nbegin\n  try\n    i := 0;\n    i := 1 div i;\n  except\n    Writeln('caught');\n  end;\n"
        "  Writeln('went on');\nend.");
    EXPECT_EQ(run.result.status, RunStatus::Finished);
    EXPECT_EQ(run.output(), "caught\nwent on\n");
}

}  // namespace
}  // namespace quilbo::pascal::test
