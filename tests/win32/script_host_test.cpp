// The script host against live windows: the window functions, the lines it
// writes, the yield and Stop, and the generated scripts finding their window.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/window_data.h"
#include "core/window_system.h"
#include "portable/language.h"
#include "script/find_window_code.h"
#include "script/script_host.h"
#include "support/fixture_process.h"
#include "win/unicode.h"

namespace quilbo {
namespace {

using script::RunOutcome;
using script::ScriptHost;

// The output pane as a list of lines, and where the caret was put.
struct Pane {
  // Lines arrive through addLine as wide strings and are stored narrowed, so tests compare them
  // with plain std::string literals.
  std::vector<std::string> lines;
  int errorLine = 0, errorColumn = 0;
  std::vector<std::string> questions;

  // Each callback captures this, so the Pane must outlive the returned console and stay at the
  // same address; the fixture keeps both as members for that reason.
  script::ScriptConsole Console() {
    script::ScriptConsole console;
    console.clear = [this] { lines.clear(); };
    console.addLine = [this](const std::wstring& line) { lines.push_back(win::Narrow(line)); };
    console.showErrorAt = [this](int line, int column) {
      errorLine = line;
      errorColumn = column;
    };
    // Every question is recorded; "cancel?" answers with no value, which the first test expects
    // the script to see as an empty string ("[]"), while any other question gets "typed answer".
    console.readLine = [this](const std::wstring& question) -> std::optional<std::wstring> {
      questions.push_back(win::Narrow(question));
      if (question == L"cancel?") return std::nullopt;
      return L"typed answer";
    };
    return console;
  }
  // Gives assertion messages the whole pane, one line per row, so a failure shows everything the
  // run wrote.
  std::string Joined() const {
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    return all;
  }
};

// The handle is printed as a signed 32-bit number, the form the script's IntToStr output takes, so
// a handle with the top bit set compares as a negative number on both sides.
std::string Signed(HWND h) { return std::to_string(static_cast<int32_t>(HandleValue(h))); }

// Puts handles into a script: every {name} becomes the published window's handle.
std::string WithHandles(std::string script, const std::function<HWND(const char*)>& window) {
  // The search starts again from the beginning after each replacement; this ends because the
  // inserted digits and sign contain no brace.
  for (auto open = script.find('{'); open != std::string::npos; open = script.find('{')) {
    const auto close = script.find('}', open);
    const std::string name = script.substr(open + 1, close - open - 1);
    // Example: "GetWinText({edit_single})" becomes "GetWinText(" followed by the handle from
    // window("edit_single") and ")", the braces included in the replaced span.
    script.replace(open, close - open + 1, Signed(window(name.c_str())));
  }
  return script;
}

class ScriptHostTest : public test::SharedFixtureTest<ScriptHostTest> {
 protected:
  // English is set before every test because some tests switch to German and the expected lines
  // are English texts.
  void SetUp() override { SetCurrentLanguage(Language::English); }
  RunOutcome Run(const std::string& source, bool userStarted = true,
                 const std::wstring& fileName = L"") {
    // Forwards straight to the host, so each call is one full compile-and-run whose outcome the
    // tests check.
    return host_.btnCompileClick(win::Widen(source), fileName, userStarted);
  }
  Pane pane_;
  // Declared after pane_ so that pane_ already exists when its Console() is built here; members
  // are constructed in declaration order.
  ScriptHost host_{pane_.Console()};
};

TEST_F(ScriptHostTest, WindowFunctionsActOnTheFixturesWindows) {
  const std::string script = WithHandles(R"(
var answer: string;
begin
  Writeln('writeln line');
  ShowMessage('message line');
  Writeln(Readln('your name?'));
  Writeln('[' + Readln('cancel?') + ']');
  Writeln(GetWinText({edit_single}));
  if SetWinText({edit_empty}, 'set by script') then Writeln('set ' + GetWinText({edit_empty}));
  Writeln(IntToStr(FindWindow('QuilboFixtureApostrophe', 'It''s a window')));
  Writeln(IntToStr(FindWindow('QuilboFixtureApostrophe', nil)));
  Writeln(IntToStr(FindWindowEx({dialog}, 0, 'Button', 'Cancel')));
  Writeln(IntToStr(FindWindowEx({dialog}, {dialog_ok}, 'Button', nil)));
  Writeln(IntToStr(GetDlgItem({dialog}, 1235)));
  Writeln(IntToStr(SendMessage({edit_single}, WM_GETTEXTLENGTH, 0, 0)));
  Writeln(IntToStr(PostMessage({edit_multi}, WM_NULL, 0, 0)) + IntToStr(PostMessage(0, WM_NULL, 0, 0) - 1));
  if SendNotifyMessage({edit_single}, WM_NULL, 0, 0) then Writeln('notified');
  if not ClickButton({apostrophe}) then Writeln('no parent, no click');
  if SetForegroundWindow({apostrophe}) then Writeln('in front');
  FlashControl({dialog_ok});
end.
)",
                                         W);
  // The joined pane is streamed on failure so a compile or runtime message is visible in the test
  // log.
  ASSERT_EQ(Run(script), RunOutcome::Finished) << pane_.Joined();
  // Both the first and the last line are the host's own status lines; everything between comes
  // from the script in statement order.
  const std::vector<std::string> expected = {
      "Script successfully compiled.",
      "writeln line",
      "message line",
      "typed answer",
      "[]",
      "single line",
      "set set by script",
      Signed(W("apostrophe")),
      Signed(W("apostrophe")),
      Signed(W("dialog_cancel")),
      Signed(W("dialog_cancel")),
      Signed(W("dialog_apply")),
      "11",
      "10",
      "notified",
      "no parent, no click",
      "in front",
      "Script Successfully executed.",
  };
  EXPECT_EQ(pane_.lines, expected);
  EXPECT_EQ(pane_.questions, (std::vector<std::string>{"your name?", "cancel?"}));
  EXPECT_EQ(ReadWindowText(W("edit_empty")), L"set by script");
  EXPECT_EQ(::GetForegroundWindow(), W("apostrophe"));
  ::SetWindowTextW(W("edit_empty"), L"");
}

// A window of this test's own thread, served by `procedure`.
HWND OwnWindow(WNDPROC procedure, const wchar_t* className, HWND parent) {
  // Registering the same class a second time fails, but the window is still created from the class
  // already registered.
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = procedure;
  windowClass.lpszClassName = className;
  ::RegisterClassW(&windowClass);
  // With no parent the window is a top-level overlapped window; with a parent such as HWND_MESSAGE
  // it gets no style bits.
  return ::CreateWindowExW(0, className, L"", parent ? 0 : WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                           parent, nullptr, nullptr, nullptr);
}

// ClickButton's message, seen by a parent window of this test's own.
LRESULT CALLBACK RecordingParent(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The WM_COMMAND parameters are kept as window properties so the test can read them after the
  // script's call has returned.
  if (message == WM_COMMAND) {
    ::SetPropW(window, L"wParam", reinterpret_cast<HANDLE>(wParam));
    ::SetPropW(window, L"lParam", reinterpret_cast<HANDLE>(lParam));
    return 0;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(ScriptHostTest, ClickButtonSendsTheClickToTheParent) {
  // The parent belongs to this thread, so its procedure runs while the script's message is
  // handled.
  HWND parent = OwnWindow(RecordingParent, L"ScriptHostTestParent", nullptr);
  // The id 0x12345 does not fit in 16 bits; the expected wParam below carries 0x2345, its low 16
  // bits, beside BN_CLICKED.
  HWND button =
      ::CreateWindowExW(0, L"Button", L"Go", WS_CHILD, 0, 0, 50, 20, parent,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(0x12345)), nullptr, nullptr);
  ASSERT_TRUE(button);
  ASSERT_EQ(Run("begin if ClickButton(" + Signed(button) + ") then Writeln('sent'); end."),
            RunOutcome::Finished)
      << pane_.Joined();
  EXPECT_EQ(pane_.lines.at(1), "sent");
  EXPECT_EQ(reinterpret_cast<WPARAM>(::GetPropW(parent, L"wParam")),
            static_cast<WPARAM>(MAKEWPARAM(0x2345, BN_CLICKED)));
  EXPECT_EQ(reinterpret_cast<HWND>(::GetPropW(parent, L"lParam")), button);
  ::RemovePropW(parent, L"wParam");
  ::RemovePropW(parent, L"lParam");
  ::DestroyWindow(parent);
}

TEST_F(ScriptHostTest, ASendToAHungWindowGivesUpWithZero) {
  // The hung window's thread sleeps longer than a script's send waits; the
  // script goes on with 0 instead of freezing with the other program.
  ASSERT_TRUE(::PostMessageW(W("hung"), WM_APP + 1, 8000, 0));
  ::Sleep(200);
  // The pause before the run gives the fixture's thread time to take the posted message, so it is
  // already busy when the script's sends arrive.
  ASSERT_EQ(
      Run(WithHandles("begin\n  Writeln(IntToStr(SendMessage({hung}, WM_GETTEXTLENGTH, 0, 0)));\n"
                      "  if not SetWinText({hung}, 'x') then Writeln('not set');\nend.",
                      W)),
      RunOutcome::Finished)
      << pane_.Joined();
  // Index 0 is the compile line; "0" and "not set" follow only if both calls returned instead of
  // waiting.
  ASSERT_GE(pane_.lines.size(), 3u) << pane_.Joined();
  EXPECT_EQ(pane_.lines[1], "0");
  EXPECT_EQ(pane_.lines[2], "not set");
}

TEST_F(ScriptHostTest, NegativeMessageNumbersEndTheRunWithARangeError) {
  // The same check runs for both calls; the size check on the second pass relies on the pane
  // holding only that run's lines.
  for (const char* call : {"SendMessage", "PostMessage"}) {
    const std::string script = "begin\n  Writeln('before');\n  " + std::string(call) + "(" +
                               Signed(W("edit_single")) + ", -1, 0, 0);\n  Writeln('after');\nend.";
    EXPECT_EQ(Run(script), RunOutcome::RuntimeError) << call;
    // Three lines: compiled, "before", and the error; "after" is never written because the error
    // ends the run at the bad call.
    ASSERT_EQ(pane_.lines.size(), 3u) << pane_.Joined();
    EXPECT_EQ(pane_.lines[1], "before");
    EXPECT_EQ(pane_.lines[2].rfind("[Runtime Error] : Range check error in 0 at ", 0), 0u)
        << pane_.lines[2];
  }
}

TEST_F(ScriptHostTest, CompileErrorsListTheMessagesAndPlaceTheCaretInBothLanguages) {
  const std::string script = "var unused: Integer;\nbegin\n  Writeln('x');\n  Foo(1);\nend.";
  EXPECT_EQ(Run(script), RunOutcome::CompileFailed);
  ASSERT_GE(pane_.lines.size(), 2u);
  EXPECT_EQ(pane_.lines[0], "Failed when compiling");
  EXPECT_NE(pane_.Joined().find("[Error] (4:3):"), std::string::npos) << pane_.Joined();
  EXPECT_EQ(pane_.errorLine, 4);
  EXPECT_EQ(pane_.errorColumn, 3);

  SetCurrentLanguage(Language::German);
  EXPECT_EQ(Run(script), RunOutcome::CompileFailed);
  EXPECT_EQ(pane_.lines.at(0), "Fehler beim Kompilieren");
  EXPECT_EQ(
      Run("var zero: Integer;\nbegin\n  zero := WM_NULL;\n  Writeln(IntToStr(1 div zero));\nend."),
      RunOutcome::RuntimeError);
  EXPECT_EQ(pane_.lines.front(), "Script erfolgreich kompiliert");
  EXPECT_EQ(pane_.lines.back().rfind("[Laufzeitfehler] : ", 0), 0u) << pane_.lines.back();
}

TEST_F(ScriptHostTest, ASuccessfulRunListsCompiledHintsOutputExecutedInOrder) {
  // The unused local in P yields a hint, which is listed after the compile line and before the
  // script's output.
  EXPECT_EQ(
      Run("procedure P;\nvar unused: Integer;\nbegin\nend;\nbegin\n  P;\n  Writeln('out');\nend."),
      RunOutcome::Finished);
  ASSERT_EQ(pane_.lines.size(), 4u) << pane_.Joined();
  EXPECT_EQ(pane_.lines[0], "Script successfully compiled.");
  EXPECT_EQ(pane_.lines[1].rfind("[Hint]", 0), 0u) << pane_.lines[1];
  EXPECT_EQ(pane_.lines[2], "out");
  EXPECT_EQ(pane_.lines[3], "Script Successfully executed.");
}

TEST_F(ScriptHostTest, IncludesResolveAgainstTheScriptsFolder) {
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  const std::filesystem::path folder = std::filesystem::path(temp) / L"quilbo_script_include";
  std::filesystem::create_directories(folder);
  // The include holds one procedure; the script only compiles if the host finds this file through
  // main.pas's folder.
  std::ofstream(folder / L"helper.inc") << "procedure Hello; begin Writeln('from include'); end;\n";
  const std::string script = "{$I helper.inc}\nbegin\n  Hello;\nend.";
  EXPECT_EQ(Run(script, true, (folder / L"main.pas").wstring()), RunOutcome::Finished)
      << pane_.Joined();
  EXPECT_EQ(pane_.lines.at(1), "from include");
  // Never saved: the program's own folder, where there is no such file.
  EXPECT_EQ(Run(script), RunOutcome::CompileFailed);
  EXPECT_NE(pane_.Joined().find("helper.inc"), std::string::npos) << pane_.Joined();
  std::filesystem::remove_all(folder);
}

// A window of this thread that acts while a user-started script yields.
struct DuringRun {
  ScriptHost* host = nullptr;
  bool seen = false;
  // Starts as Finished so the check for Ignored proves the nested start really ran and was
  // refused.
  RunOutcome secondStart = RunOutcome::Finished;
};

LRESULT CALLBACK DuringRunProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_APP) {
    auto* during = reinterpret_cast<DuringRun*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    during->seen = true;
    // A second start while a script runs must come back as Ignored; Stop then ends the outer
    // endless run.
    during->secondStart = during->host->btnCompileClick(L"begin end.", L"", true);
    during->host->Stop();
    return 0;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(ScriptHostTest, AUserStartedRunYieldsIgnoresASecondStartAndStops) {
  // HWND_MESSAGE makes a message-only window, which receives posted messages but is never shown.
  HWND window = OwnWindow(DuringRunProc, L"ScriptHostTestDuringRun", HWND_MESSAGE);
  DuringRun during{&host_};
  ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&during));

