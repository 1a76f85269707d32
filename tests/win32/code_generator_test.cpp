// Ctrl+G in the main window, built in this process: the script for the chosen
// window appears in the viewer's script editor and finds that window at once;
// the GetDlgItem box asks (answered here) and regenerates.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "core/window_system.h"
#include "script/script_editor_frame.h"
#include "support/fixture_process.h"
#include "viewer/content_viewer.h"
#include "win/language_switch.h"
#include "win/unicode.h"

namespace quilbo {
namespace {

using script::TframePScript;

// Each test builds a main window in this process over the shared fixture's windows (W(name)) and
// replaces the script frame's message box with a recorder. The recorder keeps the asked text and
// type and returns `answer_`, so no dialog ever waits for a user.
class CodeGenerator : public test::SharedFixtureTest<CodeGenerator> {
 protected:
  void SetUp() override {
    // The expected captions, script lines and questions below are the English strings.
    win::SwitchLanguage(Language::English);
    TfrmQuilbo::RegisterClass();
    ASSERT_TRUE(window_.Create());
    script::FrameDialogs dialogs;
    dialogs.messageBox = [this](const std::wstring& text, UINT type) {
      asked_.push_back(win::Narrow(text));
      askedTypes_.push_back(type);
      return answer_;
    };
    TframePScript::SetDialogsForTests(dialogs);
  }
  void TearDown() override {
    // Hides any viewer the test left open, so the next test starts without one on screen.
    if (viewer::TfrmInfo2* viewer = viewer::ExistingViewer()) viewer->Close();
    win::SwitchLanguage(Language::German);
  }
  bool GeneratorEnabled() {
    const bool button = ::SendMessageW(window_.StandardToolbar(), TB_ISBUTTONENABLED,
                                       ids::CodeGeneratorCommand, 0) != 0;
    const bool menuEntry =
        (::GetMenuState(::GetMenu(window_.hwnd()), ids::CodeGeneratorCommand, MF_BYCOMMAND) &
         MF_GRAYED) == 0;
    EXPECT_EQ(button, menuEntry) << "the tool button and the Tools entry go together";
    return button;
  }
  static std::string Text(TframePScript& frame) {
    return win::Narrow(frame.ScriptMemo().GetText());
  }
  static std::string Found(HWND h) {
    // The handle value is printed as a signed 32-bit number, matching the handle line the script
    // writes.
    return "Window Handle: " + std::to_string(static_cast<int32_t>(HandleValue(h)));
  }

