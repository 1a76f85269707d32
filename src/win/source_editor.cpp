/*
 * Provides a source-text editor: a container window with a rich-edit child, an optional
 * line-number gutter, and Pascal or HTML syntax colouring that follows the current skin. The
 * lexers work one line at a time and pass a small state value (an open comment, an open tag or an
 * open quoted value) from each line to the next. Impl keeps one start state and one "coloured"
 * flag per line, colours only the lines on screen, and lexes forward from the last line whose
 * state is known to be exact. Edits shift and invalidate those arrays. The colouring_ and
 * settingText_ flags keep the control's own formatting and loading from counting as user edits.
 */
#include "win/source_editor.h"

#include <commctrl.h>
#include <richedit.h>
#include <richole.h>
#include <tom.h>

#include <algorithm>
#include <cwctype>
#include <vector>

#include "win/com.h"
#include "win/handles.h"
#include "win/skin_switch.h"
#include "win/subclass.h"
#include "win/window_base.h"

namespace quilbo::win {

namespace {

// Registered once per process through the static atom in Create.
constexpr wchar_t kContainerClass[] = L"QuilboSourceEditor";
constexpr UINT_PTR kEditSubclassId = 0x5345;  // "SE"
// Default font height in pixels; DefaultFormat converts it to twips for the current screen DPI.
constexpr int kFontPixels = 11;
// Space on each side of the gutter numbers. GutterWidth adds it twice, and OnPaint uses it as the
// right margin of the numbers.
constexpr int kGutterPadding = 6;

// {8CC497C0-A1DF-11CE-8098-00AA0047BE5D}
constexpr GUID kTextDocumentId = {
    0x8CC497C0, 0xA1DF, 0x11CE, {0x80, 0x98, 0x00, 0xAA, 0x00, 0x47, 0xBE, 0x5D}};

// The rich-edit class of the newest library present: Msftedit first, riched20
// where it is missing. The library stays loaded for the run.
const wchar_t* RichEditClass() {
  // The static initialiser runs once. The library is never freed, so its window class stays
  // registered; with neither library present, Create fails.
  static const wchar_t* className = [] {
    if (::LoadLibraryW(L"Msftedit.dll")) return L"RICHEDIT50W";
    if (::LoadLibraryW(L"riched20.dll")) return L"RichEdit20W";
    return static_cast<const wchar_t*>(nullptr);
  }();
  return className;
}

// ---- Lexing -------------------------------------------------------------

enum class TokenKind { Plain, Keyword, Comment, String, Number, Symbol, Tag, Attribute, Entity };

// Start and Length count UTF-16 units from the start of the line; ColourLines adds the line's
// offset within the text.
struct Token {
  int Start;
  int Length;
  TokenKind Kind;
};

// The state a line starts in; zero is "nothing open".
using LineState = unsigned char;

// Only the two block-comment forms can continue onto the next line: a `//` comment or a string
// always ends where the line ends.
enum PascalState : LineState { kPascalNormal = 0, kPascalBrace = 1, kPascalParenStar = 2 };
// A tag, a comment or a quoted attribute value can each be left open at the end of a line, and the
// next line starts inside it.
enum HtmlState : LineState {
  kHtmlText = 0,
  kHtmlTag = 1,
  kHtmlComment = 2,
  kHtmlValueDouble = 3,
  kHtmlValueSingle = 4
};

bool IsPascalKeyword(std::wstring_view word) {
  static constexpr std::wstring_view kKeywords[] = {L"and",
                                                    L"array",
                                                    L"as",
                                                    L"asm",
                                                    L"begin",
                                                    L"case",
                                                    L"class",
                                                    L"const",
                                                    L"constructor",
                                                    L"destructor",
                                                    L"div",
                                                    L"do",
                                                    L"downto",
                                                    L"else",
                                                    L"end",
                                                    L"except",
                                                    L"exports",
                                                    L"file",
                                                    L"finalization",
                                                    L"finally",
                                                    L"for",
                                                    L"function",
                                                    L"goto",
                                                    L"if",
                                                    L"implementation",
                                                    L"in",
                                                    L"inherited",
                                                    L"initialization",
                                                    L"inline",
                                                    L"interface",
                                                    L"is",
                                                    L"label",
                                                    L"library",
                                                    L"mod",
                                                    L"nil",
                                                    L"not",
                                                    L"object",
                                                    L"of",
                                                    L"or",
                                                    L"out",
                                                    L"packed",
                                                    L"private",
                                                    L"procedure",
                                                    L"program",
                                                    L"property",
                                                    L"protected",
                                                    L"public",
                                                    L"published",
                                                    L"raise",
                                                    L"record",
                                                    L"repeat",
                                                    L"resourcestring",
                                                    L"set",
                                                    L"shl",
                                                    L"shr",
                                                    L"string",
                                                    L"then",
                                                    L"threadvar",
                                                    L"to",
                                                    L"try",
                                                    L"type",
                                                    L"unit",
                                                    L"until",
                                                    L"uses",
                                                    L"var",
                                                    L"while",
                                                    L"with",
                                                    L"xor"};
  // The longest keyword, "resourcestring", has 14 letters, so longer words are rejected at once
  // and the 16-unit buffer is always large enough.
  if (word.size() > 14) return false;
  wchar_t lower[16];
  // The comparison ignores case: the word is lowered before the lookup, and every table entry is
  // already lower case.
  for (size_t i = 0; i < word.size(); ++i) lower[i] = static_cast<wchar_t>(std::towlower(word[i]));
  std::wstring_view key(lower, word.size());
  return std::find(std::begin(kKeywords), std::end(kKeywords), key) != std::end(kKeywords);
}

// ASCII decided here: the C library's wide-character classes cost a call each.
bool IsIdentifierStart(wchar_t c) {
  if (c < 128) return c == L'_' || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
  return std::iswalpha(c);
}
bool IsIdentifierPart(wchar_t c) {
  if (c < 128) return IsIdentifierStart(c) || (c >= L'0' && c <= L'9');
  return std::iswalnum(c);
}

// Splits one line into tokens; `state` comes in as the line's start state and
// leaves as the next line's.
// With `statesOnly` the tokens are not wanted, only the state: keywords and
// symbols need no look-up then.
void LexPascalLine(std::wstring_view line, LineState& state, std::vector<Token>& tokens,
                   bool statesOnly) {
  const int n = static_cast<int>(line.size());
  int i = 0;
  while (i < n) {
    const int start = i;
    // A brace comment left open on an earlier line: everything up to and including the `}` is
    // comment. Without a `}` the rest of the line is comment, and the state stays open for the
    // next line.
    if (state == kPascalBrace) {
      while (i < n && line[i] != L'}') ++i;
      if (i < n) ++i, state = kPascalNormal;
      tokens.push_back({start, i - start, TokenKind::Comment});
      continue;
    }
    if (state == kPascalParenStar) {
      while (i < n && !(line[i] == L'*' && i + 1 < n && line[i + 1] == L')')) ++i;
      if (i < n) i += 2, state = kPascalNormal;
      tokens.push_back({start, i - start, TokenKind::Comment});
      continue;
    }
    const wchar_t c = line[i];
    // The state is set before the scan, so a comment that does not close on this line leaves the
    // line ending in kPascalBrace.
    if (c == L'{') {
      state = kPascalBrace;
      ++i;
      while (i < n && line[i] != L'}') ++i;
      if (i < n) ++i, state = kPascalNormal;
      tokens.push_back({start, i - start, TokenKind::Comment});
    } else if (c == L'(' && i + 1 < n && line[i + 1] == L'*') {
      state = kPascalParenStar;
      i += 2;
      while (i < n && !(line[i] == L'*' && i + 1 < n && line[i + 1] == L')')) ++i;
      if (i < n) i += 2, state = kPascalNormal;
      tokens.push_back({start, i - start, TokenKind::Comment});
    } else if (c == L'/' && i + 1 < n && line[i + 1] == L'/') {
      // A `//` comment colours the rest of the line and leaves the state unchanged.
      tokens.push_back({start, n - start, TokenKind::Comment});
      i = n;
    } else if (c == L'\'') {
      ++i;
      while (i < n) {
        // A doubled quote is an escaped quote. For example, 'it''s' forms a single 7-unit String
        // token. An unclosed string ends at the end of the line.
        if (line[i] == L'\'') {
          if (i + 1 < n && line[i + 1] == L'\'') {
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        ++i;
      }
      tokens.push_back({start, i - start, TokenKind::String});
    } else if (c == L'#' || c == L'$' || std::iswdigit(c)) {
      ++i;
      while (i < n && (std::iswxdigit(line[i]) || line[i] == L'.' || line[i] == L'$')) ++i;
      tokens.push_back({start, i - start, TokenKind::Number});
    } else if (IsIdentifierStart(c)) {
      while (i < n && IsIdentifierPart(line[i])) ++i;
      // Identifiers that are not keywords get no token and keep the plain format. In statesOnly
      // mode the lookup is skipped, since only the state matters.
      if (!statesOnly && IsPascalKeyword(line.substr(start, i - start)))
        tokens.push_back({start, i - start, TokenKind::Keyword});
    } else {
      // In statesOnly mode, comment, string and number tokens are still pushed; StateAt clears
      // them without using them.
      if (!statesOnly && !std::iswspace(c)) tokens.push_back({start, 1, TokenKind::Symbol});
      ++i;
    }
  }
}

// Unlike the Pascal lexer, this one always builds tokens, so StateAt pays for them even when it
// only needs the state.
void LexHtmlLine(std::wstring_view line, LineState& state, std::vector<Token>& tokens) {
  const int n = static_cast<int>(line.size());
  int i = 0;
  // Scans to the matching quote. Closing it goes back to the tag state; an unclosed value keeps
  // the value state, so the next line continues the string.
  auto closeQuote = [&](wchar_t quote) {
    const int start = i;
    while (i < n && line[i] != quote) ++i;
    if (i < n) ++i, state = kHtmlTag;
    tokens.push_back({start, i - start, TokenKind::String});
  };
  while (i < n) {
    const int start = i;
    switch (state) {
      case kHtmlComment: {
        // For example, `a --> b` while in a comment gives a 5-unit Comment token and returns to
        // text, so `b` is plain.
        size_t end = line.find(L"-->", i);
        i = end == std::wstring_view::npos ? n : static_cast<int>(end) + 3;
        if (end != std::wstring_view::npos) state = kHtmlText;
        tokens.push_back({start, i - start, TokenKind::Comment});
        break;
      }
      case kHtmlValueDouble:
        closeQuote(L'"');
        break;
      case kHtmlValueSingle:
        closeQuote(L'\'');
        break;
      case kHtmlTag: {
        const wchar_t c = line[i];
        if (c == L'>' || (c == L'/' && i + 1 < n && line[i + 1] == L'>')) {
          i += c == L'>' ? 1 : 2;
          state = kHtmlText;
          tokens.push_back({start, i - start, TokenKind::Tag});
        } else if (c == L'"') {
          ++i;
          state = kHtmlValueDouble;
          closeQuote(L'"');
          // closeQuote started its token after the opening quote; the token is widened back so
          // that it includes the quote.
          tokens.back().Start = start, tokens.back().Length = i - start;
        } else if (c == L'\'') {
          ++i;
          state = kHtmlValueSingle;
          closeQuote(L'\'');
          tokens.back().Start = start, tokens.back().Length = i - start;
        } else if (std::iswspace(c) || c == L'=') {
          ++i;
        } else {
          while (i < n && !std::iswspace(line[i]) && line[i] != L'=' && line[i] != L'>' &&
                 line[i] != L'"' && line[i] != L'\'' && line[i] != L'/')
            ++i;
          // A lone `/` not followed by `>` stops the run before it moves. Stepping past it keeps
          // the loop advancing and gives that character its own token.
          if (i == start) ++i;
          tokens.push_back({start, i - start, TokenKind::Attribute});
        }
        break;
      }
      default: {
        const wchar_t c = line[i];
        // `<!--` opens a comment, which can run over many lines until `-->`.
        if (c == L'<' && line.substr(i, 4) == L"<!--") {
          state = kHtmlComment;
          i += 4;
          tokens.push_back({start, 4, TokenKind::Comment});
        } else if (c == L'<') {
          ++i;
          // Closing tags, declarations and processing instructions keep their `/`, `!` or `?` in
          // the Tag token. Even a bare `<` enters the tag state.
          if (i < n && (line[i] == L'/' || line[i] == L'!' || line[i] == L'?')) ++i;
          while (i < n && (IsIdentifierPart(line[i]) || line[i] == L'-' || line[i] == L':')) ++i;
          state = kHtmlTag;
          tokens.push_back({start, i - start, TokenKind::Tag});
        } else if (c == L'&') {
          ++i;
          while (i < n && i - start < 12 && (IsIdentifierPart(line[i]) || line[i] == L'#')) ++i;
          if (i < n && line[i] == L';') {
            ++i;
            tokens.push_back({start, i - start, TokenKind::Entity});
          }
        } else {
          ++i;
        }
      }
    }
  }
}

// Plain tokens take the skin's text colour; the others one of two palettes,
// so they stay readable on a light and on a dark page.
constexpr COLORREF kSkinText = CLR_INVALID;

struct TokenStyle {
  COLORREF Colour;
  bool Bold;
  bool Italic;
  // A plain style needs no formatting call, because ColourLines has already reset the whole range
  // to the default format.
  bool Plain() const { return Colour == kSkinText && !Bold && !Italic; }
};

// Keywords and symbols keep the skin's text colour; keywords are shown bold. Tokens of the
// remaining kinds take their colour from the dark or light palette, chosen by `darkPage`.
TokenStyle StyleOf(TokenKind kind, bool darkPage) {
  switch (kind) {
    case TokenKind::Keyword:
      return {kSkinText, true, false};
    case TokenKind::Comment:
      return {darkPage ? RGB(0x8F, 0xAE, 0xE8) : RGB(0, 0, 128), false, true};
    case TokenKind::String:
    case TokenKind::Number:
      return {darkPage ? RGB(0x7E, 0xC8, 0xFF) : RGB(0, 0, 255), false, false};
    case TokenKind::Symbol:
      return {kSkinText, false, false};
    case TokenKind::Tag:
      return {darkPage ? RGB(0x9E, 0xC0, 0xFF) : RGB(0, 0, 128), true, false};
    case TokenKind::Attribute:
      return {darkPage ? RGB(0xF0, 0x9A, 0x8C) : RGB(128, 0, 0), false, false};
    case TokenKind::Entity:
      return {darkPage ? RGB(0xE0, 0xA0, 0xE8) : RGB(128, 0, 128), false, false};
    case TokenKind::Plain:
      break;
  }
  return {kSkinText, false, false};
}

}  // namespace

// ---- The editor -----------------------------------------------------------

class SourceEditor::Impl : public Window, public SkinAware {
 public:
  // RichEditClass() must load its library before the edit can be created; without one the editor
  // is not built.
  bool Create(HWND parent, const RECT& bounds, int controlId) {
    const wchar_t* editClass = RichEditClass();
    if (!editClass) return false;
    // Registered once per process. The result is not checked here, and if registration failed,
    // hwnd() stays null and Create returns false.
    static const ATOM atom =
        RegisterWindowClass(kContainerClass, nullptr, nullptr, ::GetSysColorBrush(COLOR_BTNFACE));
    (void)atom;
    CreateWindowObject(0, kContainerClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                       bounds.left, bounds.top, bounds.right - bounds.left,
                       bounds.bottom - bounds.top, parent,
                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlId)));
    if (!hwnd()) return false;
    // The edit is a child of the container; Layout gives it the width the gutter leaves free.
    edit_ = ::CreateWindowExW(WS_EX_CLIENTEDGE, editClass, L"",
                              WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE |
                                  ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_WANTRETURN | ES_NOHIDESEL,
                              0, 0, 10, 10, hwnd(), nullptr, ::GetModuleHandleW(nullptr), nullptr);
    if (!edit_) return false;
    ::SendMessageW(edit_, EM_EXLIMITTEXT, 0, 0x7FFFFFFE);
    ::SendMessageW(edit_, EM_SETTARGETDEVICE, 0, 1);  // no wrapping: lines stay lines
    ::SendMessageW(edit_, EM_SETEVENTMASK, 0, ENM_CHANGE | ENM_SELCHANGE | ENM_SCROLL);
    // The text document interface is used only to suspend undo while colouring. If the query
    // fails, document_ stays null, formatting can reach the undo stack, and Undo steps past it.
    ComPtr<IRichEditOle> ole;
    if (::SendMessageW(edit_, EM_GETOLEINTERFACE, 0, reinterpret_cast<LPARAM>(ole.put())) && ole)
      ole->QueryInterface(kTextDocumentId, document_.put_void());
    ApplyDefaultFormat();
    ::SendMessageW(edit_, EM_SETBKGNDCOLOR, 0,
                   static_cast<LPARAM>(ToColorRef(CurrentSkin().colors.window)));
    // From here on, the edit's messages go through EditMessage before the control's own procedure.
    Subclass<&Impl::EditMessage>(edit_, this, kEditSubclassId);
    Layout();
    return true;
  }

