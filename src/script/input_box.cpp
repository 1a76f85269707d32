/*
 * Builds a dialog template in memory, a header plus four items, and shows it modally through
 * DialogBoxIndirectParamW. A BoxState on the caller's stack carries the prompt and initial text
 * into the dialog procedure and brings the entered text back out. The answer is filled only when
 * OK closes the box.
 */
#include "script/input_box.h"

#include <string_view>
#include <vector>

#include "portable/texts/texts.h"
#include "win/unicode.h"

namespace quilbo::script {

namespace {

// Control IDs of the prompt label and the edit line. OK and Cancel use IDOK and IDCANCEL, so the
// dialog manager's Enter and Escape reach them.
constexpr WORD kPromptId = 100;
constexpr WORD kTextId = 101;
// An item's class written as 0xFFFF followed by one of these atoms names a predefined control
// class instead of a string.
constexpr WORD kButtonAtom = 0x0080;
constexpr WORD kEditAtom = 0x0081;
constexpr WORD kStaticAtom = 0x0082;

// DLGTEMPLATE and DLGITEMTEMPLATE records in WORDs, items on DWORD boundaries.
class TemplateWriter {
 public:
  void Word(WORD value) { words_.push_back(value); }
  void DWord(DWORD value) {
    Word(LOWORD(value));
    Word(HIWORD(value));
  }
  void Text(std::wstring_view text) {
    for (wchar_t c : text) Word(static_cast<WORD>(c));
    Word(0);
  }
  // Pads to an even WORD count, so the next item starts at a 4-byte offset from the template's
  // start.
  void Align() {
    if (words_.size() % 2) Word(0);
  }
  // Coordinates and sizes are in dialog units.
  void Item(DWORD style, short x, short y, short cx, short cy, WORD id, WORD atom,
            std::wstring_view text) {
    Align();
    // Every item is a visible child, with an extended style of 0.
    DWord(WS_CHILD | WS_VISIBLE | style);
    DWord(0);
    for (short v : {x, y, cx, cy}) Word(static_cast<WORD>(v));
    Word(id);
    Word(0xFFFF);
    Word(atom);
    Text(text);
    // No creation data.
    Word(0);
  }
  // Valid only while the writer lives and gets no more words.
  const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

 private:
  std::vector<WORD> words_;
};

// Points to the caller's strings, which outlive the modal call.
struct BoxState {
  const std::wstring* prompt;
  const std::wstring* initial;
  std::wstring answer;
};

INT_PTR CALLBACK BoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // lParam is the state address passed to DialogBoxIndirectParamW; it is kept in DWLP_USER for
    // later messages.
    case WM_INITDIALOG: {
      auto* state = reinterpret_cast<BoxState*>(lParam);
      ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      ::SetDlgItemTextW(dialog, kPromptId, state->prompt->c_str());
      ::SetDlgItemTextW(dialog, kTextId, state->initial->c_str());
      // TRUE lets the dialog manager give focus to the first tab stop.
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        auto* state = reinterpret_cast<BoxState*>(::GetWindowLongPtrW(dialog, DWLP_USER));
        HWND edit = ::GetDlgItem(dialog, kTextId);
        // Room for the text and its terminator; the resize then drops the terminator and anything
        // not copied.
        std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(edit)) + 1, L'\0');
        text.resize(static_cast<size_t>(
            ::GetWindowTextW(edit, text.data(), static_cast<int>(text.size()))));
        state->answer = text;
        ::EndDialog(dialog, IDOK);
        return TRUE;
      }
      // Escape and the close box also arrive as IDCANCEL.
      if (LOWORD(wParam) == IDCANCEL) {
        ::EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

std::optional<std::wstring> InputBox(HWND owner, const std::wstring& caption,
                                     const std::wstring& prompt, const std::wstring& initial) {
  TemplateWriter out;
  out.DWord(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT);
  out.DWord(0);
  // Must match the number of Item calls below.
  out.Word(4);  // items
  for (short v : {0, 0, 220, 70}) out.Word(static_cast<WORD>(v));
  out.Word(0);  // no menu
  out.Word(0);  // standard dialog class
  out.Text(caption);
  // Point size and face, present because DS_SETFONT is set.
  out.Word(8);
  out.Text(L"MS Shell Dlg");
  out.Item(SS_LEFT, 7, 7, 206, 18, kPromptId, kStaticAtom, L"");
  out.Item(ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 7, 27, 206, 14, kTextId, kEditAtom, L"");
  out.Item(BS_DEFPUSHBUTTON | WS_TABSTOP, 109, 49, 50, 14, IDOK, kButtonAtom,
           win::Widen(texts::kScriptEditor.Text("InputBox.OK")));
  out.Item(BS_PUSHBUTTON | WS_TABSTOP, 163, 49, 50, 14, IDCANCEL, kButtonAtom,
           win::Widen(texts::kScriptEditor.Text("InputBox.Cancel")));
  BoxState state{&prompt, &initial, {}};
  const INT_PTR result = ::DialogBoxIndirectParamW(::GetModuleHandleW(nullptr), out.Get(), owner,
                                                   BoxProc, reinterpret_cast<LPARAM>(&state));
  // Cancel, and -1 when the dialog could not be created, both give nothing.
  if (result != IDOK) return std::nullopt;
  return state.answer;
}

}  // namespace quilbo::script
