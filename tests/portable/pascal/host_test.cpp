// What the script host relies on: its SYSTEM unit, native functions and their
// arguments, bound objects, the per-line callback, stopping, loading, external
// routines, and the scripts the code generator writes.
#include "host_unit.h"
#include "test_host.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace quilbo::pascal::test {
namespace {

// The host's constants are true constants: they fold into expressions and are accepted as case
// labels; ID_OK and ID_NO print as 1 and 7, giving 17, and _n_ is empty text, giving [].
TEST(HostUnit, DeclaresTheHostConstants) {
    ScriptRun run = runScript(
        "begin\n"
        "  Writeln(IntToStr(VK_RETURN) + ' ' + IntToStr(VK_F1) + ' ' + IntToStr(VK_F24) + ' ' + IntToStr(BM_CLICK));\n"
        "  Writeln(IntToStr(WM_USER) + ' ' + IntToStr(WM_APP) + ' ' + IntToStr(WM_SETTINGCHANGE) + ' ' +\n"
        "          IntToStr(WM_KEYLAST) + ' ' + IntToStr(WM_MOUSELAST) + ' ' + IntToStr(WM_COALESCE_LAST));\n"
        "  Writeln(IntToStr(ID_OK) + IntToStr(ID_NO) + '[' + _n_ + ']');\n"
        "  case 13 of VK_RETURN: Writeln('constant case label'); end;\n"
        "end.");
    ASSERT_TRUE(run.compiled) << run.messageText();
    EXPECT_EQ(run.output(), "13 112 135 245\n1024 32768 26 264 522 927\n17[]\nconstant case label\n");
}

// Both calls add an entry to lines, so the two cannot be told apart in the output.
TEST(HostUnit, WritelnAndShowMessageBothAddALine) {
    ScriptRun run = runScript("begin\n  Writeln('a');\n  ShowMessage('a');\nend.");
    EXPECT_EQ(run.lines, (std::vector<std::string>{"a", "a"}));
}

// Fields of TMessage and TWMKey take the whole range used here: 1024 + 65535 = 66559, and WParam
// holds -1 so -1 × 7 = -7.
TEST(HostUnit, MessageRecordsAreDeclared) {
    ScriptRun run = runScript(
        "var m: TMessage; k: TWMKey;\nbegin\n  m.Msg := WM_USER; m.WParam := -1; m.Result := 2;\n"
        "  k.CharCode := 65535; k.KeyData := 7;\n"
        "  Writeln(IntToStr(m.Msg + k.CharCode) + ' ' + IntToStr(m.WParam * k.KeyData));\nend.");
    ASSERT_TRUE(run.compiled) << run.messageText();
    EXPECT_EQ(run.output(), "66559 -7\n");
}

// Only a nil followed by a closing parenthesis is replaced, and ,nil) also gains a space; a nil at
// the front or middle of a list stays as written.
TEST(HostUnit, NilRewriteOnlyBeforeAClosingParenthesis) {
    EXPECT_EQ(rewriteNilArguments("FindWindowEx(h, 0, 'Edit',nil); F(nil, x); G(a, nil)"),
              "FindWindowEx(h, 0, 'Edit', _n_); F(nil, x); G(a, _n_)");
}

// FindWindow's arguments as the native sees them: nil or text.
std::string describeFindWindowArgs(const std::string& call, bool rewrite) {
    // seen collects, for each of FindWindow's two arguments, nil; or the quoted text; the stub
    // returns 42, which the script prints, so the output check confirms the stub ran.
    std::string seen;
    RunOptions options;
    options.rewriteNil = rewrite;
    // The lambda keeps seen by reference; it is read only after runScript returns.
    options.setup = [&seen](Runtime& rt) {
        rt.registerFunction("FindWindow", [&seen](CallContext& c) {
            for (std::size_t i = 0; i < 2; ++i)
                seen += c.isNilArg(i) ? std::string("nil;") : "'" + c.stringArg(i) + "';";
            c.setResult(std::int64_t{42});
        });
    };
    // The call is spliced into a small program where s already holds Notepad, for calls that pass
    // PChar(s).
    ScriptRun run = runScript("var s: string;\nbegin\n  s := 'Notepad';\n  Writeln(IntToStr(" + call + "));\nend.", options);
    EXPECT_TRUE(run.compiled) << run.messageText();
    EXPECT_EQ(run.output(), "42\n");
    return seen;
}

TEST(NativeFunctions, PCharArgumentsTellNilFromEmpty) {
    // An empty literal is not nil: only the nil keyword reads as nil through isNilArg.
    EXPECT_EQ(describeFindWindowArgs("FindWindow(nil, '')", false), "nil;'';");
    EXPECT_EQ(describeFindWindowArgs("FindWindow(PChar(s), nil)", false), "'Notepad';nil;");
    // the host's rewrite turns a trailing nil into the empty text _n_
    EXPECT_EQ(describeFindWindowArgs("FindWindow('Notepad', nil)", true), "'Notepad';'';");
}

// Mix is implemented inside the unit, while Writeln is only declared there and gets its
// implementation later from the runtime.
TEST(NativeFunctions, TypedArgumentsAndResults) {
    CompileOptions co;
    std::vector<std::string> calls;
    co.units = [&calls](const std::string& unit, UnitBuilder& b) {
        if (unit != "SYSTEM") return false;
        b.addDeclarations("type TKind = (kOne, kTwo);");
        b.addFunction("procedure Writeln(s: string);");
        b.addFunction("function Mix(i: Integer; d: Double; s: string; c: Char; k: TKind; b: Boolean): string;",
                      [&calls](CallContext& c) {
                          EXPECT_EQ(c.argCount(), 6u);
                          // 0.5 arrives as Float, not converted to an integer.
                          EXPECT_EQ(c.argType(1), ArgType::Float);
                          calls.push_back(std::to_string(c.intArg(0)) + "|" + std::to_string(c.floatArg(1)) + "|" +
                                          c.stringArg(2) + "|" + std::to_string(c.intArg(3)) + "|" +
                                          std::to_string(c.intArg(4)) + "|" + std::to_string(c.intArg(5)));
                          c.setResult(std::string("mixed"));
                      });
        b.addFunction("function Half(x: Integer): Double;", [](CallContext& c) { c.setResult(c.intArg(0) / 2.0); });
        b.addFunction("function Small(x: Integer): Byte;", [](CallContext& c) { c.setResult(c.intArg(0)); });
        return true;
    };
    auto compiled = compile("begin\n  Writeln(Mix(-3, 0.5, 'abc', 'A', kTwo, True) + FloatToStr(Half(5)) + "
                            "IntToStr(Small(258)));\nend.",
                            co);
    ASSERT_TRUE(compiled.ok()) << (compiled.messages.empty() ? "" : compiled.messages[0].format());
    Runtime rt(compiled.program);
    std::string out;
    rt.registerFunction("Writeln", [&out](CallContext& c) { out += c.stringArg(0); });
    EXPECT_EQ(rt.run().status, RunStatus::Finished);
    // Char 'A' arrives as 65, kTwo as its ordinal 1, and True as 1; std::to_string prints 0.5 as
    // 0.500000.
    EXPECT_EQ(calls, (std::vector<std::string>{"-3|0.500000|abc|65|1|1"}));
    // Small(258) keeps 258 mod 256 = 2 and Half(5) is 2.5, so the text is mixed, 2.5 and 2 run
    // together.
    EXPECT_EQ(out, "mixed2.52");  // a Byte result keeps its low 8 bits
}

// direct adapts a typed lambda: std::optional<std::string> parameters get nullopt for nil, a bool
// result can drive an if, and a void lambda serves a procedure.
TEST(NativeFunctions, DirectCallsTakeTypedArguments) {
    std::vector<std::string> seen;
    RunOptions options;
    options.setup = [&seen](Runtime& rt) {
        rt.registerFunction("SetWinText", direct([&seen](std::int32_t wnd, std::string text) {
                                seen.push_back(std::to_string(wnd) + "=" + text);
                                return wnd > 0;
                            }));
        rt.registerFunction("FindWindow",
                            direct([&seen](std::optional<std::string> cls, std::optional<std::string> title) {
                                seen.push_back(cls.value_or("<nil>") + "/" + title.value_or("<nil>"));
                                return 7;
                            }));
        rt.registerFunction("FlashControl", direct([&seen](std::int64_t wnd) { seen.push_back(std::to_string(wnd)); }));
    };
    ScriptRun run = runScript(
        "begin\n  if SetWinText(-2, 'no') then Writeln('wrong');\n  if SetWinText(5, 'yes') then Writeln('set');\n"
        "  FlashControl(FindWindow(nil, 'Title'));\nend.",
        options);
    EXPECT_EQ(run.result.status, RunStatus::Finished) << run.result.error.format();
    EXPECT_EQ(run.output(), "set\n");
    // SetWinText(-2) still runs and returns false, so only set is printed, but both calls are
    // recorded.
    EXPECT_EQ(seen, (std::vector<std::string>{"-2=no", "5=yes", "<nil>/Title", "7"}));
}

// fail with ErrorCode::RangeError surfaces in the script as ERangeError carrying the given text.
TEST(NativeFunctions, FailureBecomesACatchableScriptException) {
    RunOptions options;
    options.setup = [](Runtime& rt) {
        rt.registerFunction("SendMessage", [](CallContext& c) {
            // A negative second argument is the failure case; anything else returns 1.
            if (c.intArg(1) < 0) c.fail("Range check error", ErrorCode::RangeError);
            c.setResult(std::int64_t{1});
        });
    };
    ScriptRun caught = runScript(
        "begin\n  try\n    SendMessage(0, -1, 0, 0);\n  except\n    on E: ERangeError do Writeln('caught: ' + E.Message);\n"
        "  end;\nend.",
        options);
    EXPECT_EQ(caught.output(), "caught: Range check error\n");
    ScriptRun uncaught = runScript("begin\n  Writeln('before');\n  SendMessage(0, -5, 0, 0);\n  Writeln('after');\nend.", options);
    EXPECT_EQ(uncaught.output(), "before\n");
    ASSERT_EQ(uncaught.result.status, RunStatus::Error);
    EXPECT_EQ(uncaught.result.error.code, ErrorCode::RangeError);
    EXPECT_EQ(uncaught.result.error.text, "Range check error");
    EXPECT_EQ(uncaught.result.error.where.line, 3);
}

// The what() text of a thrown std exception becomes E.Message, and the run finishes normally once
// it is caught.
TEST(NativeFunctions, AnyStdExceptionBecomesAScriptException) {
    RunOptions options;
    options.setup = [](Runtime& rt) {
        rt.registerFunction("GetWinText", [](CallContext&) { throw std::out_of_range("host index out of range"); });
    };
    ScriptRun run = runScript(
        "begin\n  try\n    GetWinText(1);\n  except\n    on E: Exception do Writeln(E.Message);\n  end;\nend.", options);
    EXPECT_EQ(run.result.status, RunStatus::Finished);
    EXPECT_EQ(run.output(), "host index out of range\n");
}

// A function declared without an implementation compiles, but load names it and run fails with
// MissingFunction.
TEST(Loading, MissingImplementationIsReportedByLoad) {
    CompileOptions co;
    co.units = [](const std::string&, UnitBuilder& b) {
        b.addFunction("function GetWinText(wnd: Integer): string;");
        return true;
    };
    auto compiled = compile("begin\nend.", co);
    ASSERT_TRUE(compiled.ok());
    Runtime rt(compiled.program);
    EXPECT_EQ(rt.load(), "Cannot import function 'GetWinText': no implementation registered");
    // run still tries the program and fails the same way load did.
    RunResult r = rt.run();
    EXPECT_EQ(r.status, RunStatus::Error);
    EXPECT_EQ(r.error.code, ErrorCode::MissingFunction);
    // Registering under a lowercase name satisfies the import, so names match without regard to
    // case.
    rt.registerFunction("getwintext", [](CallContext& c) { c.setResult(std::string("x")); });
    EXPECT_EQ(rt.load(), "");
    EXPECT_EQ(rt.run().status, RunStatus::Finished);

    // A null program is accepted at construction; load is where it is reported.
    Runtime none(nullptr);
    EXPECT_EQ(none.load(), "No compiled code");
}

// bindGlobal matches names without regard to case and returns true only for a declared global of
// class type.
TEST(BoundObjects, GlobalsOfClassTypeReceiveHostObjects) {
    CompileOptions co;
    co.units = [](const std::string&, UnitBuilder& b) {
        b.addFunction("procedure Writeln(s: string);");
        b.addFunction("function HandleOf(o: TObject): Integer;");
        return true;
    };
    auto compiled = compile(
        "var Memo1, Memo2: TObject; Self: TComponent; Application: TObject; Other: TObject; n: Integer;\n"
        "begin\n  Writeln(IntToStr(HandleOf(Memo1)) + ' ' + IntToStr(HandleOf(Memo2)) + ' ' + IntToStr(HandleOf(Self)));\n"
        "  if Other = nil then Writeln('unbound stays nil');\n  Self.Tag := 5;\n  Writeln(IntToStr(Self.Tag));\nend.",
        co);
    ASSERT_TRUE(compiled.ok()) << compiled.messages[0].format();
    Runtime rt(compiled.program);
    std::string out;
    rt.registerFunction("Writeln", [&out](CallContext& c) { out += c.stringArg(0) + "\n"; });
    rt.registerFunction("HandleOf", [](CallContext& c) {
        // HandleOf hands back the bound object's pointer as the function's integer result.
        c.setResult(static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(c.objectArg(0).handle)));
    });
    int objects[3];
    EXPECT_TRUE(rt.bindGlobal("Memo1", HostObject{&objects[0]}));
    EXPECT_TRUE(rt.bindGlobal("memo2", HostObject{&objects[1]}));
    EXPECT_TRUE(rt.bindGlobal("SELF", HostObject{&objects[2]}));
    EXPECT_FALSE(rt.bindGlobal("n", HostObject{&objects[0]}));        // not of class type
    EXPECT_FALSE(rt.bindGlobal("Missing", HostObject{&objects[0]}));  // not declared
    ASSERT_EQ(rt.run().status, RunStatus::Finished);
    // Expected values cut each address to 32 bits, as the script's Integer result does.
    auto h = [&](int i) { return std::to_string(static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(&objects[i]))); };
    // Other, declared but never bound, stays nil, and a bound Self still accepts Tag assignments.
    EXPECT_EQ(out, h(0) + " " + h(1) + " " + h(2) + "\nunbound stays nil\n5\n");
}