  TfrmQuilbo window_;
  std::vector<std::string> asked_;
  std::vector<UINT> askedTypes_;
  int answer_ = IDYES;
};

TEST_F(CodeGenerator, CtrlGWritesRunsAndRegeneratesTheScriptForTheChosenWindow) {
  HWND target = W("edit_only");
  // Before any window is chosen, both the tool button and the menu entry are disabled.
  EXPECT_FALSE(GeneratorEnabled()) << "nothing chosen yet";
  window_.SelectWindow(target);
  // Without this call, the enabled state would not follow the choice.
  window_.UpdateCommandStates();  // as the end of a pick does
  EXPECT_TRUE(GeneratorEnabled());

  ::SendMessageW(window_.hwnd(), WM_COMMAND, ids::CodeGeneratorCommand, 0);
  viewer::TfrmInfo2* viewer = viewer::ExistingViewer();
  TframePScript* frame = TframePScript::Existing();
  ASSERT_TRUE(viewer && frame);
  EXPECT_TRUE(viewer->IsVisible());
  EXPECT_TRUE(::IsWindowVisible(frame->hwnd()));
  wchar_t caption[128] = {};
  ::GetWindowTextW(viewer->Handle(), caption, 128);
  // The caption pairs the generator's title with the chosen window's class.
  EXPECT_EQ(std::wstring(caption), L"FindWindow Code - Edit");
  EXPECT_NE(Text(*frame).find("wndChild := FindWindowEx(wndMain, 0, 'Edit', nil);"),
            std::string::npos)
      << Text(*frame);
  // The script already ran once, and its output holds the handle line of the chosen window.
  EXPECT_NE(win::Narrow(frame->OutputText()).find(Found(target)), std::string::npos)
      << win::Narrow(frame->OutputText());
  EXPECT_TRUE(frame->ScriptModified) << "the generator's own edit counts";

  // The box asks because of that edit; Yes writes the GetDlgItem form.
  HWND box = ::FindWindowExW(::FindWindowExW(frame->hwnd(), nullptr, TOOLBARCLASSNAMEW, nullptr),
                             nullptr, L"Button", nullptr);
  ::SendMessageW(box, BM_CLICK, 0, 0);
  // Exactly one question, asked because the generated text counts as modified; `answer_` is IDYES
  // here.
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_NE(Text(*frame).find("wndChild := GetDlgItem(wndMain, 301);"), std::string::npos)
      << Text(*frame);
  EXPECT_NE(win::Narrow(frame->OutputText()).find(Found(target)), std::string::npos);
  EXPECT_FALSE(frame->ScriptModified);

  // After Regenerate it does not ask.
  ::SendMessageW(frame->hwnd(), WM_COMMAND, script::TbRefresh, 0);
  ::SendMessageW(box, BM_CLICK, 0, 0);
  EXPECT_EQ(asked_.size(), 1u);
  // Regenerating cleared the modified flag, so the second click only switches back to the
  // FindWindowEx form.
  EXPECT_NE(Text(*frame).find("FindWindowEx(wndMain, 0, 'Edit', nil);"), std::string::npos);

  // A dialog's third button, counted by the helper.
  window_.SelectWindow(W("dialog_apply"));
  ::SendMessageW(window_.hwnd(), WM_COMMAND, ids::CodeGeneratorCommand, 0);
  // rfind with position 0 tests for a prefix: the script starts with the helper's definition.
  EXPECT_EQ(Text(*frame).rfind("function FindWindowEx2(", 0), 0u) << Text(*frame);
  EXPECT_NE(win::Narrow(frame->OutputText()).find(Found(W("dialog_apply"))), std::string::npos)
      << win::Narrow(frame->OutputText());
}

// The user's unsaved edits are never replaced or dropped unasked: Ctrl+G,
// Regenerate and quitting ask to save them (Yes / No / Cancel); generated text
// nobody touched is replaced without a question.
TEST_F(CodeGenerator, UnsavedEditsAreNotReplacedOrDroppedUnasked) {
  window_.SelectWindow(W("edit_only"));
  window_.UpdateCommandStates();
  auto generate = [&] { ::SendMessageW(window_.hwnd(), WM_COMMAND, ids::CodeGeneratorCommand, 0); };
  generate();
  TframePScript* frame = TframePScript::Existing();
  ASSERT_TRUE(frame);
  generate();
  // Text the generator wrote and nobody touched is replaced by the second Ctrl+G with no question.
  EXPECT_TRUE(asked_.empty()) << "generated text is made again by Ctrl+G";

  const std::wstring mine = L"// my own line\r\n";
  // Puts the caret at the start and inserts the line there, as typing would, so the frame sees a
  // user edit.
  auto edit = [&] {
    ::SendMessageW(frame->ScriptMemo().EditHandle(), EM_SETSEL, 0, 0);
    ::SendMessageW(frame->ScriptMemo().EditHandle(), EM_REPLACESEL, TRUE,
                   reinterpret_cast<LPARAM>(mine.c_str()));
  };
  auto holdsMine = [&] { return Text(*frame).find("// my own line") != std::string::npos; };
  edit();
  ASSERT_TRUE(holdsMine());
  // Esc only hides the viewer: the text waits there.
  viewer::ExistingViewer()->Close();
  EXPECT_TRUE(holdsMine());

  // Cancel always keeps the edit. No on Ctrl+G or Regenerate discards it because new text is
  // generated, while No on quit leaves the text in the editor.
  struct Step {
    const char* what;
    int answer;
    bool kept;
  } steps[] = {{"Ctrl+G, Cancel", IDCANCEL, true}, {"Regenerate, Cancel", IDCANCEL, true},
               {"quit, Cancel", IDCANCEL, true},   {"Ctrl+G, No", IDNO, false},
               {"Regenerate, No", IDNO, false},    {"quit, No", IDNO, true}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    // A previous No may have replaced the edit, so after "Ctrl+G, No" the line is inserted again
    // before "Regenerate, No".
    if (!holdsMine()) edit();
    asked_.clear();
    askedTypes_.clear();
    answer_ = step.answer;
    const std::string what = step.what;
    if (what.starts_with("Ctrl+G")) {
      generate();
    } else if (what.starts_with("Regenerate")) {
      ::SendMessageW(frame->hwnd(), WM_COMMAND, script::TbRefresh, 0);
    } else if (step.answer == IDCANCEL) {
      ::SendMessageW(window_.hwnd(), WM_CLOSE, 0, 0);
      EXPECT_TRUE(::IsWindow(window_.hwnd())) << "Cancel keeps the program open";
    } else {
      EXPECT_TRUE(script::ConfirmScriptEditsBeforeQuit());
    }
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0], "File is not saved, save now?");
    // The type must be exactly Yes/No/Cancel with the warning icon.
    EXPECT_EQ(askedTypes_[0], static_cast<UINT>(MB_YESNOCANCEL | MB_ICONWARNING));
    EXPECT_EQ(holdsMine(), step.kept) << Text(*frame);
  }
  // Left as generated text, so the next test's Ctrl+G has nothing to ask.
  answer_ = IDNO;
  generate();
  EXPECT_FALSE(holdsMine());
  answer_ = IDYES;
}