  HWND Edit() const { return edit_; }

  // The page and the plain text take the skin's colours; the syntax colours
  // are laid on again over them.
  void ApplySkin() override {
    if (!edit_) return;
    ::SendMessageW(edit_, EM_SETBKGNDCOLOR, 0,
                   static_cast<LPARAM>(ToColorRef(CurrentSkin().colors.window)));
    // SCF_ALL resets every character to plain, so every line is marked stale and the visible ones
    // are coloured again in the new palette.
    ApplyDefaultFormat();
    ForgetColours();
    Refresh();
    ::InvalidateRect(hwnd(), nullptr, TRUE);
  }

  // Cursor over the bytes still to be streamed, and how many are left.
  struct StreamSource {
    const char* Data;
    size_t Left;
  };
  // A plain function: on x86 the callback must be stdcall, which a lambda is not.
  static DWORD CALLBACK StreamIn(DWORD_PTR cookie, LPBYTE buffer, LONG wanted, LONG* given) {
    auto* s = reinterpret_cast<StreamSource*>(cookie);
    // The count is rounded down to an even number of bytes, so one UTF-16 unit is never split
    // between two calls. For example, wanted 4095 gives 4094.
    const size_t count = std::min<size_t>(s->Left, static_cast<size_t>(wanted) & ~size_t{1});
    std::copy(s->Data, s->Data + count, reinterpret_cast<char*>(buffer));
    s->Data += count;
    s->Left -= count;
    *given = static_cast<LONG>(count);
    // Zero means carry on; the stream ends once a call gives no bytes.
    return 0;
  }