TEST(LineCallback, ReportsEachExecutedStatementLine) {
    CompileOptions co;
    co.mainFileName = "lines.pas";
    auto compiled = compile(
        "var i: Integer;\n"
        "begin\n"
        "  i := 0;\n"
        "  while i < 3 do\n"
        "    Inc(i);\n"
        "  if i = 3 then\n"
        "    i := 10;\n"
        "end.",
        co);
    ASSERT_TRUE(compiled.ok());
    Runtime rt(compiled.program);
    std::vector<int> lines;
    rt.setLineCallback([&lines](const SourceLocation& at) {
        EXPECT_EQ(at.file, "lines.pas");
        lines.push_back(at.line);
    });
    EXPECT_EQ(rt.run().status, RunStatus::Finished);
    EXPECT_EQ(lines, (std::vector<int>{3, 4, 5, 5, 5, 6, 7}));
}

// The count ends at exactly 15: a stop requested inside the callback takes effect before the next
// statement is reported.
TEST(Stopping, StopFromTheLineCallbackEndsTheRun) {
    auto compiled = compile("var n: Integer;\nbegin\n  n := 0;\n  while True do\n    Inc(n);\nend.", {});
    ASSERT_TRUE(compiled.ok());
    Runtime rt(compiled.program);
    int count = 0;
    rt.setLineCallback([&](const SourceLocation&) {
        if (++count == 15) rt.requestStop();
    });
    RunResult r = rt.run();
    EXPECT_EQ(r.status, RunStatus::Stopped);
    EXPECT_EQ(count, 15);
}