  // The code generator's run does not yield: the message waits until it ends.
  ::PostMessageW(window, WM_APP, 0, 0);
  // userStarted is false, so no messages are pumped; the posted WM_APP stays queued until the
  // second run takes it.
  EXPECT_EQ(Run("var i: Integer;\nbegin\n  for i := 1 to 200 do\n    Writeln('');\nend.", false),
            RunOutcome::Finished);
  EXPECT_FALSE(during.seen);
  EXPECT_FALSE(host_.IsRunning());

  // Run by the user, an endless script lets the message through and is stopped.
  EXPECT_EQ(Run("begin\n  while True do\n    Writeln('again');\nend."), RunOutcome::Stopped);
  EXPECT_TRUE(during.seen);
  EXPECT_EQ(during.secondStart, RunOutcome::Ignored);
  EXPECT_EQ(pane_.lines.back(), "Script stopped.");
  EXPECT_FALSE(host_.IsRunning());
  ::DestroyWindow(window);
}

// Stop pressed while the script sleeps: the window keeps answering during the
// Sleep, and the run ends well before the minute it asked for.
struct StopDuringSleep {
  ScriptHost* host = nullptr;
  // Stays 0 unless the timer fired, which the assertion after the run uses to tell whether the
  // window answered at all.
  ULONGLONG stoppedAt = 0;
};

