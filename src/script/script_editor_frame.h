#pragma once
// The script editor frame: source editor, output pane and tool bar, shown
// inside the content viewer's script page. Created once, kept to the end.
#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "portable/language.h"
#include "script/script_host.h"
#include "win/handles.h"
#include "win/language_switch.h"
#include "win/skin_switch.h"
#include "win/source_editor.h"
#include "win/window_base.h"

namespace quilbo::script {

// Command IDs of the frame's tool bar, its File menu and the insert-function menu.
enum FrameCommand : UINT {
  CloseViewerButton = 100,  // close the viewer
  btnRunScript,
  btnStopScript,
  TbRefresh,
  InsertFunctionButton,  // opens the insert-function menu
  tbCopyClipboard,
  btnSave,
  ChkGetDlgItem,
  tbFile,    // opens the File menu
  tbScript,  // opens the Script menu
  NewScriptItem,
  OpenScriptItem,
  SaveScriptItem,
  SaveScriptAsItem,
  CloseEditorItem,
  kInsertFunctionFirst = 200,  // + the entry's tag
};

// What the frame asks of the program around it.
struct FrameCommands {
  std::function<void()> closeViewer;
  std::function<void()> regenerate;  // the main window's code-generator action
  HWND mainWindow = nullptr;
};

// Stand-ins for the frame's modal boxes, so tests can answer them.
struct FrameDialogs {
  // As MessageBoxW: returns IDYES, IDNO, IDCANCEL ...
  std::function<int(const std::wstring& text, UINT type)> messageBox;
  // The file chosen in the save (true) or open dialog; nothing when cancelled.
  std::function<std::optional<std::wstring>(bool save)> fileName;
};

class TframePScript : public win::Window, public win::LanguageAware, public win::SkinAware {
 public:
  // The one frame; created in `host` on the first call, later calls only
  // update the commands.
  static TframePScript& framePScript(HWND host, FrameCommands commands);
  static TframePScript* Existing();
  static void SetDialogsForTests(FrameDialogs dialogs);

  ~TframePScript() override;

  win::SourceEditor& ScriptMemo() { return editor_; }
  HWND MemoDebug() const { return output_; }
  std::wstring OutputText() const;
  void ClearOutput();

  // The code generator's text: replaces everything, marks the script
  // modified and puts the caret at its end.
  void SetGeneratedText(const std::wstring& text);
  bool UseGetDlgItem() const;

  // Runs the editor's script; `userStarted` for Run (it yields), false for
  // the code generator's run.
  void btnCompileClick(bool userStarted);
  void Stop() { host_->Stop(); }
  bool IsRunning() const { return host_->IsRunning(); }

  void btnSaveClick();
  void BtnSaveAsClick();
  void tbCopyClipboardClick();
  void TbRefreshClick();
  void ChkGetDlgItemClick();
  // Before the editor's text is replaced or dropped: with edits of the user
  // that are not saved, asks whether to save them (Yes saves, No drops them,
  // Cancel keeps everything); false when the text must stay.
  bool CheckDiscardChanges();
  void NewClick();
  void OpenClick();
  void InsertFunction(int tag);
  // A click into the editor, or the viewer closing: a menu of the frame that
  // is still open closes.
  void ScriptMemoClick();
  // Called by the viewer with its language whenever it is shown.
  void LocalizeScriptHints(Language language);

  // Editor state shared with the script host.
  std::wstring ScriptFileName;
  bool ScriptModified = false;

  void ApplyLanguage() override;
  void ApplySkin() override;

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  TframePScript() = default;
  bool Create(HWND host);
  void CreateToolBar();
  void Layout();
  void OnCommand(UINT id);
  LRESULT OnNotify(NMHDR* header);
  void ShowDropDownMenu(UINT button);
  bool SaveTo(const std::wstring& fileName);
  // Regenerates after the user agreed to lose the text.
  void RegenerateAgreed();
  int Ask(const std::wstring& text, UINT type);
  std::optional<std::wstring> ChooseFile(bool save);
  void AddOutputLine(const std::wstring& line);
  bool OnEditorKey(WPARAM key);
  LRESULT HostProc(HWND, UINT, WPARAM, LPARAM);
  LRESULT KeyProc(HWND, UINT, WPARAM, LPARAM);
  LRESULT ToolBarProc(HWND, UINT, WPARAM, LPARAM);

  FrameCommands commands_;
  std::unique_ptr<ScriptHost> host_;
  win::SourceEditor editor_;
  HWND toolbar_ = nullptr;
  win::UniqueImageList toolImages_;
  HWND checkBox_ = nullptr;
  HWND output_ = nullptr;
  win::UniqueFont outputFont_;
  int outputHeight_ = 78;
  bool dragging_ = false;
  bool menuOpen_ = false;
  Language hintLanguage_ = Language::German;
  bool hintsFromViewer_ = false;
  std::wstring hint_;           // outlives the tooltip's request
  bool unsavedEdits_ = false;   // changes of the user's since the last save, load or generation
  bool discardAgreed_ = false;  // while a regeneration the user agreed to runs
};

// Before the program ends: the editor's unsaved edits, if it has any, are
// saved or dropped as the user says; false when the user cancelled.
bool ConfirmScriptEditsBeforeQuit();

}  // namespace quilbo::script