// repeat until False has no statement inside, so no line callback runs; a stop requested from
// another thread after 50 ms must still end it.
TEST(Stopping, StopFromAnotherThreadEndsALoopWithoutStatements) {
    auto compiled = compile("begin\n  repeat until False;\nend.", {});
    ASSERT_TRUE(compiled.ok());
    Runtime rt(compiled.program);
    std::thread stopper([&rt] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        rt.requestStop();
    });
    RunResult r = rt.run();
    stopper.join();
    EXPECT_EQ(r.status, RunStatus::Stopped);
}

// A 60-second Sleep must end soon after the stop at 50 ms; the 10-second bound only shows it did
// not run to the end.
TEST(Stopping, StopEndsASleep) {
    auto compiled = compile("begin\n  Sleep(60000);\nend.", {});
    ASSERT_TRUE(compiled.ok());
    Runtime rt(compiled.program);
    std::thread stopper([&rt] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        rt.requestStop();
    });
    auto start = std::chrono::steady_clock::now();
    RunResult r = rt.run();
    stopper.join();
    EXPECT_EQ(r.status, RunStatus::Stopped);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST(Limits, StepLimitEndsEndlessLoops) {
    RunOptions options;
    options.limits.maxSteps = 1000;
    // Each loop shape must hit StepLimit within 1000 steps: an empty while, an empty repeat and a
    // for up to MaxInt.
    for (const char* loop : {"while True do ;", "repeat until False;", "for i := 0 to MaxInt do ;"}) {
        // The loop is spliced between a declaration of i and end., so each shape compiles as a
        // whole program.
        ScriptRun run = runScript(std::string("var i: Integer;\nbegin\n  ") + loop + "\nend.", options);
        ASSERT_EQ(run.result.status, RunStatus::Error) << loop;
        EXPECT_EQ(run.result.error.code, ErrorCode::StepLimit) << loop;
    }
}