  void SetText(const std::wstring& text) {
    // While this is set, EN_CHANGE handling and Refresh do nothing, so loading neither sets
    // modified_ nor colours half-loaded text.
    settingText_ = true;
    // Streamed as plain text: a text that happens to start like RTF stays text.
    StreamSource source{reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t)};
    EDITSTREAM stream{};
    stream.dwCookie = reinterpret_cast<DWORD_PTR>(&source);
    stream.pfnCallback = &StreamIn;
    ::SendMessageW(edit_, WM_SETREDRAW, FALSE, 0);
    // Formatted while empty, the control hands the format on to the text
    // streamed in; formatting megabytes after the fact would cost seconds.
    ::SendMessageW(edit_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
    ApplyDefaultFormat();
    ::SendMessageW(edit_, EM_STREAMIN, SF_TEXT | SF_UNICODE, reinterpret_cast<LPARAM>(&stream));
    ::SendMessageW(edit_, EM_EMPTYUNDOBUFFER, 0, 0);
    ::SendMessageW(edit_, WM_SETREDRAW, TRUE, 0);
    settingText_ = false;
    // Clearing the undo buffer and modified_ makes the loaded text the unmodified, un-undoable
    // starting point.
    modified_ = false;
    // ForgetColours also reads the new line count, which OnTextEdited compares against later.
    ForgetColours();
    Refresh();
  }

