/*
 * Builds and runs the script editor page. One frame exists per process: it is created on the first
 * framePScript call and reused after that. It holds a tool bar with a GetDlgItem check box, the
 * editor, a read-only output pane and a draggable strip between them. Scripts run in a ScriptHost
 * whose console writes into the pane, jumps to errors and asks questions through InputBox.
 * ScriptModified is set by any change, including generated text, while unsavedEdits_ is set only
 * by the user's edits, and only unsavedEdits_ makes CheckDiscardChanges ask before text is
 * replaced.
 */
#include "script/script_editor_frame.h"

#include <commctrl.h>
#include <commdlg.h>
#include <windowsx.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <span>

#include "core/window_data.h"
#include "portable/file_replace.h"
#include "portable/texts/texts.h"
#include "script/input_box.h"
#include "win/button_menu.h"
#include "win/dpi.h"
#include "win/glyph_bitmaps.h"
#include "win/subclass.h"
#include "win/system_error.h"
#include "win/unicode.h"

namespace quilbo::script {

namespace {

constexpr wchar_t kClassName[] = L"TframePScript";
constexpr int kEditorId = 1;
constexpr int kOutputId = 2;
constexpr int kSplitterHeight = 10;
constexpr int kMinPaneHeight = 20;
constexpr int kCheckBoxWidth = 96;
// One ID for every subclass the frame installs; the destructor removes the host's subclass by it.
constexpr UINT_PTR kSubclassId = 0x5C41;

// Lives until the process ends and is never destroyed: at exit its windows are
// gone already, and the language switch's list may be too.
TframePScript* gFrame = nullptr;
// Empty by default, so the real message box and file dialogs are used.
FrameDialogs gDialogs;

// The script editor's text for the key, as UTF-16.
std::wstring T(const char* key) { return win::Widen(texts::kScriptEditor.Text(key)); }

// A text whose "%s" stands for a file's name.
std::wstring WithFileName(const char* key, const std::wstring& fileName) {
  // Only the first "%s" is replaced.
  std::wstring text = T(key);
  const size_t at = text.find(L"%s");
  if (at != std::wstring::npos) text.replace(at, 2, fileName);
  return text;
}

// A script is text a person writes; a larger file is no script.
constexpr size_t kLargestScriptBytes = 16u << 20;
// The same text in a given language, used for hints while the viewer has set one.
std::wstring T(const char* key, Language language) {
  return win::Widen(texts::kScriptEditor.Text(key, language));
}

struct ToolButton {
  UINT id;
  const char* captionKey;  // nullptr: no caption
  BYTE style;
  // I_IMAGENONE leaves the button without a picture.
  int image = I_IMAGENONE;  // index in kToolGlyphs
};

// The main window's pictures for the commands that have one.
constexpr Glyph kToolGlyphs[] = {Glyph::Close, Glyph::Refresh, Glyph::CopyToClipboard, Glyph::Save};

// Left to right; separators between the groups.
constexpr ToolButton kToolButtons[] = {
    {CloseViewerButton, nullptr, BTNS_BUTTON, 0},
    {0, nullptr, BTNS_SEP},
    {tbFile, "FileMenu", BTNS_WHOLEDROPDOWN},
    {tbScript, "ScriptMenu", BTNS_WHOLEDROPDOWN},
    {0, nullptr, BTNS_SEP},
    {btnRunScript, "btnRunScript", BTNS_BUTTON},
    {btnStopScript, "btnStopScript", BTNS_BUTTON},
    {0, nullptr, BTNS_SEP},
    {TbRefresh, "TbRefresh", BTNS_BUTTON, 1},
    {0, nullptr, BTNS_SEP},
    {InsertFunctionButton, "InsertFunction", BTNS_WHOLEDROPDOWN},
    {0, nullptr, BTNS_SEP},
    {tbCopyClipboard, "tbCopyClipboard", BTNS_BUTTON, 2},
    {0, nullptr, BTNS_SEP},
    {btnSave, "btnSave", BTNS_BUTTON, 3},
    {0, nullptr, BTNS_SEP},
};

// The insert-function menu: captions the same in both languages; the tag
// picks the text inserted.
struct FunctionEntry {
  const wchar_t* caption;
  int tag;
};
// The tag indexes kInsertedTexts, so menu order and text order differ: SendMessage, first in the
// menu, inserts entry 3.
constexpr FunctionEntry kFunctionEntries[] = {
    {L"SendMessage(Wnd: HWND; Msg: Integer; w: Integer; l: Integer): boolean", 3},
    {L"PostMessage(Wnd: HWND; Msg: Integer; w: Integer; l: Integer): boolean", 4},
    {L"SetForeGroundWindow(wnd: HWND): boolean", 0},
    {L"GetWinText(wnd: HWND): string;", 1},
    {L"SetWinText(wnd: HWND; s: string);", 2},
};
constexpr const wchar_t* kInsertedTexts[] = {
    L"SetForeGroundWindow(wndMain);", L"GetWinText(wndChild);",        L"SetWinText(wndChild, '');",
    L"SendMessage(wndChild, , , );",  L"PostMessage(wndChild, , , );",
};

// The frame's own menu, offered by the File and Script buttons.
struct MenuEntry {
  const char* captionKey;  // nullptr: a separator
  UINT id;
  const wchar_t* shortcut;
};
// A null caption key makes a separator. A shortcut text follows a tab, which menus align to the
// right.
constexpr MenuEntry kFileMenu[] = {
    {"NewCommand", NewScriptItem, nullptr},
    {"OpenCommand", OpenScriptItem, nullptr},
    {"SaveCommand", SaveScriptItem, L"Ctrl+S"},
    {"SaveAsCommand", SaveScriptAsItem, nullptr},
    {nullptr, 0, nullptr},
    {"ExitCommand", CloseEditorItem, nullptr},
};
constexpr MenuEntry kScriptMenu[] = {
    {"CompileRunCommand", btnRunScript, L"F9"},
    {"StopCommand", btnStopScript, L"Ctrl+F2"},
};

// The save and open dialogs' filter: "|" becomes the NUL the dialog expects.
std::wstring DialogFilter() {
  std::wstring filter = T("strScriptFilter");
  std::replace(filter.begin(), filter.end(), L'|', L'\0');
  // One appended NUL plus c_str's own terminator give the double NUL that ends the list:
  // "Scripts|*.txt" becomes "Scripts\0*.txt\0\0".
  return filter + L'\0';
}

bool IsValidUtf8(const std::string& bytes) {
  // MB_ERR_INVALID_CHARS makes the count 0 for any invalid sequence. An empty text is accepted
  // here because the call would also give 0 for it.
  return bytes.empty() || ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(),
                                                static_cast<int>(bytes.size()), nullptr, 0) > 0;
}

}  // namespace