LRESULT CALLBACK StopDuringSleepProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER) {
    ::KillTimer(window, wParam);
    auto* stop = reinterpret_cast<StopDuringSleep*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    stop->stoppedAt = ::GetTickCount64();
    stop->host->Stop();
    return 0;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(ScriptHostTest, StopDuringASleepEndsTheRunAtOnce) {
  HWND window = OwnWindow(StopDuringSleepProc, L"ScriptHostTestStopDuringSleep", HWND_MESSAGE);
  StopDuringSleep stop{&host_};
  ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&stop));
  ::SetTimer(window, 1, 300, nullptr);
  // The timer is due after 300 ms; a run lasting the full 60 s Sleep would fail the 500 ms check
  // below.
  EXPECT_EQ(Run("begin\n  Sleep(60000);\nend."), RunOutcome::Stopped);
  const ULONGLONG ended = ::GetTickCount64();
  ASSERT_NE(stop.stoppedAt, 0u) << "the window answered during the Sleep";
  EXPECT_LT(ended - stop.stoppedAt, 500u);
  ::DestroyWindow(window);
}

// Stop pressed while a huge script compiles: the window answers between its
// routines, and the compile ends there instead of at the script's end.
LRESULT CALLBACK StopDuringCompileProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_APP) {
    reinterpret_cast<ScriptHost*>(::GetWindowLongPtrW(window, GWLP_USERDATA))->Stop();
    return 0;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(ScriptHostTest, StopDuringACompileEndsItAndSaysSo) {
  std::string routines;
  // 60000 empty procedures make the compile long enough for the posted message to be handled
  // between routines.
  for (int k = 0; k < 60000; ++k) routines += "procedure P" + std::to_string(k) + "; begin end;\n";
  HWND window = OwnWindow(StopDuringCompileProc, L"ScriptHostTestStopDuringCompile", HWND_MESSAGE);
  ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&host_));
  ::PostMessageW(window, WM_APP, 0, 0);
  EXPECT_EQ(Run(routines + "begin\n  Writeln('ran');\nend."), RunOutcome::Stopped);
  // Only the stop line is in the pane: the compile never reported success, so nothing else was
  // written.
  EXPECT_EQ(pane_.Joined(), "Script stopped.\n");
  EXPECT_FALSE(host_.IsRunning());

  // Not stopped, the same script compiles and runs.
  EXPECT_EQ(Run(routines + "begin\n  Writeln('ran');\nend."), RunOutcome::Finished);
  ::DestroyWindow(window);
}

