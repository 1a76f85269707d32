// The script editor frame in a window of this test: Run and Stop, the caret at
// a compile error, the insert-function menu, Save / Save As / Open / New with
// their questions, and the GetDlgItem check box asking before it regenerates.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>
#include <richedit.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "portable/language.h"
#include "script/script_editor_frame.h"
#include "win/language_switch.h"
#include "win/unicode.h"

namespace quilbo {
namespace {

using script::TframePScript;

// One question recorded by the dialog hook: its text and its MB_ flags.
struct Asked {
  std::wstring text;
  UINT type;
};

class ScriptEditorTest : public ::testing::Test {
 protected:
  // One host window and one frame serve every test in the suite. The frame's regenerate command
  // only counts how often it is called.
  static void SetUpTestSuite() {
    SetCurrentLanguage(Language::English);
    host_ = ::CreateWindowExW(0, WC_STATICW, L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640,
                              420, nullptr, nullptr, nullptr, nullptr);
    script::FrameCommands commands;
    commands.regenerate = [] { ++regenerated_; };
    frame_ = &TframePScript::framePScript(host_, commands);
  }
  static void TearDownTestSuite() { ::DestroyWindow(host_); }

  // Each test starts with Yes as the answer, empty records, an empty unmodified script with no
  // file name, and fresh dialog hooks bound to this fixture object.
  void SetUp() override {
    answer_ = IDYES;
    asked_.clear();
    chosen_.clear();
    regenerated_ = 0;
    script::FrameDialogs dialogs;
    // Stands in for the message box: it records the question and returns answer_, so a test
    // chooses Yes, No or Cancel.
    dialogs.messageBox = [this](const std::wstring& text, UINT type) {
      asked_.push_back({text, type});
      return answer_;
    };
    // Stands in for the file dialog: it records save (true) or open (false), and returns file_, or
    // nothing when file_ is empty, which acts as Cancel.
    dialogs.fileName = [this](bool save) -> std::optional<std::wstring> {
      chosen_.push_back(save);
      if (file_.empty()) return std::nullopt;
      return file_.wstring();
    };
    TframePScript::SetDialogsForTests(dialogs);
    frame_->ScriptMemo().SetText(L"");
    frame_->ScriptModified = false;
    frame_->ScriptFileName.clear();
  }

  // SendMessageW returns only after the frame has handled the command, so a run it starts has
  // already ended when Command returns.
  static void Command(UINT id) { ::SendMessageW(frame_->hwnd(), WM_COMMAND, id, 0); }
  static std::string Output() { return win::Narrow(frame_->OutputText()); }

