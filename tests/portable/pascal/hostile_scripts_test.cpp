// Script files written to break the engine: nesting that would exhaust the
// stack, include trees that fan out, Format directives that pad without end,
// and a Sleep that must still be stoppable. Each must end in a message or a
// run result, never in a crash or a hang.
#include "builtins.h"
#include "test_host.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace quilbo::pascal::test {
namespace {

// Windows gives a thread 1 MB of stack unless the program asks for more; the
// compiler must stay inside that whatever it is given.
constexpr std::size_t kOneMegabyteStack = 1u << 20;

void RunOnStack(std::size_t stackBytes, const std::function<void()>& work) {
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, stackBytes), 0);
    pthread_t thread;
    auto body = [](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, body, const_cast<std::function<void()>*>(&work)), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

std::string Repeat(const std::string& piece, int times) {
    std::string text;
    for (int k = 0; k < times; ++k) text += piece;
    return text;
}

struct NestingCase {
    const char* name;
    std::string source;
};

constexpr int kLevels = 3000;

std::string NestedRoutines() {
    return Repeat("procedure P;\n", kLevels) + "begin end;\n" + Repeat("begin end;\n", kLevels - 1) + "begin\nend.";
}

class DeepNesting : public ::testing::TestWithParam<NestingCase> {};

TEST_P(DeepNesting, EndsInAMessageOnAOneMegabyteStack) {
    ScriptRun run;
    RunOnStack(kOneMegabyteStack, [&] { run = runScript(GetParam().source); });
    ASSERT_FALSE(run.compiled);
    ASSERT_FALSE(run.messages.empty());
    EXPECT_NE(run.messages.front().text.find("nested too deeply"), std::string::npos) << run.messageText();
}

INSTANTIATE_TEST_SUITE_P(
    Table, DeepNesting,
    ::testing::Values(
        NestingCase{"routines", NestedRoutines()},
        NestingCase{"blocks", "begin\n" + Repeat("begin ", kLevels) + Repeat("end; ", kLevels) + "\nend."},
        NestingCase{"conditions", "begin\n" + Repeat("if True then ", kLevels) + "Writeln('x');\nend."},
        NestingCase{"parentheses", "var i: Integer;\nbegin\n  i := " + Repeat("(", kLevels) + "1" +
                                       Repeat(")", kLevels) + ";\nend."},
        NestingCase{"records", "type T = " + Repeat("record a: ", kLevels) + "Integer" + Repeat("; end", kLevels) +
                                   ";\nbegin\nend."},
        NestingCase{"arrays", "var a: " + Repeat("array of ", kLevels) + "Integer;\nbegin\nend."}),
    [](const ::testing::TestParamInfo<NestingCase>& info) { return std::string(info.param.name); });

TEST(DeepNesting, RoutinesAsDeepAsRealScriptsStillCompileAndRun) {
    const int levels = 40;
    const std::string source = Repeat("procedure P;\n", levels) + "begin Writeln('deep'); end;\n" +
                               Repeat("begin P; end;\n", levels - 1) + "begin\n  P;\nend.";
    ScriptRun run;
    RunOnStack(kOneMegabyteStack, [&] { run = runScript(source); });
    ASSERT_TRUE(run.compiled) << run.messageText();
    EXPECT_EQ(run.output(), "deep\n");
}

// A var parameter whose array or record the callee itself resizes or
// replaces: Pascal leaves the write undefined; here it lands in the
// aggregate as it was at the call, and no freed memory is touched (the
// sanitizer build reports any such access).
struct VarIntoReplacedCase {
    const char* name;
    const char* source;
    const char* output;
};

class VarIntoReplacedAggregate : public ::testing::TestWithParam<VarIntoReplacedCase> {};

TEST_P(VarIntoReplacedAggregate, WritesTheAggregateHeldForTheCall) {
    ScriptRun run = runScript(GetParam().source);
    ASSERT_TRUE(run.compiled) << run.messageText();
    EXPECT_EQ(run.result.status, RunStatus::Finished) << run.result.error.format();
    EXPECT_EQ(run.output(), GetParam().output);
}

