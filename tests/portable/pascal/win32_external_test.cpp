// The Win32 resolver for `external` routines, run under Wine: results must
// equal those of calling the same functions directly.
#include <windows.h>

#include "engine.h"

#include <gtest/gtest.h>

namespace quilbo::pascal {
namespace {

// What a run yields: its result and each line passed to Writeln.
struct Outcome {
    RunResult result;
    std::vector<std::string> lines;
};

// Compiles source with a units callback that declares only Writeln for whatever unit is asked for.
// It then runs the program with the Win32 resolver attached, so each external declaration is bound
// to a DLL export at run time.
Outcome runWithResolver(const std::string& source) {
    CompileOptions options;
    options.units = [](const std::string&, UnitBuilder& b) {
        b.addFunction("procedure Writeln(s: string);");
        return true;
    };
    CompileResult compiled = compile(source, options);
    // A failed compile reports its first message and leaves the Outcome empty.
    EXPECT_TRUE(compiled.ok()) << (compiled.messages.empty() ? "" : compiled.messages[0].format());
    Outcome o;
    if (!compiled.ok()) return o;
    Runtime runtime(compiled.program);
    // The resolver stays owned by this local, so it lives through runtime.run(); the runtime gets
    // only its raw pointer.
    auto resolver = makeWin32ExternalResolver();
    runtime.setExternalResolver(resolver.get());
    runtime.registerFunction("Writeln", [&o](CallContext& c) { o.lines.push_back(c.stringArg(0)); });
    o.result = runtime.run();
    return o;
}

// Both declaration forms are covered: the 'Routine@dll stdcall' string and the form with a
// separate stdcall, the DLL name and a name clause.
TEST(Win32External, CallsStdcallRoutinesWithIntegersPCharsAndBooleans) {
    Outcome o = runWithResolver(
        "function lstrlenA(s: PChar): Integer; external 'lstrlenA@kernel32.dll stdcall';\n"
        "function MulDiv(a, b, c: Integer): Integer; external 'MulDiv@kernel32.dll stdcall';\n"
        "function GetPid: Cardinal; stdcall; external 'kernel32.dll' name 'GetCurrentProcessId';\n"
        "function IsCharAlpha(c: Integer): Boolean; external 'IsCharAlphaA@user32.dll stdcall';\n"
        "begin\n"
        "  Writeln(IntToStr(lstrlenA('hello')) + ' ' + IntToStr(lstrlenA(nil)));\n"
        "  Writeln(IntToStr(MulDiv(300, 7, 2)) + ' ' + IntToStr(MulDiv(-10, 3, 4)));\n"
        "  Writeln(IntToStr(GetPid));\n"
        "  Writeln(BoolToStr(IsCharAlpha(Ord('x')), True) + ' ' + BoolToStr(IsCharAlpha(Ord('5')), True));\n"
        "end.");
    ASSERT_EQ(o.result.status, RunStatus::Finished) << o.result.error.format();
    // The expected values come from calling the same functions directly, so they hold on any host;
    // lstrlenA(nil) gives 0.
    std::vector<std::string> expected = {
        "5 0",
        std::to_string(MulDiv(300, 7, 2)) + " " + std::to_string(MulDiv(-10, 3, 4)),
        std::to_string(GetCurrentProcessId()),
        "True False",
    };
    EXPECT_EQ(o.lines, expected);
}

TEST(Win32External, MissingLibraryOrRoutineIsARuntimeError) {
    Outcome lib = runWithResolver("function F: Integer; external 'F@no_such_library_quilbo.dll';\nbegin\n  F;\nend.");
    ASSERT_EQ(lib.result.status, RunStatus::Error);
    EXPECT_EQ(lib.result.error.code, ErrorCode::ExternalCall);
    EXPECT_NE(lib.result.error.text.find("cannot load the library"), std::string::npos) << lib.result.error.text;

    // For a missing export the exact text is checked; it names both the routine and the library.
    Outcome fn = runWithResolver("function F: Integer; external 'NoSuchExport@kernel32.dll';\nbegin\n  F;\nend.");
    ASSERT_EQ(fn.result.status, RunStatus::Error);
    EXPECT_EQ(fn.result.error.text,
              "Cannot call external function 'NoSuchExport' in 'kernel32.dll': the library has no routine of that name");
}

}  // namespace
}  // namespace quilbo::pascal