  static std::filesystem::path TempFile(const wchar_t* name) {
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    return std::filesystem::path(temp) / name;
  }
  // Reads the file as raw bytes, so line endings are compared exactly.
  static std::string FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  // Static because the frame lives as long as the suite; regenerated_ is static so the
  // capture-less regenerate lambda can count.
  static inline HWND host_ = nullptr;
  static inline TframePScript* frame_ = nullptr;
  static inline int regenerated_ = 0;
  int answer_ = IDYES;
  std::vector<Asked> asked_;
  std::vector<bool> chosen_;
  std::filesystem::path file_;
};

TEST_F(ScriptEditorTest, RunWritesTheHostsLinesAndStopEndsAnEndlessScript) {
  frame_->ScriptMemo().SetText(L"begin\r\n  Writeln('from the editor');\r\nend.");
  Command(script::btnRunScript);
  EXPECT_EQ(Output(),
            "Script successfully compiled.\r\nfrom the editor\r\nScript Successfully executed.");

  frame_->ScriptMemo().SetText(L"begin\r\n  while True do\r\n    Writeln('again');\r\nend.");
  // The Stop button's click waits in the queue until the run lets the message loop work.
  ::PostMessageW(frame_->hwnd(), WM_COMMAND, script::btnStopScript, 0);
  Command(script::btnRunScript);
  EXPECT_FALSE(frame_->IsRunning());
  const std::string output = Output();
  EXPECT_NE(output.find("again"), std::string::npos);
  // 15 is the length of "Script stopped.", so the output must end with exactly that line.
  EXPECT_EQ(output.substr(output.size() - 15), "Script stopped.");
}

// Set by the failsafe timer, whose callback has no context pointer.
bool gFailsafeFired = false;
void CALLBACK StopFailsafe(HWND, UINT, UINT_PTR id, DWORD) {
  gFailsafeFired = true;
  ::KillTimer(nullptr, id);
  // Existing() is checked for null before Stop is called.
  if (TframePScript* frame = TframePScript::Existing()) frame->Stop();
}

TEST_F(ScriptEditorTest, CtrlF2InTheEditorStopsTheRunningScript) {
  ::SetForegroundWindow(host_);
  frame_->ScriptMemo().SetFocus();
  frame_->ScriptMemo().SetText(L"begin\r\n  while True do\r\n    Writeln('again');\r\nend.");
  // Ctrl down, F2 down, F2 up, Ctrl up: the first two entries press keys and the last two release
  // them.
  INPUT keys[4] = {};
  const WORD codes[4] = {VK_CONTROL, VK_F2, VK_F2, VK_CONTROL};
  for (int i = 0; i < 4; ++i) {
    keys[i].type = INPUT_KEYBOARD;
    keys[i].ki.wVk = codes[i];
    keys[i].ki.dwFlags = i < 2 ? 0 : KEYEVENTF_KEYUP;
  }
  // The keys are queued before the run starts, so the editor sees them only once the run pumps
  // messages.
  ASSERT_EQ(::SendInput(4, keys, sizeof(INPUT)), 4u);
  // Should the keys never arrive, the run still ends, and the test says why.
  gFailsafeFired = false;
  // If the keys never arrive, this timer stops the script after 10 s, and its flag makes the test
  // fail with a reason instead of hanging.
  const UINT_PTR failsafe = ::SetTimer(nullptr, 0, 10000, StopFailsafe);
  Command(script::btnRunScript);
  ::KillTimer(nullptr, failsafe);
  EXPECT_FALSE(gFailsafeFired) << "Ctrl+F2 did not stop the script";
  const std::string output = Output();
  EXPECT_EQ(output.substr(output.size() - 15), "Script stopped.");
}

TEST_F(ScriptEditorTest, HostObjectsAreBoundToTheirGlobals) {
  // Declares globals named like host objects. The expected output requires Memo1, Memo2, Self and
  // Application to be assigned, and Other to stay unassigned.
  frame_->ScriptMemo().SetText(
      L"var Memo1, Memo2: TObject; Self: TComponent; Application, Other: TObject;\r\n"
      L"begin\r\n"
      L"  if Assigned(Memo1) and Assigned(Memo2) and Assigned(Self) and Assigned(Application) "
      L"then\r\n"
      L"    Writeln('bound');\r\n"
      L"  if not Assigned(Other) then Writeln('other unbound');\r\n"
      L"end.");
  Command(script::btnRunScript);
  EXPECT_NE(Output().find("\r\nbound\r\nother unbound\r\n"), std::string::npos) << Output();
}

TEST_F(ScriptEditorTest, TheLanguageSwitchRelabelsTheToolBarAndTheOutputLines) {
  // The tool bar is the frame's first child of the tool bar class.
  HWND toolbar = ::FindWindowExW(frame_->hwnd(), nullptr, TOOLBARCLASSNAMEW, nullptr);
  auto caption = [toolbar](UINT id) {
    wchar_t text[64] = {};
    ::SendMessageW(toolbar, TB_GETBUTTONTEXTW, id, reinterpret_cast<LPARAM>(text));
    return std::wstring(text);
  };
  win::SwitchLanguage(Language::German);
  EXPECT_EQ(caption(script::btnRunScript), L"Ausf\u00fchren");
  EXPECT_EQ(caption(script::TbRefresh), L"Neu generieren");
  frame_->ScriptMemo().SetText(L"begin end.");
  Command(script::btnRunScript);
  EXPECT_EQ(frame_->OutputText(),
            L"Script erfolgreich kompiliert\r\nScript erfolgreich ausgef\u00fchrt");
  win::SwitchLanguage(Language::English);
  EXPECT_EQ(caption(script::btnRunScript), L"Execute");
  // The English Regenerate caption ends in a space, and it is compared including that space.
  EXPECT_EQ(caption(script::TbRefresh), L"Regenerate ");
}

bool gMenuFailsafeFired = false;
// Fires after 300 ms, while the function menu's modal loop is running, and acts as a click into
// the editor.
void CALLBACK ClickIntoEditor(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  TframePScript::Existing()->ScriptMemoClick();
}
// Fires after 5 s and ends any menu still open, so the test fails instead of hanging.
void CALLBACK CancelMenuFailsafe(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  gMenuFailsafeFired = true;
  ::EndMenu();
}

TEST_F(ScriptEditorTest, AClickIntoTheEditorClosesTheOpenFunctionMenu) {
  frame_->ScriptMemo().SetText(L"begin end.");
  gMenuFailsafeFired = false;
  ::SetTimer(nullptr, 0, 300, ClickIntoEditor);
  const UINT_PTR failsafe = ::SetTimer(nullptr, 0, 5000, CancelMenuFailsafe);
  Command(script::InsertFunctionButton);  // the menu's own loop runs until it closes
  ::KillTimer(nullptr, failsafe);
  EXPECT_FALSE(gMenuFailsafeFired) << "the menu stayed open";
  EXPECT_EQ(frame_->ScriptMemo().GetText(), L"begin end.") << "nothing was chosen";
}

TEST_F(ScriptEditorTest, ACompileErrorPutsTheCaretOnIt) {
  frame_->ScriptMemo().SetText(L"begin\r\n  Writeln('a');\r\n  NoSuchThing(1);\r\nend.");
  Command(script::btnRunScript);
  EXPECT_EQ(Output().rfind("Failed when compiling\r\n[Error] (3:3):", 0), 0u) << Output();
  const POINT caret = frame_->ScriptMemo().CaretLineColumn();
  EXPECT_EQ(caret.y, 3);
  // Line and column both count from 1, so the caret sits on the first character of NoSuchThing.
  EXPECT_EQ(caret.x, 3);
}

TEST_F(ScriptEditorTest, InsertFunctionReplacesTheSelectionAsOneUndoableEdit) {
  frame_->ScriptMemo().SetText(L"begin\r\n  XXXX\r\nend.");
  HWND edit = frame_->ScriptMemo().EditHandle();
  const std::wstring text = frame_->ScriptMemo().GetText();
  // the rich edit counts a line break as one character
  const auto start = static_cast<LONG>(text.find(L"XXXX") - 1);
  CHARRANGE range{start, start + 4};
  ::SendMessageW(edit, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
  // The fifth entry of the insert-function menu; the expected text shows it inserts the
  // PostMessage template.
  Command(script::kInsertFunctionFirst + 4);
  EXPECT_EQ(frame_->ScriptMemo().GetText(), L"begin\r\n  PostMessage(wndChild, , , );\r\nend.");
  EXPECT_TRUE(frame_->ScriptModified);
  ::SendMessageW(edit, EM_UNDO, 0, 0);
  EXPECT_EQ(frame_->ScriptMemo().GetText(), L"begin\r\n  XXXX\r\nend.");
}

TEST_F(ScriptEditorTest, SaveAsksForANameOnceThenWritesThereAndOpenReadsItBack) {
  // Removed first, so the bytes read later can only come from this test's saves.
  file_ = TempFile(L"quilbo_editor_test.pas");
  std::filesystem::remove(file_);
  frame_->ScriptMemo().SetText(L"begin\r\n  Writeln('saved');\r\nend.");
  frame_->ScriptModified = true;
  Command(script::btnSave);
  // The first save with no file name asks exactly once, with a save dialog (true).
  EXPECT_EQ(chosen_, std::vector<bool>{true});
  EXPECT_EQ(frame_->ScriptFileName, file_.wstring());
  EXPECT_FALSE(frame_->ScriptModified);
  // The saved file ends with a "\r\n" that the memo text did not have.
  EXPECT_EQ(FileBytes(file_), "begin\r\n  Writeln('saved');\r\nend.\r\n");

  frame_->ScriptMemo().SetText(L"begin\r\n  Writeln('second');\r\nend.");
  frame_->ScriptModified = true;
  Command(script::btnSave);
  EXPECT_EQ(chosen_.size(), 1u) << "the second save needs no dialog";
  EXPECT_EQ(FileBytes(file_), "begin\r\n  Writeln('second');\r\nend.\r\n");

  // New on an unsaved edit asks; Cancel keeps everything.
  ::SendMessageW(frame_->ScriptMemo().EditHandle(), EM_REPLACESEL, TRUE,
                 reinterpret_cast<LPARAM>(L"// edited\r\n"));
  answer_ = IDCANCEL;
  Command(script::NewScriptItem);
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0].text, L"File is not saved, save now?");
  EXPECT_EQ(asked_[0].type, static_cast<UINT>(MB_YESNOCANCEL | MB_ICONWARNING));
  // Cancel leaves the file name and the text as they were.
  EXPECT_EQ(frame_->ScriptFileName, file_.wstring());
  answer_ = IDNO;
  Command(script::NewScriptItem);
  // No discards the edit and loads the new-script template with no file name.
  EXPECT_EQ(frame_->ScriptMemo().GetText(), L"Program Test;\r\nBegin\r\nEnd.");
  EXPECT_TRUE(frame_->ScriptFileName.empty());