const VarIntoReplacedCase kVarIntoReplacedCases[] = {
    {"ArrayEmptied",
     "var a: array of string;\n"
     "procedure P(var s: string); begin SetLength(a, 0); s := s + 'x'; WriteLn(s); end;\n"
     "begin SetLength(a, 1); a[0] := 'old'; P(a[0]); WriteLn(IntToStr(Length(a))); end.",
     "oldx\n0\n"},
    {"ArrayGrownUnderARecordField",
     "type TItem = record Name: string; Size: Integer; end;\n"
     "var items: array of TItem;\n"
     "procedure P(var n: Integer); begin SetLength(items, 100000); n := 5; end;\n"
     "begin SetLength(items, 1); items[0].Size := 1; P(items[0].Size);\n"
     "  WriteLn(IntToStr(items[0].Size) + ' ' + IntToStr(Length(items))); end.",
     "1 100000\n"},
    {"InnerArrayEmptiedThroughTheOuter",
     "var grid: array of array of string;\n"
     "procedure P(var s: string); begin SetLength(grid, 0); s := 'x'; end;\n"
     "begin SetLength(grid, 1); SetLength(grid[0], 1); P(grid[0][0]); WriteLn(IntToStr(Length(grid))); end.",
     "0\n"},
    {"ArrayEmptiedThroughAVarParameter",
     "var a: array of string;\n"
     "procedure Q(var s: string); begin SetLength(a, 0); s := 'x'; end;\n"
     "procedure R(var s: string); begin Q(s); s := s + 'y'; WriteLn(s); end;\n"
     "begin SetLength(a, 1); R(a[0]); WriteLn(IntToStr(Length(a))); end.",
     "xy\n0\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, VarIntoReplacedAggregate, ::testing::ValuesIn(kVarIntoReplacedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each file includes the next level eight times: 8^6 files from a few bytes.
TEST(IncludeLimits, AFanOutOfIncludesStopsAtTheFileLimit) {
    RunOptions options;
    int asked = 0;
    options.include = [&asked](const std::string&, const std::string& name) -> std::optional<std::string> {
        ++asked;
        const int level = name[1] - '0';
        if (level >= 6) return std::string("{ leaf }");
        const std::string next = "{$I L" + std::to_string(level + 1) + ".inc}";
        return Repeat(next, 8);
    };
    ScriptRun run = runScript("{$I L0.inc}\nbegin\nend.", options);
    EXPECT_FALSE(run.compiled);
    ASSERT_FALSE(run.messages.empty());
    EXPECT_NE(run.messages.front().text.find("Too many include files"), std::string::npos) << run.messageText();
    EXPECT_LE(asked, static_cast<int>(kMaxIncludedFiles) + 1);
}

// A chain of files that each include the next before their own text: the
// sizes add up past the limit before any of that text is read.
TEST(IncludeLimits, IncludedTextBeyondTheSizeLimitIsRefused) {
    RunOptions options;
    options.include = [](const std::string&, const std::string& name) -> std::optional<std::string> {
        return "{$I " + std::string(1, static_cast<char>(name[0] + 1)) + ".inc}" +
               std::string(kMaxIncludedBytes / 3, ' ');
    };
    ScriptRun run = runScript("{$I a.inc}\nbegin\nend.", options);
    EXPECT_FALSE(run.compiled);
    ASSERT_FALSE(run.messages.empty());
    EXPECT_EQ(run.messages.front().format(), "[Error] b.inc(1:1): Include files too large at 'c.inc'");
}

TEST(IncludeLimits, ManySmallIncludesBelowTheLimitsCompile) {
    RunOptions options;
    options.include = [](const std::string&, const std::string&) -> std::optional<std::string> {
        return std::string("Inc(n);");
    };
    ScriptRun run = runScript("var n: Integer;\nbegin\n  n := 0;\n  " + Repeat("{$I one.inc}", 200) +
                                  "\n  Writeln(IntToStr(n));\nend.",
                              options);
    ASSERT_TRUE(run.compiled) << run.messageText();
    EXPECT_EQ(run.output(), "200\n");
}

TEST(FormatLimits, WidePaddingBeyondTheStringLimitFailsBeforeItIsBuilt) {
    RunOptions options;
    options.limits.maxStringLength = 1u << 20;
    // 40 directives of 64 Ki characters each would build 2.5 MB.
    ScriptRun run = runScript("begin\n  Writeln(IntToStr(Length(Format('" + Repeat("%.65536d%65536d", 20) + "', [" +
                                  Repeat("1, ", 39) + "1]))));\nend.",
                              options);
    ASSERT_TRUE(run.compiled) << run.messageText();
    ASSERT_EQ(run.result.status, RunStatus::Error);
    EXPECT_EQ(run.result.error.code, ErrorCode::OutOfMemory);
}

struct FormatCase {
    std::string format;
    std::string expected;
};

TEST(FormatLimits, PaddingAndSpecialValuesGiveDelphisTexts) {
    const FormatCase cases[] = {
        {"Format('%.6d|%-4d|%5s|%.3x', [-42, 7, 'ab', 10])", "-000042|7   |   ab|00A"},
        {"Format('%e', [Huge])", "INF"},
        {"Format('%e', [-Huge])", "-INF"},
        {"Format('%e', [Huge - Huge])", "NAN"},
        {"Format('%.2f|%g|%n', [Huge, -Huge, Huge - Huge])", "INF|-INF|NAN"},
        {"IntToStr(Length(Format('%.60000d', [7])))", "60000"},
        {"Copy(Format('%-60000s', ['x']), 1, 2)", "x "},
    };
    for (const FormatCase& c : cases) {
        ScriptRun run = runScript("var Huge: Double;\nbegin\n  Huge := 1e308;\n  Huge := Huge * 10;\n  Writeln(" + c.format + ");\nend.");
        ASSERT_TRUE(run.compiled) << c.format << "\n" << run.messageText();
        ASSERT_EQ(run.result.status, RunStatus::Finished) << c.format << ": " << run.result.error.text;
        EXPECT_EQ(run.output(), c.expected + "\n") << c.format;
    }
}

TEST(SleepWaits, TheHostHearsFromASleepingScriptAndCanStopIt) {
    CompileResult compiled = compile("begin\n  Sleep(60000);\nend.", {});
    ASSERT_TRUE(compiled.ok());
    Runtime runtime(compiled.program);
    int heard = 0;
    runtime.setWaitCallback([&] {
        if (++heard == 3) runtime.requestStop();
    });
    RunResult result = runtime.run();
    EXPECT_EQ(result.status, RunStatus::Stopped);
    EXPECT_EQ(heard, 3);
}

// The host hears from the compiler before each routine, so a huge script's
// compile ends where the host says so instead of running to its end.
TEST(CompileStop, TheHostIsAskedBeforeEachRoutineAndCanEndTheCompile) {
    std::string routines;
    for (int k = 0; k < 50; ++k) routines += "procedure P" + std::to_string(k) + ";\nbegin end;\n";
    struct Case {
        int answersBeforeNo;  // -1: always yes
        bool compiled;
    } const cases[] = {{-1, true}, {0, false}, {10, false}};
    for (const Case& c : cases) {
        CompileOptions options;
        int asked = 0;
        options.keepGoing = [&] { return c.answersBeforeNo < 0 || asked++ < c.answersBeforeNo; };
        const CompileResult result = compile(routines + "begin\nend.", options);
        EXPECT_EQ(result.ok(), c.compiled) << c.answersBeforeNo;
        if (c.compiled) continue;
        ASSERT_FALSE(result.messages.empty());
        EXPECT_NE(result.messages.front().text.find("Compilation stopped"), std::string::npos);
        // Asked no more once it said no.
        EXPECT_EQ(asked, c.answersBeforeNo + 1);
    }
}

}  // namespace
}  // namespace quilbo::pascal::test