// Only the first call creates the window, in host. Later calls ignore host and only swap the
// commands, so the frame keeps its text, file name and flags.
TframePScript& TframePScript::framePScript(HWND host, FrameCommands commands) {
  if (!gFrame) {
    gFrame = new TframePScript();
    gFrame->commands_ = std::move(commands);
    gFrame->Create(host);
  } else {
    gFrame->commands_ = std::move(commands);
  }
  return *gFrame;
}

TframePScript* TframePScript::Existing() { return gFrame; }

void TframePScript::SetDialogsForTests(FrameDialogs dialogs) { gDialogs = std::move(dialogs); }

// Without a frame there is nothing to lose, so quitting may go on.
bool ConfirmScriptEditsBeforeQuit() {
  TframePScript* frame = TframePScript::Existing();
  return !frame || frame->CheckDiscardChanges();
}

TframePScript::~TframePScript() {
  // The host is the frame's parent; its subclass is removed by the shared ID.
  if (hwnd()) win::RemoveSubclass<&TframePScript::HostProc>(::GetParent(hwnd()), kSubclassId);
}

bool TframePScript::Create(HWND host) {
  // The function-local static registers the class once per process.
  static const ATOM atom =
      RegisterWindowClass(kClassName, nullptr, nullptr, ::GetSysColorBrush(COLOR_WINDOW));
  (void)atom;
  RECT client{};
  ::GetClientRect(host, &client);
  if (!CreateWindowObject(0, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                          client.right, client.bottom, host, nullptr))
    return false;

  // The console is how a running script reaches the frame: output lines, clearing, the error
  // position and Readln questions.
  ScriptConsole console;
  console.clear = [this] { ClearOutput(); };
  console.addLine = [this](const std::wstring& line) { AddOutputLine(line); };
  console.showErrorAt = [this](int line, int column) {
    editor_.GoToLineColumn(line, column);
    editor_.SetFocus();
  };
  // Owned by the top-level window, with no caption and an empty starting text; nothing comes back
  // when the box is cancelled.
  console.readLine = [this](const std::wstring& question) -> std::optional<std::wstring> {
    return InputBox(::GetAncestor(hwnd(), GA_ROOT), L"", question, L"");
  };
  host_ = std::make_unique<ScriptHost>(std::move(console));

  CreateToolBar();
  const RECT none{0, 0, 0, 0};
  // Given no size here; Layout places it.
  editor_.Create(hwnd(), none, kEditorId);
  editor_.SetGutterVisible(true);
  editor_.SetFont(L"Courier New", 13);
  editor_.SetHighlighter(win::Highlighter::Pascal);
  // Every change the editor reports counts as the user's own edit.
  editor_.SetChangeCallback([this] {
    ScriptModified = true;
    unsavedEdits_ = true;
  });
  // Through KeyProc, F9, Ctrl+F2 and Ctrl+S work the same in the editor and the output pane.
  win::Subclass<&TframePScript::KeyProc>(editor_.EditHandle(), this, kSubclassId);

  output_ = ::CreateWindowExW(
      WS_EX_CLIENTEDGE, L"EDIT", L"",
      WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, 0, 0, 0, 0,
      hwnd(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(kOutputId)), nullptr, nullptr);
  // A negative height asks for a character height of 14 logical units.
  outputFont_.reset(::CreateFontW(-14, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                  OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                  DEFAULT_PITCH | FF_SWISS, L"Arial"));
  ::SendMessageW(output_, WM_SETFONT, reinterpret_cast<WPARAM>(outputFont_.get()), FALSE);
  win::Subclass<&TframePScript::KeyProc>(output_, this, kSubclassId);
  // The page it lives on is sized by the viewer; the frame follows.
  win::Subclass<&TframePScript::HostProc>(host, this, kSubclassId);
  host_->SetHostObjects(
      {&editor_, reinterpret_cast<void*>(output_), this, ::GetModuleHandleW(nullptr)});
  // Language comes first because the captions set the button widths that Layout then works with.
  ApplyLanguage();
  ApplySkin();
  Layout();
  return true;
}