TEST(Limits, StringLengthLimitRaisesOutOfMemory) {
    RunOptions options;
    options.limits.maxStringLength = 1000;
    // s doubles from one character, 1, 2, 4 and on; the step from 512 to 1024 characters passes
    // the 1000 limit and raises OutOfMemory.
    ScriptRun run = runScript("var s: string;\nbegin\n  s := 'x';\n  while True do s := s + s;\nend.", options);
    ASSERT_EQ(run.result.status, RunStatus::Error);
    EXPECT_EQ(run.result.error.code, ErrorCode::OutOfMemory);
}

TEST(Limits, CellLimitRaisesOutOfMemoryAndFreesWhatWasBuilt) {
    RunOptions options;
    options.limits.maxCells = 10000;
    // Each inner array asks for 1000 cells against a limit of 10000; the one at i = 9 is refused
    // and caught as EOutOfMemory. The second pass needs 100 × 90 = 9000 inner cells, which fits
    // only if SetLength(a, 0) released the cells of the first pass.
    ScriptRun run = runScript(
        "var a: array of array of Integer; i: Integer;\nbegin\n  SetLength(a, 100);\n"
        "  try\n    for i := 0 to 99 do SetLength(a[i], 1000);\n  except\n"
        "    on E: EOutOfMemory do Writeln('out of memory at ' + IntToStr(i));\n  end;\n"
        "  SetLength(a, 0);\n  SetLength(a, 100);\n  for i := 0 to 99 do SetLength(a[i], 90);\n  Writeln('fits again');\nend.",
        options);
    EXPECT_EQ(run.result.status, RunStatus::Finished) << run.result.error.format();
    EXPECT_EQ(run.output(), "out of memory at 9\nfits again\n");
}