  std::wstring GetText() const {
    // 1200 is the UTF-16 code page; GTL_USECRLF counts each line break as two characters, matching
    // GT_USECRLF below.
    GETTEXTLENGTHEX lengthInfo{GTL_USECRLF | GTL_NUMCHARS | GTL_PRECISE, 1200};
    const LRESULT length =
        ::SendMessageW(edit_, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&lengthInfo), 0);
    if (length <= 0) return {};
    // One extra unit for the terminator; the string is then cut to the number of characters
    // actually copied.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    GETTEXTEX get{};
    get.cb = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    get.flags = GT_USECRLF;
    get.codepage = 1200;
    const LRESULT copied = ::SendMessageW(edit_, EM_GETTEXTEX, reinterpret_cast<WPARAM>(&get),
                                          reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(std::max<LRESULT>(copied, 0)));
    return text;
  }

  void SetHighlighter(Highlighter highlighter) {
    // Setting the same highlighter again does not recolour.
    if (highlighter == highlighter_) return;
    highlighter_ = highlighter;
    ForgetColours();
    Refresh();
  }
  Highlighter GetHighlighter() const { return highlighter_; }

  void SetFont(const std::wstring& face, int pixels) {
    fontFace_ = face;
    fontPixels_ = pixels;
    ApplyDefaultFormat();
    ForgetColours();
    Refresh();
  }

  void SetGutterVisible(bool visible) {
    gutterVisible_ = visible;
    Layout();
  }
  void SetReadOnly(bool readOnly) { ::SendMessageW(edit_, EM_SETREADONLY, readOnly, 0); }

