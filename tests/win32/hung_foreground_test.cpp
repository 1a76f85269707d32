// Every way of bringing a window to the front, with a window of a hung
// program in the foreground: each ends within its budget and says whether
// the window came to the front, instead of waiting on the hung program.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "core/window_actions.h"
#include "core/window_data.h"
#include "core/window_system.h"
#include "support/fixture_process.h"
#include "support/unix_tools.h"
#include "tools/screenshot.h"
#include "win/unicode.h"

namespace quilbo {
namespace {

// The fixture's hung window, brought to the front while it still answers,
// then told to stop answering for good.
class HungForeground : public test::SharedFixtureTest<HungForeground> {
 public:
  static void SetUpTestSuite() {
    SharedFixtureTest::SetUpTestSuite();
    const HWND hung = W("hung");
    ASSERT_EQ(BringToFront(hung), FrontResult::InFront);
    ASSERT_TRUE(::PostMessageW(hung, WM_APP + 1, 0, 0));
    ::Sleep(300);
  }

 protected:
  void SetUp() override {
    // Each case starts from the hung window in front, where the one before
    // may have taken it away.
    if (::GetForegroundWindow() != W("hung")) {
      ::SetForegroundWindow(W("hung"));
      for (int i = 0; i < 40 && ::GetForegroundWindow() != W("hung"); ++i) ::Sleep(50);
    }
    ASSERT_EQ(::GetForegroundWindow(), W("hung")) << "the hung window must hold the foreground";
  }
};

// A message box the action shows is answered, as a user would; its text is kept.
std::wstring boxText;
BOOL CALLBACK KeepStaticText(HWND child, LPARAM) {
  wchar_t className[16] = {}, text[512] = {};
  ::GetClassNameW(child, className, 16);
  ::GetWindowTextW(child, text, 512);
  if (_wcsicmp(className, L"Static") == 0 && text[0]) boxText = text;
  return TRUE;
}
BOOL CALLBACK AnswerBox(HWND window, LPARAM) {
  wchar_t className[16] = {};
  ::GetClassNameW(window, className, 16);
  if (std::wstring(className) != L"#32770" || !::IsWindowVisible(window)) return TRUE;
  ::EnumChildWindows(window, KeepStaticText, 0);
  ::PostMessageW(window, WM_COMMAND, IDOK, 0);
  return FALSE;
}
void CALLBACK AnswerBoxes(HWND, UINT, UINT_PTR, DWORD) {
  ::EnumThreadWindows(::GetCurrentThreadId(), AnswerBox, 0);
}

// What one way of bringing to the front said: whether the window is in front.
struct Said {
  bool known = false;  // the action said one or the other
  bool inFront = false;
};

struct FrontCase {
  const char* name;
  std::function<Said(HWND)> act;
  std::chrono::milliseconds budget;
};

Said FromFront(FrontResult result) {
  return {result == FrontResult::InFront || result == FrontResult::NotInFront,
          result == FrontResult::InFront};
}

Said FromCli(const test::RunResult& run, const std::string& inFrontLine) {
  if (run.timedOut || run.exitCode != 0) return {};
  return {true, run.out.find(inFrontLine) != std::string::npos};
}

TEST_F(HungForeground, EveryWayToTheFrontEndsWithinItsBudgetAndSaysHowItWent) {
  const std::wstring picture = test::TempFile(L"hung-front.png");
  const std::wstring script = test::TempFile(L"hung-front.pas");
  const FrontCase cases[] = {
      {"bring to front", [](HWND w) { return FromFront(BringToFront(w)); },
       std::chrono::milliseconds(kBringToFrontBudgetMs + 300)},
      {"show window (Fenster anzeigen)",
       [](HWND w) {
         const ActionResult result = ShowInFront(w);
         return Said{result == ActionResult::Done || result == ActionResult::NotInFront,
                     result == ActionResult::Done};
       },
       std::chrono::milliseconds(kBringToFrontBudgetMs + 300)},
      // The picture waits 500 ms for the screen to settle besides.
      {"screenshot",
       [](HWND w) {
         boxText.clear();
         const UINT_PTR timer = ::SetTimer(nullptr, 0, 200, AnswerBoxes);
         const tools::ScreenshotResult result =
             tools::TakeScreenshot(nullptr, w, tools::ScreenshotDestination::Clipboard);
         ::KillTimer(nullptr, timer);
         const bool inFront = result == tools::ScreenshotResult::Taken;
         // Only a window that stayed behind is worth a message.
         EXPECT_EQ(boxText.empty(), inFront) << win::Narrow(boxText);
         if (!inFront) {
           EXPECT_EQ(boxText, tools::NotInFrontMessage());
         }
         return Said{result != tools::ScreenshotResult::WindowGone, inFront};
       },
       std::chrono::milliseconds(kBringToFrontBudgetMs + 1000)},
      // The other program, started as a user starts it: its start is part of the time.
      {"quilbo-cli screenshot",
       [&picture](HWND w) {
         const test::RunResult run = test::RunProgram(
             test::CliExe(),
             L"screenshot " + std::to_wstring(HandleValue(w)) + L" " + picture + L" --json", 20000);
         if (run.exitCode == 0) {
           const nlohmann::json out = nlohmann::json::parse(run.out);
           EXPECT_EQ(out["inFront"].get<bool>(), run.err.empty()) << run.err;
           EXPECT_NE(::GetFileAttributesW(picture.c_str()), INVALID_FILE_ATTRIBUTES);
         }
         return FromCli(run, "\"inFront\":true");
       },
       std::chrono::milliseconds(kBringToFrontBudgetMs + 6000)},
      {"a script's SetForegroundWindow",
       [&script](HWND w) {
         std::ofstream(script.c_str())
             << "begin\n  if SetForegroundWindow(" << HandleValue(w)
             << ") then Writeln('in front') else Writeln('behind');\nend.\n";
         const test::RunResult run = test::RunProgram(test::CliExe(), L"run " + script, 20000);
         if (run.out.find("behind") != std::string::npos) return Said{true, false};
         return FromCli(run, "in front");
       },
       std::chrono::milliseconds(kBringToFrontBudgetMs + 6000)},
  };
  const HWND target = W("apostrophe");
  for (const FrontCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    const auto start = std::chrono::steady_clock::now();
    const Said said = c.act(target);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, c.budget);
    EXPECT_TRUE(said.known) << "it must say whether the window came to the front";
    // Whatever it said is what the system shows.
    if (said.known && said.inFront) {
      EXPECT_EQ(::GetForegroundWindow(), target);
    }
  }
}

// The hung program is left alone: its window is not to be brought forward,
// and asking for it costs one bounded probe.
TEST_F(HungForeground, TheHungWindowItselfIsReportedAtOnce) {
  ::SetForegroundWindow(W("apostrophe"));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(BringToFront(W("hung")), FrontResult::NotAnswering);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
}

}  // namespace
}  // namespace quilbo
