// The script that finds a window again: its exact text, and that it compiles
// and finds the right window in a small imitation of a window tree.
#include "portable/find_window_code.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_host.h"

namespace quilbo {
namespace {

using Kind = LookupLevel::Kind;

// With no lookup levels only wndMain is declared, and the apostrophe in the title is doubled to
// It''s, the way a Pascal string literal escapes a quote.
TEST(FindWindowScript, TopLevelWindowGivesTheTenLineScriptWithQuotesDoubled) {
  EXPECT_EQ(FindWindowScript("Notepad", "It's", {}),
            "var\r\n"
            "  wndMain: HWND;\r\n"
            "begin\r\n"
            "  wndMain := FindWindow('Notepad','It''s');\r\n"
            "  if wndMain <> 0 then\r\n"
            "  begin\r\n"
            "     ShowMessage('Window Handle: ' + IntToStr(wndMain));\r\n"
            "     FlashControl(wndMain); // internal function\r\n"
            "  end;\r\n"
            "end.\r\n");
}

// Levels are passed target first but written from the top window down; the counted lookup's index
// 2 appears as the count 3, and its helper function comes before the main var block.
TEST(FindWindowScript, ChainIsWrittenTopDownWithTheHelperFirstWhenACountIsNeeded) {
  // bottom-up: the target (third Button), its dialog, the dialog's host
  const std::vector<LookupLevel> levels = {
      {Kind::FindWindowEx2, "Button", 0, 2},
      {Kind::GetDlgItem, "#32770", 1234, 0},
      {Kind::FindWindowEx, "Frame", 0, 0},
  };
  const std::string text = FindWindowScript("TMain", "Main", levels);
  const std::string expectedBody =
      "var\r\n"
      "  wndMain, wndChild: HWND;\r\n"
      "begin\r\n"
      "  wndMain := FindWindow('TMain','Main');\r\n"
      "  if wndMain <> 0 then\r\n"
      "  begin\r\n"
      "    wndChild := FindWindowEx(wndMain, 0, 'Frame', nil);\r\n"
      "    wndChild := GetDlgItem(wndChild, 1234);\r\n"
      "    wndChild := FindWindowEx2(wndChild,'Button', 3);\r\n"
      "    if wndChild <> 0 then\r\n"
      "    begin\r\n"
      "      ShowMessage('Window Handle: ' + IntToStr(wndChild));\r\n"
      "      FlashControl(wndChild); // internal function\r\n"
      "    end;\r\n"
      "  end;\r\n"
      "end.\r\n";
  // The main body is checked as a suffix; whatever comes before it must be the helper.
  ASSERT_GT(text.size(), expectedBody.size());
  EXPECT_EQ(text.substr(text.size() - expectedBody.size()), expectedBody);
  const std::string helper = text.substr(0, text.size() - expectedBody.size());
  EXPECT_EQ(
      helper.rfind("function FindWindowEx2(hParent: HWND; ChildClassName: string; ChildNr: Word): "
                   "HWND;\r\nvar\r\n",
                   0),
      0u);
  // The last 16 characters are the helper's closing end; of the loop and of the function, then one
  // blank line: 8 + 6 + 2.
  EXPECT_EQ(helper.substr(helper.size() - 16), "  end;\r\nend;\r\n\r\n");
}

TEST(FindWindowScript, NoHelperWithoutACountedLookup) {
  // A first level reads from wndMain, and ID 1 is written by its name ID_OK.
  const std::string text = FindWindowScript("Host", "", {{Kind::GetDlgItem, "Button", 1, 0}});
  EXPECT_EQ(text.find("FindWindowEx2"), std::string::npos);
  EXPECT_EQ(text.rfind("var\r\n", 0), 0u);
  EXPECT_NE(text.find("    wndChild := GetDlgItem(wndMain, ID_OK);\r\n"), std::string::npos);
}

// GetDlgItem is chosen only when asked for, the ID is nonzero and it differs from the window's
// handle; otherwise index 0 gives FindWindowEx and a higher index FindWindowEx2.
TEST(ChooseLookup, GetDlgItemOnlyWhenAskedAndTheIdIsUsable) {
  struct Case {
    uint32_t id;
    uint32_t handle;
    bool useGetDlgItem;
    int index;
    Kind expected;
  };
  const Case cases[] = {
      {1, 500, true, 0, Kind::GetDlgItem},       {1234, 500, true, 3, Kind::GetDlgItem},
      {1234, 500, false, 0, Kind::FindWindowEx}, {1234, 500, false, 2, Kind::FindWindowEx2},
      {0, 500, true, 0, Kind::FindWindowEx},     // no ID
      {500, 500, true, 1, Kind::FindWindowEx2},  // the ID is the handle itself
  };
  for (const Case& c : cases) {
    LookupLevel level = ChooseLookup("Button", c.index, c.id, c.handle, c.useGetDlgItem);
    EXPECT_EQ(level.kind, c.expected) << "id " << c.id << " index " << c.index;
  }
}

// IDs 1 to 7 get their names; anything else is written in decimal as a signed 32-bit value, so
// 0xFFFFFFFF becomes -1.
TEST(DlgItemIdName, StandardIdsByNameOthersInDecimalTopBitSigned) {
  const std::pair<uint32_t, const char*> cases[] = {
      {1, "ID_OK"},     {2, "ID_CANCEL"}, {3, "ID_ABORT"},     {4, "ID_RETRY"},
      {5, "ID_IGNORE"}, {6, "ID_YES"},    {7, "ID_NO"},        {8, "8"},
      {1234, "1234"},   {65535, "65535"}, {0xFFFFFFFFu, "-1"}, {0x80000000u, "-2147483648"},
  };
  for (auto& [id, name] : cases) EXPECT_EQ(DlgItemIdName(id), name) << id;
}

// A window tree the stubbed window functions answer from, in creation order.
struct FakeWindow {
  int handle;
  int parent;
  std::string className;
  std::string text;
  int id;
};

// Parent 0 marks a top-level window; the stubs walk this vector in order, so order here is sibling
// order.
const std::vector<FakeWindow> kDesk = {
    {10, 0, "TMain", "Main", 0},     {20, 10, "Frame", "", 0},     {30, 20, "#32770", "", 77},
    {41, 30, "Button", "OK", 1},     {42, 30, "Edit", "", 1234},   {43, 30, "Button", "Cancel", 2},
    {44, 30, "Button", "Apply", -1}, {50, 0, "TOther", "It's", 0},
};

pascal::test::ScriptRun RunAgainstDesk(const std::string& script) {
  pascal::test::RunOptions options;
  options.setup = [](pascal::Runtime& runtime) {
    // An empty class name or text leaves that side unchecked.
    auto matches = [](const FakeWindow& w, const std::string& cls, const std::string& text) {
      return (cls.empty() || w.className == cls) && (text.empty() || w.text == text);
    };
    runtime.registerFunction("FindWindow", [matches](pascal::CallContext& c) {
      for (const FakeWindow& w : kDesk)
        if (w.parent == 0 && matches(w, c.stringArg(0), c.stringArg(1)))
          return c.setResult(w.handle);
      c.setResult(0);
    });
    runtime.registerFunction("FindWindowEx", [matches](pascal::CallContext& c) {
      const auto parent = c.intArg(0), after = c.intArg(1);
      // The search starts after the child whose handle is after, or at the first child when after
      // is 0; passed is set only after w is tested, so the previous child itself is never
      // returned. Example: parent 30, after 41, class Button skips 41 and Edit 42 and returns 43.
      bool passed = after == 0;
      for (const FakeWindow& w : kDesk) {
        if (w.parent != parent) continue;
        if (passed && matches(w, c.stringArg(2), c.stringArg(3))) return c.setResult(w.handle);
        if (w.handle == after) passed = true;
      }
      c.setResult(0);
    });
    runtime.registerFunction("GetDlgItem", [](pascal::CallContext& c) {
      // An ID argument of -1 matches the Apply button, whose id is -1.
      for (const FakeWindow& w : kDesk)
        if (w.parent == c.intArg(0) && w.id == c.intArg(1)) return c.setResult(w.handle);
      c.setResult(0);
    });
  };
  return pascal::test::runScript(script, options);
}

TEST(FindWindowScript, GeneratedScriptsCompileAndFindTheirWindow) {
  struct Case {
    const char* what;
    std::string topClass, topText;
    std::vector<LookupLevel> levels;
    std::string expected;
  };
  // Expected handles: Buttons under dialog 30 are 41, 43 and 44, so the third is 44; Frame 20 then
  // ID 77 gives 30 and ID 1234 gives 42; 0xFFFFFFFF is written as -1 and matches 44.
  const Case cases[] = {
      {"top-level with apostrophe", "TOther", "It's", {}, "Window Handle: 50"},
      {"third Button by count",
       "TMain",
       "Main",
       {{Kind::FindWindowEx2, "Button", 0, 2},
        {Kind::FindWindowEx, "#32770", 0, 0},
        {Kind::FindWindowEx, "Frame", 0, 0}},
       "Window Handle: 44"},
      {"GetDlgItem with ID_OK and 1234 on the way",
       "TMain",
       "Main",
       {{Kind::GetDlgItem, "Edit", 1234, 0},
        {Kind::GetDlgItem, "#32770", 77, 0},
        {Kind::FindWindowEx, "Frame", 0, 0}},
       "Window Handle: 42"},
      {"negative ID",
       "TMain",
       "Main",
       {{Kind::GetDlgItem, "Button", 0xFFFFFFFFu, 0},
        {Kind::FindWindowEx, "#32770", 0, 0},
        {Kind::FindWindowEx, "Frame", 0, 0}},
       "Window Handle: 44"},
  };
  for (const Case& c : cases) {
    const std::string script = FindWindowScript(c.topClass, c.topText, c.levels);
    auto run = RunAgainstDesk(script);
    // The script is appended to the messages so a compile error can be read against the generated
    // text.
    ASSERT_TRUE(run.compiled) << c.what << "\n" << run.messageText() << script;
    EXPECT_EQ(run.result.status, pascal::RunStatus::Finished)
        << c.what << run.result.error.format();
    // ShowMessage adds one line, so the output is the message plus a newline.
    EXPECT_EQ(run.output(), c.expected + "\n") << c.what;
  }
}

}  // namespace
}  // namespace quilbo