void TframePScript::CreateToolBar() {
  toolbar_ =
      ::CreateWindowExW(0, TOOLBARCLASSNAMEW, nullptr,
                        WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_LIST | TBSTYLE_TOOLTIPS |
                            TBSTYLE_WRAPABLE | CCS_NODIVIDER | CCS_NORESIZE | CCS_NOPARENTALIGN,
                        0, 0, 0, 0, hwnd(), nullptr, ::GetModuleHandleW(nullptr), nullptr);
  ::SendMessageW(toolbar_, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  ::SendMessageW(toolbar_, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);
  // Its buttons are never disabled: the greyed list is not given to it.
  toolImages_ =
      win::MakeGlyphImageLists(kToolGlyphs, win::GlyphSizeForDpi(16, win::WindowDpi(hwnd()))).normal;
  ::SendMessageW(toolbar_, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(toolImages_.get()));
  for (const ToolButton& row : kToolButtons) {
    TBBUTTON button{};
    // A separator's iBitmap is its width in pixels.
    button.iBitmap = row.style == BTNS_SEP ? 6 : row.image;
    button.idCommand = static_cast<int>(row.id);
    button.fsState = TBSTATE_ENABLED;
    // Buttons size themselves to their text and show it beside the picture.
    button.fsStyle = row.style | (row.style == BTNS_SEP ? 0 : BTNS_AUTOSIZE | BTNS_SHOWTEXT);
    // The close button shows only its picture.
    std::wstring caption = row.captionKey ? T(row.captionKey) : std::wstring();
    // -1 leaves a button without text.
    button.iString = row.captionKey ? reinterpret_cast<INT_PTR>(caption.c_str()) : -1;
    ::SendMessageW(toolbar_, TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&button));
  }
  // The check box is a child of the tool bar, so its clicks go to the tool bar, and ToolBarProc
  // forwards them.
  checkBox_ = ::CreateWindowExW(
      0, L"BUTTON", L"GetDlgItem", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 0, 0, kCheckBoxWidth,
      20, toolbar_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(ChkGetDlgItem)), nullptr, nullptr);
  ::SendMessageW(checkBox_, WM_SETFONT, ::SendMessageW(toolbar_, WM_GETFONT, 0, 0), FALSE);
  win::Subclass<&TframePScript::ToolBarProc>(toolbar_, this, kSubclassId);
  if (HWND tips = reinterpret_cast<HWND>(::SendMessageW(toolbar_, TB_GETTOOLTIPS, 0, 0))) {
    TOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    // Registered by handle with TTF_SUBCLASS: the tooltip watches the check box's mouse messages
    // itself and asks the frame for the text through TTN_GETDISPINFOW.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = hwnd();
    tool.uId = reinterpret_cast<UINT_PTR>(checkBox_);
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    ::SendMessageW(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
}

void TframePScript::ApplyLanguage() {
  if (!toolbar_) return;
  for (const ToolButton& row : kToolButtons) {
    if (!row.captionKey) continue;
    std::wstring caption = T(row.captionKey);
    TBBUTTONINFOW info{};
    info.cbSize = sizeof(info);
    info.dwMask = TBIF_TEXT;
    info.pszText = caption.data();
    ::SendMessageW(toolbar_, TB_SETBUTTONINFOW, row.id, reinterpret_cast<LPARAM>(&info));
  }
  ::SetWindowTextW(checkBox_, T("ChkGetDlgItem").c_str());
  // The captions are in the frame's own language again, and hints follow it until the viewer calls
  // LocalizeScriptHints.
  hintsFromViewer_ = false;
  Layout();
}

// The editor follows the skin by itself; the bar, the output pane and the
// strip between them are the frame's.
void TframePScript::ApplySkin() {
  if (!hwnd()) return;
  win::ApplySkinToControl(output_, win::CurrentSkin());
  ::RedrawWindow(hwnd(), nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

// The viewer's language for hints; OnNotify uses it until ApplyLanguage runs again.
void TframePScript::LocalizeScriptHints(Language language) {
  hintLanguage_ = language;
  hintsFromViewer_ = true;
}

// Stacks the tool bar, editor, strip and output pane from top to bottom, each across the full
// width.
void TframePScript::Layout() {
  if (!hwnd() || !toolbar_) return;
  RECT client{};
  ::GetClientRect(hwnd(), &client);
  // The buttons wrap at the frame's width (the viewer's default one is too
  // narrow for one row in German); the bar grows by the rows it needs.
  RECT bar{};
  ::GetWindowRect(toolbar_, &bar);
  ::MoveWindow(toolbar_, 0, 0, client.right, std::max<int>(25, bar.bottom - bar.top), FALSE);
  ::SendMessageW(toolbar_, TB_AUTOSIZE, 0, 0);
  const DWORD buttonSize = static_cast<DWORD>(::SendMessageW(toolbar_, TB_GETBUTTONSIZE, 0, 0));
  // The button height plus 2, but at least 25 pixels.
  const int rowHeight = std::max<int>(25, HIWORD(buttonSize) + 2);
  // The check box sits after the last button, or below it when no room is left.
  RECT last{};
  // The last item's rectangle decides where the check box goes.
  const auto count = static_cast<int>(::SendMessageW(toolbar_, TB_BUTTONCOUNT, 0, 0));
  ::SendMessageW(toolbar_, TB_GETITEMRECT, count - 1, reinterpret_cast<LPARAM>(&last));
  int boxX = last.right + 4;
  int boxY = last.top + (rowHeight - 20) / 2;
  // Wraps when the box does not fit: with client.right 400 and last.right 350, 354 + 96 = 450 >
  // 400, so the box moves to x 4 on the next row.
  if (boxX + kCheckBoxWidth > client.right) {
    boxX = 4;
    boxY = last.top + rowHeight;
  }
  // Tall enough for a wrapped check box: last.top 0 and rowHeight 25 put the box at y 25, giving
  // max(25 + 20 + 2, 25) = 47.
  const int barHeight = std::max<int>(boxY + 20 + (rowHeight - 20) / 2, last.top + rowHeight);
  ::MoveWindow(toolbar_, 0, 0, client.right, barHeight, TRUE);
  ::MoveWindow(checkBox_, boxX, boxY, kCheckBoxWidth, 20, TRUE);

  const int available = client.bottom - barHeight - kSplitterHeight;
  // Keeps both panes at least 20 high where there is room. client.bottom 400 and a bar of 47 leave
  // 343, so a dragged height of 500 becomes 323 and the editor gets 20.
  outputHeight_ = std::clamp(outputHeight_, kMinPaneHeight,
                             std::max(kMinPaneHeight, available - kMinPaneHeight));
  // When the frame is too short even for that, the editor shrinks to 0 and the pane keeps 20.
  const int editorHeight = std::max(0, available - outputHeight_);
  ::MoveWindow(editor_.Handle(), 0, barHeight, client.right, editorHeight, TRUE);
  ::MoveWindow(output_, 0, barHeight + editorHeight + kSplitterHeight, client.right, outputHeight_,
               TRUE);
}

// A buffer with room for the terminator, then cut to the count actually copied.
std::wstring TframePScript::OutputText() const {
  std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(output_)) + 1, L'\0');
  text.resize(
      static_cast<size_t>(::GetWindowTextW(output_, text.data(), static_cast<int>(text.size()))));
  return text;
}

void TframePScript::ClearOutput() { ::SetWindowTextW(output_, L""); }

void TframePScript::AddOutputLine(const std::wstring& line) {
  const int end = ::GetWindowTextLengthW(output_);
  ::SendMessageW(output_, EM_SETSEL, end, end);
  // The line break goes before each line except the first, so the pane neither starts nor ends
  // with an empty line.
  const std::wstring text = end > 0 ? L"\r\n" + line : line;
  ::SendMessageW(output_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
}

void TframePScript::SetGeneratedText(const std::wstring& text) {
  editor_.SetHighlighter(win::Highlighter::Pascal);
  editor_.SetText(text);
  // Generated text counts as modified, so ChkGetDlgItemClick asks first. It does not count as the
  // user's edit, so CheckDiscardChanges lets Ctrl+G replace it without asking.
  ScriptModified = true;
  unsavedEdits_ = false;
  const int lines = static_cast<int>(std::count(text.begin(), text.end(), L'\n'));
  editor_.GoToLineColumn(lines + 1, 1);
}

// The generator reads this when it builds the script.
bool TframePScript::UseGetDlgItem() const {
  return ::SendMessageW(checkBox_, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// userStarted tells the host who started the run; the generator passes false.
void TframePScript::btnCompileClick(bool userStarted) {
  host_->btnCompileClick(editor_.GetText(), ScriptFileName, userStarted);
}

int TframePScript::Ask(const std::wstring& text, UINT type) {
  // When a test's message box is set, it answers instead of the real one.
  if (gDialogs.messageBox) return gDialogs.messageBox(text, type);
  return ::MessageBoxW(::GetAncestor(hwnd(), GA_ROOT), text.c_str(), L"Quilbo", type);
}

std::optional<std::wstring> TframePScript::ChooseFile(bool save) {
  if (gDialogs.fileName) return gDialogs.fileName(save);
  wchar_t name[MAX_PATH * 4] = {};  // emptied before each use
  const std::wstring filter = DialogFilter();
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = ::GetAncestor(hwnd(), GA_ROOT);
  dialog.lpstrFilter = filter.c_str();
  dialog.lpstrFile = name;
  dialog.nMaxFile = MAX_PATH * 4;
  dialog.lpstrDefExt = L"txt";
  // Opening needs an existing file; saving needs only an existing folder.
  dialog.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | (save ? 0 : OFN_FILEMUSTEXIST);
  const BOOL chosen = save ? ::GetSaveFileNameW(&dialog) : ::GetOpenFileNameW(&dialog);
  if (!chosen) return std::nullopt;
  return std::wstring(name);
}

bool TframePScript::SaveTo(const std::wstring& fileName) {
  std::wstring text = editor_.GetText();
  // A non-empty script is written ending with a line break.
  if (!text.empty() && !text.ends_with(L"\r\n")) text += L"\r\n";
  // Written beside the file first: a full disk or a refusing folder keeps the
  // saved script as it was.
  const FileWriteResult saved = WriteFileReplacing(win::Narrow(fileName), win::Narrow(text));
  // On failure both flags stay set, so the Yes path of CheckDiscardChanges sees ScriptModified and
  // keeps the text.
  if (!saved.Ok) {
    Ask(WithFileName("SaveFailed", fileName) + L"\r\n" + win::Widen(saved.Error),
        MB_OK | MB_ICONERROR);
    return false;
  }
  ScriptModified = false;
  unsavedEdits_ = false;
  editor_.SetModified(false);
  return true;
}

void TframePScript::btnSaveClick() {
  // A script that was never saved has no file name, so the save-as dialog asks for one.
  if (ScriptFileName.empty()) {
    BtnSaveAsClick();
    return;
  }
  SaveTo(ScriptFileName);
}

void TframePScript::BtnSaveAsClick() {
  const std::optional<std::wstring> chosen = ChooseFile(true);
  if (!chosen) return;
  // The name is taken before saving, so it stays even when the write fails.
  ScriptFileName = *chosen;
  SaveTo(ScriptFileName);
}

void TframePScript::tbCopyClipboardClick() {
  // The whole script is copied, not just the selection.
  editor_.SelectAll();
  editor_.CopySelection();
}

void TframePScript::TbRefreshClick() {
  if (!CheckDiscardChanges()) return;
  RegenerateAgreed();
}

void TframePScript::RegenerateAgreed() {
  // The user has agreed to lose the text: the generator does not ask again.
  discardAgreed_ = true;
  if (commands_.regenerate) commands_.regenerate();
  discardAgreed_ = false;
  // Text written by the regeneration does not count as modified afterwards.
  ScriptModified = false;
}

void TframePScript::ChkGetDlgItemClick() {
  // Asks only when the text is modified; any answer but Yes stops here without regenerating.
  if (ScriptModified &&
      Ask(T("IDS_99") + L"\r\n" + T("IDS_100"), MB_YESNO | MB_ICONINFORMATION) != IDYES)
    return;
  RegenerateAgreed();
}

bool TframePScript::CheckDiscardChanges() {
  // Text the generator wrote and nobody changed is written again by Ctrl+G;
  // only the user's own edits are worth a question.
  if (!unsavedEdits_ || discardAgreed_) return true;
  // Yes saves, No discards, and Cancel or closing the box keeps the text and stops the caller.
  switch (Ask(T("IDS_98"), MB_YESNOCANCEL | MB_ICONWARNING)) {
    case IDYES:
      btnSaveClick();
      // A failed save, or a cancelled save-as dialog, leaves ScriptModified set and so keeps the
      // text.
      return !ScriptModified;
    case IDNO:
      return true;
    default:
      return false;
  }
}

void TframePScript::NewClick() {
  if (!CheckDiscardChanges()) return;
  // A new script starts as an empty program with no file name, so its first save asks for one.
  editor_.SetText(L"Program Test;\r\nBegin\r\nEnd.");
  ScriptModified = false;
  unsavedEdits_ = false;
  ClearOutput();
  ScriptFileName.clear();
}

void TframePScript::OpenClick() {
  if (!CheckDiscardChanges()) return;
  const std::optional<std::wstring> chosen = ChooseFile(false);
  if (!chosen) return;
  std::ifstream in(chosen->c_str(), std::ios::binary);
  if (!in) {
    Ask(WithFileName("OpenFailed", *chosen), MB_OK | MB_ICONERROR);
    return;
  }
  // Read up to one byte past the limit, so a larger file is told apart
  // without being read whole.
  std::string text(kLargestScriptBytes + 1, '\0');
  // Reading stops at the end of the buffer or of the file; gcount gives how many bytes arrived.
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  // Only a file larger than 16 MiB (16,777,216 bytes) reaches the buffer's extra byte.
  if (text.size() > kLargestScriptBytes) {
    Ask(WithFileName("OpenTooLarge", *chosen), MB_OK | MB_ICONERROR);
    return;
  }
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  // Files of older programs are in the system code page.
  editor_.SetText(IsValidUtf8(text) ? win::Widen(text) : win::FromAnsi(text));
  ScriptModified = false;
  unsavedEdits_ = false;
  ClearOutput();
  ScriptFileName = *chosen;
}

void TframePScript::InsertFunction(int tag) {
  // Tags outside kInsertedTexts are ignored.
  if (tag < 0 || tag >= static_cast<int>(std::size(kInsertedTexts))) return;
  ::SendMessageW(editor_.EditHandle(), EM_REPLACESEL, TRUE,
                 reinterpret_cast<LPARAM>(kInsertedTexts[tag]));
  // Inserted text counts as the user's own edit.
  ScriptModified = true;
  unsavedEdits_ = true;
  editor_.SetFocus();
}

// Closes a drop-down menu that is still open when the editor or the pane is clicked or the viewer
// closes.
void TframePScript::ScriptMemoClick() {
  if (menuOpen_) ::EndMenu();
}

void TframePScript::ShowDropDownMenu(UINT button) {
  win::UniqueMenu menu(::CreatePopupMenu());
  // Command IDs are kInsertFunctionFirst plus the tag, which OnCommand maps back.
  if (button == InsertFunctionButton) {
    for (const FunctionEntry& entry : kFunctionEntries)
      ::AppendMenuW(menu.get(), MF_STRING, kInsertFunctionFirst + entry.tag, entry.caption);
  } else {
    const std::span<const MenuEntry> entries = button == tbFile
                                                   ? std::span<const MenuEntry>(kFileMenu)
                                                   : std::span<const MenuEntry>(kScriptMenu);
    for (const MenuEntry& entry : entries) {
      if (!entry.captionKey) {
        ::AppendMenuW(menu.get(), MF_SEPARATOR, 0, nullptr);
        continue;
      }
      std::wstring caption = T(entry.captionKey);
      if (entry.shortcut) caption += std::wstring(L"\t") + entry.shortcut;
      // Stop is greyed while no script is running.
      const UINT state = entry.id == btnStopScript && !IsRunning() ? MF_GRAYED : 0;
      ::AppendMenuW(menu.get(), MF_STRING | state, entry.id, caption.c_str());
    }
  }
  // Set only while the menu is being tracked, so ScriptMemoClick ends only a menu that is actually
  // open.
  menuOpen_ = true;
  // TPM_RETURNCMD returns the chosen ID instead of posting it, so the choice is dispatched here; 0
  // means the menu was dismissed.
  const UINT chosen = static_cast<UINT>(win::TrackMenuUnderButton(
      menu.get(), toolbar_, static_cast<int>(button), hwnd(), TPM_RETURNCMD));
  menuOpen_ = false;
  if (chosen) OnCommand(chosen);
}

void TframePScript::OnCommand(UINT id) {
  // Insert-function IDs are checked first, since they fall outside the switch's cases.
  if (id >= kInsertFunctionFirst && id < kInsertFunctionFirst + std::size(kInsertedTexts)) {
    InsertFunction(static_cast<int>(id - kInsertFunctionFirst));
    return;
  }
  switch (id) {
    case CloseViewerButton:
    case CloseEditorItem:
      // Closing the editor closes the viewer and brings the main window to the front.
      if (commands_.closeViewer) commands_.closeViewer();
      if (commands_.mainWindow) ForceForegroundWindow(commands_.mainWindow);
      break;
    case btnRunScript:
      btnCompileClick(true);
      break;
    case btnStopScript:
      Stop();
      break;
    case TbRefresh:
      TbRefreshClick();
      break;
    case InsertFunctionButton:
    case tbFile:
    case tbScript:
      ShowDropDownMenu(id);
      break;
    case tbCopyClipboard:
      tbCopyClipboardClick();
      break;
    case btnSave:
    case SaveScriptItem:
      btnSaveClick();
      break;
    case SaveScriptAsItem:
      BtnSaveAsClick();
      break;
    case NewScriptItem:
      NewClick();
      break;
    case OpenScriptItem:
      OpenClick();
      break;
    case ChkGetDlgItem:
      ChkGetDlgItemClick();
      break;
    default:
      break;
  }
}

LRESULT TframePScript::OnNotify(NMHDR* header) {
  // The tool bar is drawn in the current skin's colours.
  if (header->hwndFrom == toolbar_ && header->code == NM_CUSTOMDRAW)
    return win::SkinToolBarCustomDraw(header);
  // The three whole-drop-down buttons open their menus from here.
  if (header->code == TBN_DROPDOWN) {
    ShowDropDownMenu(static_cast<UINT>(reinterpret_cast<NMTOOLBARW*>(header)->iItem));
    return TBDDRET_DEFAULT;
  }
  if (header->code == TTN_GETDISPINFOW) {
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(header);
    // The check box's tool is registered by handle, so idFrom holds its handle rather than a
    // command ID.
    const bool byHandle = (info->uFlags & TTF_IDISHWND) != 0;
    const UINT id = byHandle ? ChkGetDlgItem : static_cast<UINT>(header->idFrom);
    // The viewer sets three hints of its own whenever it shows the frame.
    const char* key = nullptr;
    switch (id) {
      case CloseViewerButton:
        key = "CloseButton.Hint";
        break;
      case btnRunScript:
        key = "btnRunScript.Hint";
        break;
      case btnStopScript:
        key = "btnStopScript.Hint";
        break;
      case InsertFunctionButton:
        key = "InsertFunction.Hint";
        break;
      case tbCopyClipboard:
        key = hintsFromViewer_ ? "tbCopyClipboard.ViewerHint" : "tbCopyClipboard.Hint";
        break;
      case btnSave:
        key = hintsFromViewer_ ? "btnSave.ViewerHint" : "btnSave.Hint";
        break;
      case ChkGetDlgItem:
        key = "ChkGetDlgItem.Hint";
        break;
      default:
        break;
    }
    if (key) {
      // hint_ keeps the text alive after return, because the tooltip reads it later. Buttons
      // without a key get no text from here.
      hint_ = hintsFromViewer_ ? T(key, hintLanguage_) : T(key);
      info->lpszText = hint_.data();
      // A null hinst makes lpszText a string rather than a resource ID.
      info->hinst = nullptr;
    }
  }
  return 0;
}

bool TframePScript::OnEditorKey(WPARAM key) {
  const bool control = (::GetKeyState(VK_CONTROL) & 0x8000) != 0;
  // F9 runs the script only when Ctrl is not held.
  if (key == VK_F9 && !control) {
    btnCompileClick(true);
    return true;
  }
  if (key == VK_F2 && control) {
    Stop();
    return true;
  }
  if (control && key == 'S') {
    btnSaveClick();
    return true;
  }
  return false;
}

LRESULT TframePScript::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      Layout();
      return 0;
    case WM_ERASEBKGND:
      win::EraseWithSkin(hwnd(), reinterpret_cast<HDC>(wParam), win::CurrentSkin().colors.face);
      return TRUE;
    case WM_CTLCOLORSTATIC: {
      // The output pane is read-only, so it asks here rather than as an edit.
      const SkinColors& c = win::CurrentSkin().colors;
      return reinterpret_cast<LRESULT>(
          win::PrepareSkinnedDc(reinterpret_cast<HDC>(wParam), c.window, c.text));
    }
    case WM_COMMAND:
      // The check box also sends focus notifications; only clicks count.
      if (lParam && reinterpret_cast<HWND>(lParam) == checkBox_ && HIWORD(wParam) != BN_CLICKED)
        return 0;
      // Commands with no control handle come from menus and accelerators and are passed on.
      if (lParam && reinterpret_cast<HWND>(lParam) != toolbar_ &&
          reinterpret_cast<HWND>(lParam) != checkBox_)
        return 0;  // the editor's and the pane's notifications
      OnCommand(LOWORD(wParam));
      return 0;
    case WM_NOTIFY:
      return OnNotify(reinterpret_cast<NMHDR*>(lParam));
    case WM_SETCURSOR:
      // Layout leaves the frame's own surface visible mainly as the strip between editor and pane,
      // so a pointer over it shows the resize cursor.
      if (reinterpret_cast<HWND>(wParam) == hwnd()) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_SIZENS));
        return TRUE;
      }
      break;
    case WM_LBUTTONDOWN:
      // A click on the frame's own surface starts dragging the strip.
      dragging_ = true;
      ::SetCapture(hwnd());
      return 0;
    case WM_MOUSEMOVE:
      if (dragging_) {
        RECT client{};
        ::GetClientRect(hwnd(), &client);
        // The pane's height follows the pointer, centred on the strip: with client.bottom 400 and
        // y 300 it becomes 400 - 300 - 5 = 95, and Layout then clamps it.
        outputHeight_ = client.bottom - GET_Y_LPARAM(lParam) - kSplitterHeight / 2;
        Layout();
      }
      return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
      if (dragging_) {
        dragging_ = false;
        // WM_CAPTURECHANGED means the capture is already gone, so only a button-up releases it.
        if (message == WM_LBUTTONUP) ::ReleaseCapture();
      }
      return 0;
    default:
      break;
  }
  return Default(message, wParam, lParam);
}