TEST_F(ScriptHostTest, ARunEndedByALimitSaysWhichLimit) {
  // P calls itself without end, so the run ends at the recursion limit instead of overflowing.
  EXPECT_EQ(Run("procedure P;\nbegin\n  P;\nend;\nbegin\n  P;\nend."), RunOutcome::RuntimeError);
  EXPECT_EQ(pane_.lines.back(), "Script ended at the recursion limit.") << pane_.Joined();
  // The script's own error is no limit.
  EXPECT_EQ(Run("begin\n  raise Exception.Create('mine');\nend."), RunOutcome::RuntimeError);
  EXPECT_NE(pane_.lines.back().find("mine"), std::string::npos) << pane_.Joined();
}

// What the generated script must say for each window, and what it finds.
struct GeneratedCase {
  const char* window;
  bool useGetDlgItem;
  const char* mustContain;
};

TEST_F(ScriptHostTest, GeneratedScriptsFindExactlyTheirWindow) {
  const GeneratedCase cases[] = {
      {"main", false,
       "var\r\n  wndMain: HWND;\r\nbegin\r\n  wndMain := FindWindow('QuilboFixtureMain','Quilbo "
       "Fixture');"},
      {"apostrophe", false, "FindWindow('QuilboFixtureApostrophe','It''s a window');"},
      {"edit_only", false,
       "  begin\r\n    wndChild := FindWindowEx(wndMain, 0, 'Edit', nil);\r\n    if wndChild"},
      {"dialog_apply", false, "wndChild := FindWindowEx2(wndChild,'Button', 3);"},
      {"dialog_ok", true, "wndChild := GetDlgItem(wndChild, ID_OK);"},
      {"dialog_edit", true, "wndChild := GetDlgItem(wndChild, 1234);"},
      {"negative_id", true, "wndChild := GetDlgItem(wndMain, -1);"},
      {"app_form", false, "FindWindow('QuilboFixtureForm','Application Form');\r\n  if wndMain"},
      {"owned", false, "FindWindow('QuilboFixtureOwned','Owned Window');\r\n  if wndMain"},
  };
  for (const GeneratedCase& c : cases) {
    HWND target = W(c.window);
    const std::optional<std::wstring> code =
        script::GenerateFindWindowCode(target, c.useGetDlgItem);
    ASSERT_TRUE(code) << c.window;
    const std::string text = win::Narrow(*code);
    EXPECT_NE(text.find(c.mustContain), std::string::npos) << c.window << "\n" << text;
    // Only dialog_apply is found by counting same-class siblings, so only its script begins with
    // the FindWindowEx2 helper.
    EXPECT_EQ(text.rfind("function FindWindowEx2", 0) == 0, std::string(c.window) == "dialog_apply")
        << c.window << ": the helper leads exactly when a count is used";
    EXPECT_EQ(host_.btnCompileClick(*code, L"", false), RunOutcome::Finished) << c.window;
    // Three lines: compiled, the window handle, executed; running with userStarted false keeps the
    // run from yielding.
    EXPECT_EQ(pane_.lines.size(), 3u) << pane_.Joined();
    EXPECT_NE(std::find(pane_.lines.begin(), pane_.lines.end(), "Window Handle: " + Signed(target)),
              pane_.lines.end())
        << c.window << "\n"
        << pane_.Joined() << text;
  }
  // A null window gives no script at all.
  EXPECT_FALSE(script::GenerateFindWindowCode(nullptr, false));
}

TEST_F(ScriptHostTest, SameClassIndexCountsEarlierSiblingsOfTheClass) {
  HWND dialog = W("dialog");
  // dialog_ok is the first Button child, so no earlier sibling of the class is counted;
  // dialog_apply has two before it.
  EXPECT_EQ(script::SameClassIndex(dialog, W("dialog_ok"), L"Button"), 0);
  EXPECT_EQ(script::SameClassIndex(dialog, W("dialog_apply"), L"Button"), 2);
  // main is not a child of dialog, so every Button child is counted, which here is three.
  EXPECT_EQ(script::SameClassIndex(dialog, W("main"), L"Button"), 3) << "not among them: all";
  EXPECT_EQ(script::SameClassIndex(nullptr, W("dialog_ok"), L"Button"), 0);
}

}  // namespace
}  // namespace quilbo