  void GoToLineColumn(int line, int column) {
    const LRESULT lineCount = ::SendMessageW(edit_, EM_GETLINECOUNT, 0, 0);
    const int lineIndex =
        std::clamp(line - 1, 0, static_cast<int>(std::max<LRESULT>(lineCount, 1)) - 1);
    const LRESULT start = ::SendMessageW(edit_, EM_LINEINDEX, lineIndex, 0);
    const LRESULT length = ::SendMessageW(edit_, EM_LINELENGTH, start, 0);
    const LONG position = static_cast<LONG>(start + std::clamp<LRESULT>(column - 1, 0, length));
    CHARRANGE range{position, position};
    ::SendMessageW(edit_, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
    ::SendMessageW(edit_, EM_SCROLLCARET, 0, 0);
    Refresh();
  }

  POINT CaretLineColumn() const {
    CHARRANGE range{};
    ::SendMessageW(edit_, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
    const LRESULT line = ::SendMessageW(edit_, EM_EXLINEFROMCHAR, 0, range.cpMin);
    const LRESULT start = ::SendMessageW(edit_, EM_LINEINDEX, line, 0);
    // Reports x as the column and y as the line, both 1-based, taken at the start of the
    // selection.
    return {static_cast<LONG>(range.cpMin - start + 1), static_cast<LONG>(line + 1)};
  }

  bool Modified() const { return modified_; }
  void SetModified(bool modified) { modified_ = modified; }
  void SetChangeCallback(std::function<void()> onChange) { onChange_ = std::move(onChange); }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_SIZE:
        Layout();
        return 0;
      case WM_PAINT:
        OnPaint();
        return 0;
      // The container passes its focus on to the edit, so focusing the control puts the caret in
      // the text.
      case WM_SETFOCUS:
        ::SetFocus(edit_);
        return 0;
      case WM_COMMAND:
        // These notices come only because Create set the ENM_CHANGE and ENM_SCROLL event mask.
        if (reinterpret_cast<HWND>(lParam) == edit_) OnEditCommand(HIWORD(wParam));
        return 0;
      case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        // Selection moves that ColourLines makes while formatting are ignored, so only the user's
        // selections are remembered.
        if (header->hwndFrom == edit_ && header->code == EN_SELCHANGE && !colouring_)
          RememberSelectionLine(reinterpret_cast<SELCHANGE*>(lParam)->chrg.cpMin);
        return 0;
      }
    }
    return Default(message, wParam, lParam);
  }

 private:
  LRESULT EditMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
      case WM_KEYDOWN: {
        // A negative GetKeyState means the key is down at the time of this message.
        const bool control = ::GetKeyState(VK_CONTROL) < 0;
        // Pasted text takes the editor's format, never the source's.
        if ((control && wParam == 'V') ||
            (wParam == VK_INSERT && ::GetKeyState(VK_SHIFT) < 0 && !control)) {
          ::SendMessageW(hwnd, EM_PASTESPECIAL, CF_UNICODETEXT, 0);
          Refresh();
          return 0;
        }
        if (control && wParam == 'Z') {
          Undo();
          return 0;
        }
        break;
      }
      case WM_PASTE:
        ::SendMessageW(hwnd, EM_PASTESPECIAL, CF_UNICODETEXT, 0);
        Refresh();
        return 0;
      case EM_UNDO:
      case WM_UNDO:
        Undo();
        return TRUE;
      case WM_CHAR:
        // The control inserts the line break first, so AutoIndent sees the caret at the start of
        // the new line.
        if (wParam == L'\r') {
          const LRESULT result = ::DefSubclassProc(hwnd, message, wParam, lParam);
          AutoIndent();
          Refresh();
          return result;
        }
        break;
    }
    // Messages that can scroll, move the caret or change the text are handled first and then
    // recoloured, because the lines on screen may have changed.
    const LRESULT result = ::DefSubclassProc(hwnd, message, wParam, lParam);
    switch (message) {
      case WM_VSCROLL:
      case WM_MOUSEWHEEL:
      case WM_KEYDOWN:
      case WM_CHAR:
      case WM_SIZE:
      case WM_LBUTTONUP:
      case WM_TIMER:
      case EM_SCROLL:
      case EM_LINESCROLL:
      case EM_SCROLLCARET:
      case EM_REPLACESEL:
        Refresh();
        break;
      case WM_MOUSEMOVE:
        // Only a drag with the left button pressed can scroll the text.
        if (wParam & MK_LBUTTON) Refresh();
        break;
    }
    return result;
  }

  // The colouring's format changes may sit in the undo stack where the
  // platform cannot suspend undo; they are passed over so one undo takes back
  // one edit of the text.
  void Undo() {
    // DefSubclassProc is called directly, because sending EM_UNDO would come back to this method.
    // Each step clears textChanged_, and the EN_CHANGE sent during the undo sets it again, so the
    // loop stops after the first step that changed the text. The step count caps the loop.
    for (int step = 0; step < 10000; ++step) {
      if (!::SendMessageW(edit_, EM_CANUNDO, 0, 0)) break;
      textChanged_ = false;
      ::DefSubclassProc(edit_, EM_UNDO, 0, 0);
      if (textChanged_) break;
    }
    Refresh();
  }

  void AutoIndent() {
    CHARRANGE range{};
    ::SendMessageW(edit_, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
    const LRESULT line = ::SendMessageW(edit_, EM_EXLINEFROMCHAR, 0, range.cpMin);
    // Only a fresh line is indented: the caret stands at its start.
    if (line <= 0 || ::SendMessageW(edit_, EM_LINEINDEX, line, 0) != range.cpMin) return;
    const std::wstring previous = LineText(static_cast<int>(line - 1));
    size_t indent = 0;
    // Copies the previous line's leading spaces and tabs. For example, "    begin" gives four
    // spaces. Inserting them through EM_REPLACESEL with TRUE makes them undoable.
    while (indent < previous.size() && (previous[indent] == L' ' || previous[indent] == L'\t'))
      ++indent;
    if (indent == 0) return;
    const std::wstring prefix = previous.substr(0, indent);
    ::SendMessageW(edit_, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(prefix.c_str()));
  }

  void OnEditCommand(WORD code) {
    if (code == EN_CHANGE) {
      // Format changes made by the colouring, and the text loaded by SetText, are not user edits.
      if (colouring_ || settingText_) return;
      textChanged_ = true;
      modified_ = true;
      CHARRANGE range{};
      ::SendMessageW(edit_, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
      const int caretLine = LineOfChar(range.cpMin);
      OnTextEdited(std::max(0, std::min({caretLine, selectionLines_[0], selectionLines_[1]}) - 1));
      Refresh();
      if (onChange_) onChange_();
    } else if (code == EN_VSCROLL || code == EN_HSCROLL) {
      Refresh();
    }
  }

  void RememberSelectionLine(LONG position) {
    // Keeps the two most recent selection-start lines, so a selection made just before an edit
    // still counts.
    selectionLines_[0] = selectionLines_[1];
    selectionLines_[1] = LineOfChar(position);
  }

  int LineOfChar(LONG position) const {
    return static_cast<int>(::SendMessageW(edit_, EM_EXLINEFROMCHAR, 0, position));
  }

  std::wstring TextRange(LONG start, LONG end) const {
    if (end <= start) return {};
    // One extra unit for the terminator EM_GETTEXTRANGE writes; the result is cut to the count it
    // reports.
    std::wstring text(static_cast<size_t>(end - start) + 1, L'\0');
    TEXTRANGEW range{{start, end}, text.data()};
    const LRESULT copied =
        ::SendMessageW(edit_, EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&range));
    text.resize(static_cast<size_t>(std::max<LRESULT>(copied, 0)));
    return text;
  }

  std::wstring LineText(int line) const {
    const LRESULT start = ::SendMessageW(edit_, EM_LINEINDEX, line, 0);
    // A line past the end of the text gives -1, and an empty string.
    if (start < 0) return {};
    // EM_LINELENGTH takes a character index and does not count the line break.
    const LRESULT length = ::SendMessageW(edit_, EM_LINELENGTH, start, 0);
    return TextRange(static_cast<LONG>(start), static_cast<LONG>(start + length));
  }

  void ApplyDefaultFormat() {
    CHARFORMAT2W format = DefaultFormat();
    ::SendMessageW(edit_, EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format));
    ::SendMessageW(edit_, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&format));
  }

  CHARFORMAT2W DefaultFormat() const {
    CHARFORMAT2W format{};
    format.cbSize = sizeof format;
    // Bold and italic are in the mask with no effects set, so the default format clears both.
    format.dwMask = CFM_FACE | CFM_SIZE | CFM_COLOR | CFM_BOLD | CFM_ITALIC | CFM_CHARSET;
    WindowDc screen(nullptr);
    const int dpi = screen ? ::GetDeviceCaps(screen.get(), LOGPIXELSY) : 96;
    // Twips are 1/1440 inch. For example, 11 pixels at 96 dpi gives 165 twips, and at 144 dpi
    // gives 110.
    format.yHeight = ::MulDiv(fontPixels_, 1440, dpi);
    format.bCharSet = DEFAULT_CHARSET;
    // Face names longer than the field are truncated.
    lstrcpynW(format.szFaceName, fontFace_.c_str(), LF_FACESIZE);
    format.crTextColor = ToColorRef(CurrentSkin().colors.text);
    return format;
  }

  // ---- Colouring what is on screen --------------------------------------

  void ForgetColours() {
    lineStates_.assign(1, 0);
    coloured_.clear();
    verified_ = 0;
    editEnd_ = -1;
    lineCount_ = static_cast<int>(::SendMessageW(edit_, EM_GETLINECOUNT, 0, 0));
  }

  // The text changed from `line` on. The lines below keep their states and
  // colours, shifted by the lines the edit added or removed, until lexing
  // shows that a state changed (an opened or closed comment).
  void OnTextEdited(int line) {
    const int count = static_cast<int>(::SendMessageW(edit_, EM_GETLINECOUNT, 0, 0));
    const int added = count - lineCount_;
    lineCount_ = count;
    const size_t below = static_cast<size_t>(line) + 1;
    if (added > 0) {
      // The inserted states are placeholders, 0, until lexing reaches them; lines past the end of
      // either array need nothing inserted.
      if (below < lineStates_.size())
        lineStates_.insert(lineStates_.begin() + below, static_cast<size_t>(added), LineState{0});
      if (below < coloured_.size())
        coloured_.insert(coloured_.begin() + below, static_cast<size_t>(added), false);
    } else if (added < 0) {
      // Removing lines deletes their entries just below the edited line, never more than the array
      // holds.
      auto erase = [&](auto& list) {
        if (below >= list.size()) return;
        const size_t n = std::min(static_cast<size_t>(-added), list.size() - below);
        list.erase(list.begin() + below, list.begin() + below + n);
      };
      erase(lineStates_);
      erase(coloured_);
    }
    editEnd_ = line + std::max(added, 0) + 1;
    for (int i = line; i <= editEnd_ && i < static_cast<int>(coloured_.size()); ++i)
      coloured_[i] = false;
    // Lexing must start again no later than the edited line.
    verified_ = std::min(verified_, line);
  }

  // The exact start state of line + 1 is known: keep it, and once it agrees
  // with the state kept from before the edit below the edited lines, every
  // state further down is exact again.
  void Advance(int line, LineState state) {
    const size_t next = static_cast<size_t>(line) + 1;
    if (next < lineStates_.size()) {
      // Below the edit, a recomputed state equal to the kept one means the rest of the kept states
      // still hold, so everything known becomes exact at once.
      if (lineStates_[next] == state && line >= editEnd_) {
        verified_ = static_cast<int>(lineStates_.size()) - 1;
        return;
      }
      // A changed start state marks that line stale, so it is coloured again with the new state.
      if (lineStates_[next] != state) {
        lineStates_[next] = state;
        if (next < coloured_.size()) coloured_[next] = false;
      }
    } else {
      // The first time lexing reaches this line: its state is appended, as the next entry.
      lineStates_.push_back(state);
    }
    verified_ = static_cast<int>(next);
  }

  // The state line `line` starts in, lexing forward from the last exact state
  // a block of lines at a time.
  LineState StateAt(int line) {
    std::vector<Token> scratch;
    // Lexing works in batches of up to 2048 lines, each read with one TextRange call.
    while (verified_ < line) {
      const int from = verified_;
      const int to = std::min(line, from + 2048);
      const LONG start = static_cast<LONG>(::SendMessageW(edit_, EM_LINEINDEX, from, 0));
      const LRESULT endIndex = ::SendMessageW(edit_, EM_LINEINDEX, to, 0);
      // A line index past the text: the missing states are filled with the last exact one.
      if (start < 0 || endIndex < 0) {
        if (lineStates_.size() <= static_cast<size_t>(line))
          lineStates_.resize(static_cast<size_t>(line) + 1, lineStates_[verified_]);
        verified_ = line;
        break;
      }
      const std::wstring text = TextRange(start, static_cast<LONG>(endIndex));
      LineState state = lineStates_[verified_];
      size_t begin = 0;
      // Advance can move verified_ far ahead when states agree again; `verified_ == current` then
      // ends the batch early.
      for (int current = from; current < to && verified_ == current; ++current) {
        size_t end = text.find_first_of(L"\r\n", begin);
        if (end == std::wstring::npos) end = text.size();
        scratch.clear();
        Lex(std::wstring_view(text).substr(begin, end - begin), state, scratch, true);
        Advance(current, state);
        // The line break is taken as one character, so the next line starts right after it.
        begin = std::min(text.size(), end + 1);
      }
    }
    return lineStates_[line];
  }

  void Lex(std::wstring_view line, LineState& state, std::vector<Token>& tokens,
           bool statesOnly = false) const {
    // Highlighter::None lexes nothing, so the state stays as it came in.
    if (highlighter_ == Highlighter::Pascal)
      LexPascalLine(line, state, tokens, statesOnly);
    else if (highlighter_ == Highlighter::Html)
      LexHtmlLine(line, state, tokens);
  }

  std::pair<int, int> VisibleLines() const {
    RECT client{};
    ::GetClientRect(edit_, &client);
    const int first = static_cast<int>(::SendMessageW(edit_, EM_GETFIRSTVISIBLELINE, 0, 0));
    // The character at the bottom-left of the client area lies on the last visible line; max()
    // keeps `last` no smaller than `first`.
    POINTL bottom{0, client.bottom};
    const LRESULT lastChar =
        ::SendMessageW(edit_, EM_CHARFROMPOS, 0, reinterpret_cast<LPARAM>(&bottom));
    const int last = LineOfChar(static_cast<LONG>(lastChar));
    return {first, std::max(first, last)};
  }

  void Refresh() {
    // Skipped while colouring, when the method's own selection changes would call it again, while
    // loading, and before Create.
    if (colouring_ || settingText_ || !edit_) return;
    ColourVisible();
    if (gutterVisible_) {
      // The numbers move whenever the text scrolls, so the gutter strip is redrawn with them.
      RECT gutter{0, 0, GutterWidth(), 0};
      RECT client{};
      ::GetClientRect(hwnd(), &client);
      gutter.bottom = client.bottom;
      ::InvalidateRect(hwnd(), &gutter, FALSE);
    }
  }

  // Colours the lines on screen that are not up to date; a state change found
  // on the way (a comment opened above) makes the lines below it due too.
  void ColourVisible() {
    for (int round = 0; round < 8; ++round) {
      const auto [first, last] = VisibleLines();
      if (static_cast<int>(coloured_.size()) <= last)
        coloured_.resize(static_cast<size_t>(last) + 1, false);
      int from = first;
      while (from <= last && coloured_[from]) ++from;
      if (from > last) return;
      int to = last;
      while (to > from && coloured_[to]) --to;
      ColourLines(from, to);
    }
  }

  void ColourLines(int from, int to) {
    colouring_ = true;
    // Formatting works through the selection, so the user's selection and scroll position are
    // saved here and put back afterwards.
    CHARRANGE selection{};
    ::SendMessageW(edit_, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&selection));
    POINT scroll{};
    ::SendMessageW(edit_, EM_GETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&scroll));
    ::SendMessageW(edit_, WM_SETREDRAW, FALSE, 0);
    ::SendMessageW(edit_, EM_HIDESELECTION, TRUE, 0);
    // With undo suspended, these format changes do not enter the undo stack where the interface is
    // present.
    if (document_) document_->Undo(tomSuspend, nullptr);

    const LONG rangeStart = static_cast<LONG>(::SendMessageW(edit_, EM_LINEINDEX, from, 0));
    LRESULT rangeEnd = ::SendMessageW(edit_, EM_LINEINDEX, to + 1, 0);
    // For the last line there is no next line, so the range runs to the end of the text plus one.
    if (rangeEnd < 0) rangeEnd = ::GetWindowTextLengthW(edit_) + 1;
    const std::wstring text = TextRange(rangeStart, static_cast<LONG>(rangeEnd));

    CHARFORMAT2W plain = DefaultFormat();
    // The whole range goes back to plain first, so tokens that stopped being coloured lose their
    // old colours.
    SetFormat(rangeStart, static_cast<LONG>(rangeEnd), plain);
    if (highlighter_ != Highlighter::None) {
      // StateAt lexes any lines above `from` that are not yet exact, so the first visible line
      // starts in the right state.
      LineState state = StateAt(from);
      std::vector<Token> tokens;
      size_t begin = 0;
      for (int line = from; line <= to && begin <= text.size(); ++line) {
        size_t end = text.find_first_of(L"\r\n", begin);
        if (end == std::wstring::npos) end = text.size();
        tokens.clear();
        Lex(std::wstring_view(text).substr(begin, end - begin), state, tokens);
        // States above verified_ are already exact; lines at or below it feed their new end state
        // forward.
        if (line >= verified_) Advance(line, state);
        for (const Token& token : tokens) {
          const TokenStyle style = StyleOf(token.Kind, CurrentSkin().dark);
          if (style.Plain()) continue;
          CHARFORMAT2W format{};
          format.cbSize = sizeof format;
          format.dwMask = CFM_COLOR | CFM_BOLD | CFM_ITALIC;
          format.crTextColor = style.Colour == kSkinText ? plain.crTextColor : style.Colour;
          format.dwEffects = (style.Bold ? CFE_BOLD : 0) | (style.Italic ? CFE_ITALIC : 0);
          // Offsets add up: the start of the range, plus the line's offset in the text, plus the
          // token's offset in the line.
          const LONG tokenStart = rangeStart + static_cast<LONG>(begin) + token.Start;
          SetFormat(tokenStart, tokenStart + token.Length, format);
        }
        begin = end + 1;
      }
    }
    // These lines were lexed with exact states, so they count as current, including any that
    // Advance marked stale along the way.
    for (int line = from; line <= to; ++line) coloured_[line] = true;

    if (document_) document_->Undo(tomResume, nullptr);
    ::SendMessageW(edit_, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&selection));
    ::SendMessageW(edit_, EM_SETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&scroll));
    ::SendMessageW(edit_, EM_HIDESELECTION, FALSE, 0);
    ::SendMessageW(edit_, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(edit_, nullptr, FALSE);
    // Cleared last, so the EN_SELCHANGE and EN_CHANGE notices sent during the restore are still
    // ignored.
    colouring_ = false;
  }

  void SetFormat(LONG start, LONG end, CHARFORMAT2W& format) {
    CHARRANGE range{start, end};
    ::SendMessageW(edit_, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
    ::SendMessageW(edit_, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
  }

  // ---- Gutter ------------------------------------------------------------

  int GutterWidth() const {
    if (!gutterVisible_) return 0;
    const LRESULT lines = std::max<LRESULT>(::SendMessageW(edit_, EM_GETLINECOUNT, 0, 0), 1);
    int digits = 1;
    // Counts the digits of the line count, at least 3, at 8 pixels each. For example, 1234 lines
    // gives 4 * 8 + 12 = 44 pixels, and 50 lines gives 36.
    for (LRESULT rest = lines; rest >= 10; rest /= 10) ++digits;
    return std::max(digits, 3) * 8 + 2 * kGutterPadding;
  }

  void Layout() {
    RECT client{};
    ::GetClientRect(hwnd(), &client);
    // A hidden gutter has width 0, so the edit fills the whole container.
    const int gutter = GutterWidth();
    ::MoveWindow(edit_, gutter, 0, std::max(0L, client.right - gutter), client.bottom, TRUE);
    ::InvalidateRect(hwnd(), nullptr, TRUE);
  }

  void OnPaint() {
    PaintGuard paint(hwnd());
    if (!gutterVisible_) return;
    RECT client{};
    ::GetClientRect(hwnd(), &client);
    RECT gutter{0, 0, GutterWidth(), client.bottom};
    ::FillRect(paint.dc(), &gutter, SkinBrush(CurrentSkin().colors.face));
    const HFONT font = reinterpret_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    SelectGuard selectFont(paint.dc(), font);
    ::SetBkMode(paint.dc(), TRANSPARENT);
    ::SetTextColor(paint.dc(), ToColorRef(CurrentSkin().colors.border));
    // Each number goes at its line's position in the edit, mapped into container coordinates, in a
    // row 16 pixels tall.
    const auto [first, last] = VisibleLines();
    POINT editOrigin{0, 0};
    ::MapWindowPoints(edit_, hwnd(), &editOrigin, 1);
    for (int line = first; line <= last; ++line) {
      const LRESULT index = ::SendMessageW(edit_, EM_LINEINDEX, line, 0);
      // Stops at the first line past the end of the text.
      if (index < 0) break;
      POINTL position{};
      ::SendMessageW(edit_, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&position), index);
      const std::wstring number = std::to_wstring(line + 1);
      RECT row{0, editOrigin.y + position.y, gutter.right - kGutterPadding,
               editOrigin.y + position.y + 16};
      ::DrawTextW(paint.dc(), number.c_str(), static_cast<int>(number.size()), &row,
                  DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX);
    }
  }

  HWND edit_ = nullptr;
  // Null when the rich-edit control gives no text document interface; every use checks it first.
  ComPtr<ITextDocument> document_;
  Highlighter highlighter_ = Highlighter::None;
  bool gutterVisible_ = false;
  std::wstring fontFace_ = L"Verdana";
  int fontPixels_ = kFontPixels;
  // Set only while ColourLines runs; it blocks Refresh and the edit notices.
  bool colouring_ = false;
  bool settingText_ = false;
  bool modified_ = false;
  // Set by each EN_CHANGE that is a user edit; Undo clears it and reads it to find the step that
  // changed text.
  bool textChanged_ = false;
  // The previous and the latest selection-start lines.
  int selectionLines_[2] = {0, 0};
  std::vector<LineState> lineStates_{0};  // start state of each line; exact up to verified_
  std::vector<bool> coloured_;            // lines whose colours are up to date
  // The last line whose entry in lineStates_ is known to be exact.
  int verified_ = 0;
  int editEnd_ = -1;  // the last line the latest edit may have touched
  // Line count at the last ForgetColours or edit, used to work out how many lines an edit added or
  // removed.
  int lineCount_ = 1;
  std::function<void()> onChange_;
};