// resolved records each lookup as symbol@library with stdcall appended when set; Missing fails
// with an error, and every other symbol yields a call that logs its arguments, keeps PChar texts
// (nil as <nil>) and returns the first argument plus one, or 0 with none.
class FakeResolver : public ExternalResolver {
public:
    std::vector<std::string> resolved;
    std::vector<std::vector<ExternalArg>> calls;
    std::vector<std::string> texts;
    ExternalCall resolve(const ExternalImport& imp, std::string& error) override {
        resolved.push_back(imp.symbol + "@" + imp.library + (imp.stdcall ? " stdcall" : ""));
        if (imp.symbol == "Missing") {
            error = "no such routine";
            return {};
        }
        // The returned call captures this, so the resolver must outlive every call through it; the
        // test keeps it on the stack for the whole run.
        return [this](const std::vector<ExternalArg>& args) -> std::int64_t {
            calls.push_back(args);
            for (auto& a : args)
                if (a.kind == ExternalArgKind::PChar) texts.push_back(a.text ? a.text : "<nil>");
            return args.empty() ? 0 : args[0].value + 1;
        };
    }
};

TEST(Externals, BothDeclarationFormsReachTheResolver) {
    // r = Inc1(41) 42 + Other(1) 2 + Inc1(0) 1 = 45, so the raise is skipped and the run reaches
    // Missing.
    auto compiled = compile(
        "function Inc1(x: Integer; s: PChar; b: Boolean): Integer; external 'Add@calc.dll stdcall';\n"
        "function Other(x: Integer): Integer; stdcall; external 'calc.dll' name 'AddOther';\n"
        "function Missing(x: Integer): Integer; external 'Missing@calc.dll';\n"
        "var r: Integer;\n"
        "begin\n  r := Inc1(41, 'text', True) + Other(1) + Inc1(0, nil, False);\n"
        "  if r <> 45 then raise Exception.Create('wrong');\n  Missing(1);\nend.",
        {});
    ASSERT_TRUE(compiled.ok()) << compiled.messages[0].format();
    Runtime rt(compiled.program);
    FakeResolver resolver;
    rt.setExternalResolver(&resolver);
    RunResult r = rt.run();
    // All three imports are resolved, including Missing, whose failed resolution turns its call
    // into an ExternalCall error.
    EXPECT_EQ(resolver.resolved,
              (std::vector<std::string>{"Add@calc.dll stdcall", "AddOther@calc.dll", "Missing@calc.dll"}));
    // Only the three successful calls are logged; the call to Missing never reaches a function.
    ASSERT_EQ(resolver.calls.size(), 3u);
    EXPECT_EQ(resolver.calls[0][2].kind, ExternalArgKind::Boolean);
    EXPECT_EQ(resolver.calls[0][2].value, 1);
    EXPECT_EQ(resolver.texts, (std::vector<std::string>{"text", "<nil>"}));
    ASSERT_EQ(r.status, RunStatus::Error);
    EXPECT_EQ(r.error.code, ErrorCode::ExternalCall);
    EXPECT_EQ(r.error.text, "Cannot call external function 'Missing' in 'calc.dll': no such routine");
}

