/*
 * Handles the code generator command. Once the user agrees to drop unsaved edits, it clears the
 * script editor and fills it with the generated find-window script for the current window. It then
 * opens the viewer's script page and runs the script. The frame is fetched or created on each call
 * with fresh commands, and the wait cursor comes back on every return.
 */
#include "script/code_generator.h"

#include "core/window_data.h"
#include "script/find_window_code.h"
#include "script/script_editor_frame.h"
#include "viewer/content_viewer.h"

namespace quilbo::script {

namespace {

// The wait cursor while the script is written and run, back on every way out.
class Hourglass {
 public:
  Hourglass() : previous_(::SetCursor(::LoadCursorW(nullptr, IDC_WAIT))) {}
  ~Hourglass() { ::SetCursor(previous_); }
  Hourglass(const Hourglass&) = delete;
  Hourglass& operator=(const Hourglass&) = delete;

 private:
  HCURSOR previous_;
};

}  // namespace

void acCodeGeneratorExecute(const CodeGeneratorRequest& request) {
  // A window that has closed meanwhile leaves everything untouched.
  if (!::IsWindow(request.currentHandle)) return;
  Hourglass hourglass;
  viewer::TfrmInfo2& viewer = viewer::frmInfo2(request.mainWindow);
  FrameCommands commands;
  commands.closeViewer = [&viewer] { viewer.Close(); };
  commands.regenerate = request.regenerate;
  commands.mainWindow = request.mainWindow;
  TframePScript& frame = TframePScript::framePScript(viewer.ScriptPageHost(), commands);
  // Both hooks look the frame up when they are called instead of capturing it.
  viewer.SetScriptHintsLocalizer([](Language language) {
    if (TframePScript* existing = TframePScript::Existing())
      existing->LocalizeScriptHints(language);
  });
  viewer.SetCloseHook([] {
    if (TframePScript* existing = TframePScript::Existing()) existing->ScriptMemoClick();
  });
  // The text is replaced below: the user's unsaved edits are not lost unasked.
  if (!frame.CheckDiscardChanges()) return;
  frame.ScriptMemo().SetHighlighter(win::Highlighter::Pascal);
  frame.ScriptMemo().SetText(L"");
  // With fewer than two tree nodes the editor stays empty and nothing runs.
  if (request.treeNodeCount < 2) return;

  frame.ClearOutput();
  const std::optional<std::wstring> text =
      GenerateFindWindowCode(request.currentHandle, frame.UseGetDlgItem());
  if (!text) return;
  frame.SetGeneratedText(*text);

  // A viewer that is already visible keeps its caption and tool bar.
  if (!viewer.IsVisible()) {
    viewer.SetToolBarVisible(false);
    viewer.SetCaption(L"FindWindow Code - " + GetClassNameWide(request.currentHandle));
  }
  viewer.Open(viewer::ViewerPage::Script, false);
  frame.ScriptMemo().SetFocus();
  // false marks the run as not started by the user.
  frame.btnCompileClick(false);
  ::SetForegroundWindow(viewer.Handle());
}

}  // namespace quilbo::script