// All state lives in Impl, which is both the container window and a SkinAware listener.
SourceEditor::SourceEditor() : impl_(std::make_unique<Impl>()) {}
SourceEditor::~SourceEditor() = default;

bool SourceEditor::Create(HWND parent, const RECT& bounds, int controlId) {
  return impl_->Create(parent, bounds, controlId);
}
HWND SourceEditor::Handle() const { return impl_->hwnd(); }
HWND SourceEditor::EditHandle() const { return impl_->Edit(); }
void SourceEditor::SetText(const std::wstring& text) { impl_->SetText(text); }
std::wstring SourceEditor::GetText() const { return impl_->GetText(); }
void SourceEditor::SetHighlighter(Highlighter highlighter) { impl_->SetHighlighter(highlighter); }
Highlighter SourceEditor::GetHighlighter() const { return impl_->GetHighlighter(); }
void SourceEditor::SetGutterVisible(bool visible) { impl_->SetGutterVisible(visible); }
void SourceEditor::SetFont(const std::wstring& face, int pixels) { impl_->SetFont(face, pixels); }
void SourceEditor::SetReadOnly(bool readOnly) { impl_->SetReadOnly(readOnly); }
void SourceEditor::GoToLineColumn(int line, int column) { impl_->GoToLineColumn(line, column); }
POINT SourceEditor::CaretLineColumn() const { return impl_->CaretLineColumn(); }
bool SourceEditor::Modified() const { return impl_->Modified(); }
void SourceEditor::SetModified(bool modified) { impl_->SetModified(modified); }
void SourceEditor::SetChangeCallback(std::function<void()> onChange) {
  impl_->SetChangeCallback(std::move(onChange));
}
void SourceEditor::SelectAll() {
  // The range 0 to -1 selects the whole text.
  CHARRANGE all{0, -1};
  ::SendMessageW(impl_->Edit(), EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&all));
}
void SourceEditor::CopySelection() { ::SendMessageW(impl_->Edit(), WM_COPY, 0, 0); }
void SourceEditor::SetFocus() { ::SetFocus(impl_->Edit()); }

}  // namespace quilbo::win