TEST(Externals, OnlyMachineWordParametersAreAccepted) {
    auto compiled = compile("function F(d: Double): Integer; external 'F@x.dll';\nbegin\nend.", {});
    EXPECT_FALSE(compiled.ok());
}

// Every host function but Writeln and ShowMessage is stubbed; FindWindow answers 10 so the script
// gets past its h = 0 check, GetWinText answers Title and Readln answers typed.
TEST(HostUnit, AHandWrittenScriptUsesEveryHostFunction) {
    std::string calls;
    RunOptions options;
    options.setup = [&calls](Runtime& rt) {
        for (const auto& name : hostFunctionNames()) {
            if (name == "Writeln" || name == "ShowMessage") continue;
            rt.registerFunction(name, [&calls, name](CallContext& c) {
                calls += name + ";";
                if (name == "Readln") c.setResult(std::string("typed"));
                else if (name == "GetWinText") c.setResult(std::string("Title"));
                else c.setResult(std::int64_t{name == "FindWindow" ? 10 : 1});
            });
        }
    };
    ScriptRun run = runScript(
        "var h: HWND; s: string; m: LongWord;\n"
        "begin\n"
        "  h := FindWindow('Notepad', nil);\n"
        "  if h = 0 then begin ShowMessage('not found'); Exit; end;\n"
        "  s := GetWinText(h);\n"
        "  if SetWinText(h, s + ' (edited)') then Writeln('renamed');\n"
        "  m := WM_CHAR;\n"
        "  PostMessage(FindWindowEx(h, 0, 'Edit', nil), m, Ord('A'), 0);\n"
        "  SendMessage(h, WM_CLOSE, 0, 0);\n"
        "  ClickButton(GetDlgItem(h, ID_OK));\n"
        "  if SetForegroundWindow(h) and SendNotifyMessage(h, WM_NULL, 0, 0) then Writeln('notified');\n"
        "  FlashControl(h);\n"
        "  Writeln(Readln('Name?'));\n"
        "end.",
        options);
    ASSERT_TRUE(run.compiled) << run.messageText();
    EXPECT_EQ(run.result.status, RunStatus::Finished) << run.result.error.format();
    EXPECT_EQ(run.output(), "renamed\nnotified\ntyped\n");
    // The order follows evaluation: FindWindowEx runs as PostMessage's argument before PostMessage
    // itself, and GetDlgItem before ClickButton.
    EXPECT_EQ(calls,
              "FindWindow;GetWinText;SetWinText;FindWindowEx;PostMessage;SendMessage;GetDlgItem;ClickButton;"
              "SetForegroundWindow;SendNotifyMessage;FlashControl;Readln;");
}