  // Open asks with an open dialog (false), gets file_ again and reads back the second save,
  // trailing line break included.
  Command(script::OpenScriptItem);
  EXPECT_EQ(chosen_.back(), false);
  EXPECT_EQ(frame_->ScriptMemo().GetText(), L"begin\r\n  Writeln('second');\r\nend.\r\n");
  EXPECT_EQ(frame_->ScriptFileName, file_.wstring());
  EXPECT_FALSE(frame_->ScriptModified);
  Command(script::btnRunScript);
  EXPECT_NE(Output().find("\r\nsecond\r\n"), std::string::npos) << Output();
  std::filesystem::remove(file_);
}

TEST_F(ScriptEditorTest, SaveAsCancelledWritesNothingAndAFailedSaveKeepsTheState) {
  // With file_ empty, the file dialog hook returns nothing, which acts as Cancel.
  file_.clear();
  frame_->ScriptModified = true;
  Command(script::SaveScriptAsItem);
  EXPECT_EQ(chosen_.size(), 1u);
  EXPECT_TRUE(frame_->ScriptFileName.empty());
  EXPECT_TRUE(frame_->ScriptModified);

  // With a file name in a folder expected to be absent, the save fails. The error question names
  // the path, and both the name and the modified flag stay as they were.
  frame_->ScriptFileName = L"Z:\\no\\such\\folder\\x.pas";
  Command(script::btnSave);
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_NE(asked_[0].text.find(L"no\\such\\folder"), std::wstring::npos);
  EXPECT_TRUE(frame_->ScriptModified);
  EXPECT_EQ(frame_->ScriptFileName, L"Z:\\no\\such\\folder\\x.pas");
}

TEST_F(ScriptEditorTest, TheGetDlgItemBoxAsksOnlyWhenTheScriptWasChanged) {
  // The GetDlgItem check box is a Button child of the tool bar.
  HWND box = ::FindWindowExW(::FindWindowExW(frame_->hwnd(), nullptr, TOOLBARCLASSNAMEW, nullptr),
                             nullptr, L"Button", nullptr);
  ASSERT_TRUE(box);
  const bool before = frame_->UseGetDlgItem();
  frame_->ScriptModified = true;
  answer_ = IDNO;
  ::SendMessageW(box, BM_CLICK, 0, 0);
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0].text,
            L"Code needs to be regenerated. Any Changes will be lost.\r\nContinue?");
  // No still toggles the state but leaves the code without regenerating it.
  EXPECT_EQ(regenerated_, 0) << "No keeps the code";
  EXPECT_NE(frame_->UseGetDlgItem(), before) << "the new state applies to the next generation";

  answer_ = IDYES;
  ::SendMessageW(box, BM_CLICK, 0, 0);
  EXPECT_EQ(asked_.size(), 2u);
  EXPECT_EQ(regenerated_, 1);
  EXPECT_FALSE(frame_->ScriptModified) << "Regenerate clears the flag";

  ::SendMessageW(box, BM_CLICK, 0, 0);
  EXPECT_EQ(asked_.size(), 2u) << "nothing changed: no question";
  EXPECT_EQ(regenerated_, 2);
}

}  // namespace
}  // namespace quilbo