LRESULT TframePScript::HostProc(HWND host, UINT message, WPARAM wParam, LPARAM lParam) {
  // The frame fills the host's client area, whose width and height WM_SIZE carries in lParam.
  if (message == WM_SIZE) ::MoveWindow(hwnd(), 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
  return ::DefSubclassProc(host, message, wParam, lParam);
}

LRESULT TframePScript::KeyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // A handled key is not passed on, so the control never sees it.
  if (message == WM_KEYDOWN && OnEditorKey(wParam)) return 0;
  if (message == WM_LBUTTONDOWN) ScriptMemoClick();
  return ::DefSubclassProc(window, message, wParam, lParam);
}

// The tool bar hands its check box's clicks on to the frame and colours it.
LRESULT TframePScript::ToolBarProc(HWND toolbar, UINT message, WPARAM wParam, LPARAM lParam) {
  // The check box's commands reach the frame as if the frame were their parent.
  if (message == WM_COMMAND && reinterpret_cast<HWND>(lParam) == checkBox_)
    return ::SendMessageW(hwnd(), message, wParam, lParam);
  // The check box is painted in the skin's face colours.
  if (message == WM_CTLCOLORSTATIC || message == WM_CTLCOLORBTN) {
    const SkinColors& c = win::CurrentSkin().colors;
    return reinterpret_cast<LRESULT>(
        win::PrepareSkinnedDc(reinterpret_cast<HDC>(wParam), c.face, c.faceText));
  }
  return ::DefSubclassProc(toolbar, message, wParam, lParam);
}

}  // namespace quilbo::script