// The three shapes the code generator writes (CR LF line ends, as it does).
std::string crlf(const std::string& text) {
    // Each \n gains a \r in front, giving the CR LF line ends the code generator writes.
    std::string r;
    for (char c : text) {
        if (c == '\n') r += '\r';
        r += c;
    }
    return r;
}

// The top-level shape, with a doubled quote in the title that must reach FindWindow as It's.
const char* kTopLevelScript =
    "var\n"
    "  wndMain: HWND;\n"
    "begin\n"
    "  wndMain := FindWindow('Notepad','It''s a test');\n"
    "  if wndMain <> 0 then\n"
    "  begin\n"
    "     ShowMessage('Window Handle: ' + IntToStr(wndMain));\n"
    "     FlashControl(wndMain); // internal function\n"
    "  end;\n"
    "end.\n";

// The chain shape: FindWindowEx for the first child, then two GetDlgItem steps, one by ID_OK and
// one by number.
const char* kChainScript =
    "var\n"
    "  wndMain, wndChild: HWND;\n"
    "begin\n"
    "  wndMain := FindWindow('Notepad','Untitled - Notepad');\n"
    "  if wndMain <> 0 then\n"
    "  begin\n"
    "    wndChild := FindWindowEx(wndMain, 0, 'Edit', nil);\n"
    "    wndChild := GetDlgItem(wndChild, ID_OK);\n"
    "    wndChild := GetDlgItem(wndChild, 1234);\n"
    "    if wndChild <> 0 then\n"
    "    begin\n"
    "      ShowMessage('Window Handle: ' + IntToStr(wndChild));\n"
    "      FlashControl(wndChild); // internal function\n"
    "    end;\n"
    "  end;\n"
    "end.\n";

// The helper decrements ChildNr and loops 0 to ChildNr, so it runs ChildNr times, each time
// continuing after the previous child; on a missing child it breaks and keeps the last one found.
// For 3 it asks three times: 201, 202, 203.
const char* kHelperScript =
    "function FindWindowEx2(hParent: HWND; ChildClassName: string; ChildNr: Word): HWND;\n"
    "var\n"
    "  i: Word;\n"
    "  hChild: HWND;\n"
    "begin\n"
    "  hChild := 0;\n"
    "  Result := 0;\n"
    "  Dec(ChildNr);\n"
    "  for i := 0 to ChildNr do\n"
    "  begin\n"
    "    hChild := FindWindowEx(hParent, hChild, PChar(ChildClassName), nil);\n"
    "    if hChild = 0 then\n"
    "      Break;\n"
    "    Result := hChild;\n"
    "  end;\n"
    "end;\n"
    "\n"
    "var\n"
    "  wndMain, wndChild: HWND;\n"
    "begin\n"
    "  wndMain := FindWindow('#32770','Dialog');\n"
    "  if wndMain <> 0 then\n"
    "  begin\n"
    "    wndChild := FindWindowEx2(wndMain,'Button', 3);\n"
    "    if wndChild <> 0 then\n"
    "    begin\n"
    "      ShowMessage('Window Handle: ' + IntToStr(wndChild));\n"
    "      FlashControl(wndChild); // internal function\n"
    "    end;\n"
    "  end;\n"
    "end.\n";

// One generated shape: the script, what it must print, and the stub calls it must make in order.
struct GeneratedCase {
    const char* script;
    const char* output;
    const char* calls;
};

class GeneratedScripts : public ::testing::TestWithParam<GeneratedCase> {};