// Timer callbacks set with no window carry no context, so the target and the result pass through
// globals.
HWND g_escapeTarget = nullptr;
bool g_menuFailsafeFired = false;
// 0x00010001 is a repeat count of 1 with scan code 1 (Esc) in bits 16 to 23; the key-up value also
// sets bits 30 and 31 (previously down, being released).
void CALLBACK PressEscapeInMenu(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  ::PostMessageW(g_escapeTarget, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
  ::PostMessageW(g_escapeTarget, WM_KEYUP, VK_ESCAPE, 0xC0010001);
}
// Ends a menu that Esc failed to close after 5 s, so the blocked send returns and the test fails
// instead of hanging.
void CALLBACK EndMenuFailsafe(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  g_menuFailsafeFired = true;
  ::EndMenu();
}

TEST_F(CodeGenerator, TheScriptToolBarFitsTheViewerAndEscClosesOnlyItsMenu) {
  window_.SelectWindow(W("edit_only"));
  ::SendMessageW(window_.hwnd(), WM_COMMAND, ids::CodeGeneratorCommand, 0);
  viewer::TfrmInfo2* viewer = viewer::ExistingViewer();
  TframePScript* frame = TframePScript::Existing();
  ASSERT_TRUE(viewer && frame && viewer->IsVisible());

  // At the viewer's own size every button and the GetDlgItem box are in view,
  // in the longer German captions too.
  HWND bar = ::FindWindowExW(frame->hwnd(), nullptr, TOOLBARCLASSNAMEW, nullptr);
  // German comes first because its captions are longer; the loop ends in English, the language the
  // rest of the test expects.
  for (Language language : {Language::German, Language::English}) {
    win::SwitchLanguage(language);
    RECT barArea{};
    ::GetClientRect(bar, &barArea);
    const auto count = static_cast<int>(::SendMessageW(bar, TB_BUTTONCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      RECT button{};
      ::SendMessageW(bar, TB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&button));
      EXPECT_LE(button.right, barArea.right) << "button " << i;
      EXPECT_LE(button.bottom, barArea.bottom) << "button " << i;
    }
    HWND box = ::FindWindowExW(bar, nullptr, L"Button", nullptr);
    RECT boxArea{};
    ::GetWindowRect(box, &boxArea);
    ::MapWindowPoints(nullptr, bar, reinterpret_cast<POINT*>(&boxArea), 2);
    EXPECT_LE(boxArea.right, barArea.right) << "the GetDlgItem box";
    EXPECT_LE(boxArea.bottom, barArea.bottom) << "the GetDlgItem box";
    RECT editorArea{};
    ::GetWindowRect(frame->ScriptMemo().Handle(), &editorArea);
    ::MapWindowPoints(nullptr, bar, reinterpret_cast<POINT*>(&editorArea), 2);
    // A bar that wrapped onto a second row would overlap the editor's top.
    EXPECT_GE(editorArea.top, barArea.bottom) << "the editor starts below the bar";
  }

  // Each command opens a drop-down menu, and the menu's modal loop dispatches the thread timers
  // set just before.
  for (UINT dropDown : {script::tbFile, script::tbScript, script::InsertFunctionButton}) {
    g_escapeTarget = frame->ScriptMemo().EditHandle();
    g_menuFailsafeFired = false;
    ::SetTimer(nullptr, 0, 300, PressEscapeInMenu);
    const UINT_PTR failsafe = ::SetTimer(nullptr, 0, 5000, EndMenuFailsafe);
    ::SendMessageW(frame->hwnd(), WM_COMMAND, dropDown, 0);  // returns when the menu closes
    ::KillTimer(nullptr, failsafe);
    EXPECT_FALSE(g_menuFailsafeFired) << "Esc closed the menu " << dropDown;
    // The viewer stays visible, which shows the Esc went no further than the menu.
    EXPECT_TRUE(viewer->IsVisible()) << "and nothing else " << dropDown;
  }
}

TEST_F(CodeGenerator, FixtureWindowsScriptsFindThemFromTheGui) {
  for (const char* name :
       {"main", "negative_id", "dialog_edit", "dialog_ok", "hung_edit", "edit_unicode"}) {
    // The windows include a negative id, dialog children, a hung program's edit and Unicode text;
    // each generated script must find its window and run to the end.
    window_.SelectWindow(W(name));
    ::SendMessageW(window_.hwnd(), WM_COMMAND, ids::CodeGeneratorCommand, 0);
    TframePScript* frame = TframePScript::Existing();
    ASSERT_TRUE(frame);
    const std::string output = win::Narrow(frame->OutputText());
    EXPECT_NE(output.find(Found(W(name))), std::string::npos) << name << "\n"
                                                              << Text(*frame) << output;
    EXPECT_NE(output.find("Script Successfully executed."), std::string::npos) << output;
  }
  // A top-level window without children leaves a tree of one node: nothing
  // to generate from, the editor stays empty.
  window_.SelectWindow(W("apostrophe"));
  ::SendMessageW(window_.hwnd(), WM_COMMAND, ids::CodeGeneratorCommand, 0);
  // A window with no children has nothing to generate from, so the editor text stays empty.
  EXPECT_EQ(Text(*TframePScript::Existing()), "");
}

}  // namespace
}  // namespace quilbo
