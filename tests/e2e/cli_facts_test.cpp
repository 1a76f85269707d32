// quilbo-cli inspect --all and style, run as a user runs them, against the
// fixture's facts window and its button.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

#include "core/window_system.h"
#include "support/fixture_process.h"
#include "win/unicode.h"

namespace quilbo {
namespace {

using test::RunProgram;

// The note mixes spaces, backslash-escaped quotes and a non-ASCII letter, so the commandLine check
// further down shows whether the fixture's arguments survive quoting and narrowing unchanged.
const wchar_t kNote[] = L"\"x y \\\"z\\\" \u00c4rger\"";

class CliFacts : public test::SharedFixtureTest<CliFacts> {
 public:
  // The shared fixture process is started with these arguments, and the inspect test expects its
  // reported command line to end with exactly this text.
  static std::wstring FixtureArguments() { return std::wstring(L"--note ") + kNote; }
};

// Window handles are handed to the CLI as the decimal text of HandleValue.
std::wstring WH(HWND h) { return std::to_wstring(HandleValue(h)); }

// True when the JSON array holds a string element equal to name; std::find compares each element
// with the std::string through nlohmann's equality, and a non-array or empty value gives false.
bool Holds(const nlohmann::json& array, const std::string& name) {
  return std::find(array.begin(), array.end(), name) != array.end();
}

TEST_F(CliFacts, InspectAllGivesTheStylesClassAndProcessTheFixtureKnows) {
  HWND window = W("facts");
  auto run = RunProgram(test::CliExe(), L"inspect " + WH(window) + L" --all --json");
  ASSERT_EQ(run.exitCode, 0u) << run.err;
  auto j = nlohmann::json::parse(run.out);
  EXPECT_EQ(j["className"], "QuilboFixtureFacts");
  const auto& styles = j["styles"];
  // Both sides are cast to uint32_t so that a style with the top bit set compares as a large
  // positive number and not as a negative LONG.
  EXPECT_EQ(styles["style"], static_cast<uint32_t>(::GetWindowLongW(window, GWL_STYLE)));
  EXPECT_EQ(styles["exStyle"], static_cast<uint32_t>(::GetWindowLongW(window, GWL_EXSTYLE)));
  EXPECT_TRUE(Holds(styles["flags"], "WS_CAPTION"));
  EXPECT_TRUE(Holds(styles["flags"], "WS_THICKFRAME"));
  EXPECT_TRUE(Holds(styles["exFlags"], "WS_EX_APPWINDOW"));
  // classFlags names style bits by the window's control class (BS_ names for the button in the
  // next test); this custom class gets none.
  EXPECT_TRUE(styles["classFlags"].empty());
  const auto& cls = j["class"];
  EXPECT_EQ(cls["name"], "QuilboFixtureFacts");
  EXPECT_EQ(cls["atom"], ::GetClassWord(window, GCW_ATOM));
  // The whole array is compared, order included, so the order in which the CLI lists class style
  // names is part of what is tested.
  EXPECT_EQ(cls["styleFlags"], nlohmann::json({"CS_DBLCLKS", "CS_NOCLOSE", "CS_SAVEBITS"}));
  EXPECT_EQ(cls["kind"], "local class");
  EXPECT_EQ(cls["classExtraBytes"], 16);
  EXPECT_EQ(cls["windowExtraBytes"], 24);
  EXPECT_EQ(cls["instanceModule"], win::Narrow(fixture_->ExePath()));
  // The system may add properties of its own beside the fixture's one.
  const auto& properties = cls["properties"];
  // The property is looked up by name and not by position, because system properties may come
  // before it.
  auto property = std::find_if(properties.begin(), properties.end(),
                               [](const nlohmann::json& p) { return p["name"] == "QuilboFact"; });
  ASSERT_NE(property, properties.end()) << properties.dump();
  EXPECT_EQ((*property)["value"], 0x1234);
  EXPECT_EQ(cls["propertiesCut"], false);
  const auto& process = j["process"];
  EXPECT_EQ(process["processId"], fixture_->ProcessId());
  EXPECT_EQ(process["path"], win::Narrow(fixture_->ExePath()));
  std::string line = process["commandLine"];
  // ends_with is used because the line starts with the executable path, whose quoting this test
  // does not pin down.
  EXPECT_TRUE(line.ends_with(win::Narrow(std::wstring(L"--note ") + kNote))) << line;
  EXPECT_EQ(process["is64Bit"], true);
  EXPECT_EQ(process["priority"], "Normal");
  // The fixture is expected to be a child of this test process.
  EXPECT_EQ(process["parentId"], ::GetCurrentProcessId());

  // The same window in text form with German labels, where each section starts with a bracketed
  // header.
  auto text = RunProgram(test::CliExe(), L"inspect " + WH(window) + L" --all --lang de");
  ASSERT_EQ(text.exitCode, 0u) << text.err;
  // Each piece is found by substring, so other lines and their order are free. The trailing
  // newline pins a whole line end, and the property value is expected as eight hex digits.
  for (const char* expected : {"[Styles]\n", "[Klasse]\n", "[Prozess]\n",
                               "Klassen-Style-Flags: CS_DBLCLKS | CS_NOCLOSE | CS_SAVEBITS\n",
                               "Fenster-Extrabytes: 24\n", "  QuilboFact: 0x00001234\n"})
    EXPECT_NE(text.out.find(expected), std::string::npos) << expected << "\n" << text.out;
}

TEST_F(CliFacts, StyleSetsAndClearsFlagsByNameAndPrintsTheNewStyle) {
  HWND button = W("facts_button");
  // A leading '+' sets a flag and '-' clears it. The lowercase bs_autocheckbox requires names to
  // match without regard to case.
  auto run = RunProgram(test::CliExe(), L"style " + WH(button) + L" +WS_DISABLED +bs_autocheckbox");
  ASSERT_EQ(run.exitCode, 0u) << run.err;
  EXPECT_FALSE(::IsWindowEnabled(button));
  // BS_AUTOCHECKBOX is a value within BS_TYPEMASK and not a single bit, so the masked button type
  // is compared instead of testing one bit.
  EXPECT_EQ(::GetWindowLongW(button, GWL_STYLE) & BS_TYPEMASK, BS_AUTOCHECKBOX);
  EXPECT_NE(run.out.find("WS_DISABLED"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("[BS_AUTOCHECKBOX]"), std::string::npos) << run.out;

  // Undoes both changes. With the type bits cleared to zero the button type reads as
  // BS_PUSHBUTTON, which the classFlags check expects.
  auto back =
      RunProgram(test::CliExe(), L"style " + WH(button) + L" -WS_DISABLED -BS_AUTOCHECKBOX --json");
  ASSERT_EQ(back.exitCode, 0u) << back.err;
  EXPECT_TRUE(::IsWindowEnabled(button));
  auto j = nlohmann::json::parse(back.out);
  EXPECT_EQ(j["style"], static_cast<uint32_t>(::GetWindowLongW(button, GWL_STYLE)));
  EXPECT_EQ(j["classFlags"], nlohmann::json({"BS_PUSHBUTTON"}));
}

TEST_F(CliFacts, BadNamesChangeNothingAndMissingWindowsExitWithTwo) {
  HWND button = W("facts_button");
  // The style is saved first so the end of the test can show that no refused call changed
  // anything.
  const LONG before = ::GetWindowLongW(button, GWL_STYLE);
  struct Case {
    std::wstring args;
    DWORD exitCode;
  } cases[] = {
      {L"style " + WH(button) + L" +WS_DISABLED +ES_READONLY", 1},  // not a button style
      {L"style " + WH(button) + L" WS_DISABLED", 1},
      {L"style " + WH(button), 1},
      {L"style 1 +WS_DISABLED", 2},
      {L"inspect 1 --all", 2},
      {L"inspect --all", 1},
  };
  // Unsigned, missing or absent flag names are usage errors with exit 1. A handle such as 1 that
  // names no window gives exit 2, for style and inspect alike.
  for (const Case& c : cases) {
    auto run = RunProgram(test::CliExe(), c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << win::Narrow(c.args);
    // Every refusal must explain itself on stderr.
    EXPECT_FALSE(run.err.empty()) << win::Narrow(c.args);
  }
  // The first case pairs a valid +WS_DISABLED with a name that is not a button style, so an
  // unchanged style requires the whole request to be refused before any flag is applied.
  EXPECT_EQ(::GetWindowLongW(button, GWL_STYLE), before);
}

}  // namespace
}  // namespace quilbo