TEST_P(GeneratedScripts, CompileAndRunAgainstStubbedWindows) {
    std::string calls;
    RunOptions options;
    options.setup = [&calls](Runtime& rt) {
        rt.registerFunction("FindWindow", [&calls](CallContext& c) {
            calls += "FindWindow(" + c.stringArg(0) + "," + c.stringArg(1) + ");";
            c.setResult(std::int64_t{100});
        });
        // children 201, 202, 203 under each parent, then none
        rt.registerFunction("FindWindowEx", [&calls](CallContext& c) {
            calls += "FindWindowEx(" + std::to_string(c.intArg(0)) + "," + std::to_string(c.intArg(1)) + "," +
                     c.stringArg(2) + "," + (c.isNilArg(3) ? "nil" : "'" + c.stringArg(3) + "'") + ");";
            // prev is the child to search after; 0 means start at the first.
            std::int64_t prev = c.intArg(1);
            c.setResult(prev == 0 ? std::int64_t{201} : (prev < 203 ? prev + 1 : 0));
        });
        rt.registerFunction("GetDlgItem", [&calls](CallContext& c) {
            calls += "GetDlgItem(" + std::to_string(c.intArg(0)) + "," + std::to_string(c.intArg(1)) + ");";
            // GetDlgItem answers parent + 1000, so the chain 100, Edit 201, ID_OK 1201, 1234 2201
            // ends at 2201.
            c.setResult(c.intArg(0) + 1000);
        });
        rt.registerFunction("FlashControl", [&calls](CallContext& c) {
            calls += "FlashControl(" + std::to_string(c.intArg(0)) + ");";
        });
    };
    ScriptRun run = runScript(crlf(GetParam().script), options);
    ASSERT_TRUE(run.compiled) << run.messageText();
    // Beyond compiling, the generated scripts must produce no messages at all.
    EXPECT_EQ(run.messageText(), "");
    EXPECT_EQ(run.result.status, RunStatus::Finished) << run.result.error.format();
    EXPECT_EQ(run.output(), GetParam().output);
    EXPECT_EQ(calls, GetParam().calls);
}

// In the expected calls the trailing nil of FindWindowEx arrives as '' rather than nil, as
// runScript rewrites it in these runs.
INSTANTIATE_TEST_SUITE_P(
    Shapes, GeneratedScripts,
    ::testing::Values(
        GeneratedCase{kTopLevelScript, "Window Handle: 100\n", "FindWindow(Notepad,It's a test);FlashControl(100);"},
        GeneratedCase{kChainScript, "Window Handle: 2201\n",
                      "FindWindow(Notepad,Untitled - Notepad);FindWindowEx(100,0,Edit,'');GetDlgItem(201,1);"
                      "GetDlgItem(1201,1234);FlashControl(2201);"},
        GeneratedCase{kHelperScript, "Window Handle: 203\n",
                      "FindWindow(#32770,Dialog);FindWindowEx(100,0,Button,'');FindWindowEx(100,201,Button,'');"
                      "FindWindowEx(100,202,Button,'');FlashControl(203);"}));

}  // namespace
}  // namespace quilbo::pascal::test

namespace quilbo::pascal::test {
namespace {

// GetRect's native sets no result, so the record it returns is all zero: r.Left is set to 5 and
// GetRect.Top adds 0.
TEST(NativeFunctions, ARecordResultIsABlankRecord) {
    CompileOptions co;
    co.units = [](const std::string&, UnitBuilder& b) {
        b.addFunction("procedure Writeln(s: string);");
        b.addFunction("function GetRect: TRect;", [](CallContext&) {});
        return true;
    };
    auto compiled = compile("var r: TRect;\nbegin\n  r := GetRect;\n  r.Left := 5;\n  Writeln(IntToStr(r.Left + GetRect.Top));\nend.", co);
    ASSERT_TRUE(compiled.ok());
    Runtime rt(compiled.program);
    std::string out;
    rt.registerFunction("Writeln", [&out](CallContext& c) { out += c.stringArg(0); });
    EXPECT_EQ(rt.run().status, RunStatus::Finished);
    EXPECT_EQ(out, "5");
}

}  // namespace
}  // namespace quilbo::pascal::test

namespace quilbo::pascal::test {
namespace {

// Each component is owned by the one before, 50000 deep; clearing the last references must release
// the whole chain and let the run finish.
TEST(Limits, LongOwnerChainsAreFreedWithoutDeepRecursion) {
    ScriptRun run = runScript(
        "var root, prev, c: TComponent; i: Integer;\nbegin\n  root := TComponent.Create(nil);\n  prev := root;\n"
        "  for i := 1 to 50000 do\n  begin\n    c := TComponent.Create(prev);\n    prev := c;\n  end;\n"
        "  prev := nil;\n  c := nil;\n  root := nil;\n  Writeln('released');\nend.");
    EXPECT_EQ(run.result.status, RunStatus::Finished) << run.result.error.format();
    EXPECT_EQ(run.output(), "released\n");
}

}  // namespace
}  // namespace quilbo::pascal::test
