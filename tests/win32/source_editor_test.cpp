// The source editor on the rich-edit control: colours of the lines on screen,
// typing, auto indent, undo, caret placement and the modified flag.
#include <gtest/gtest.h>

#include <richedit.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include "portable/skins.h"
#include "support/fixture_process.h"
#include "win/skin_switch.h"
#include "win/source_editor.h"

namespace quilbo::win {
namespace {

class SourceEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_ = ::CreateWindowExW(0, L"STATIC", L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640,
                              480, nullptr, nullptr, nullptr, nullptr);
    // An ASSERT in SetUp ends the test before its body runs if the editor cannot be created.
    ASSERT_TRUE(editor_.Create(host_, RECT{0, 0, 600, 400}));
    test::PumpMessages();
  }
  void TearDown() override { ::DestroyWindow(host_); }

  // Selects the single character [position, position + 1) and reads its format; as a side effect
  // this moves the selection, and cbSize must be set before the control fills the structure.
  CHARFORMAT2W FormatAt(LONG position) {
    CHARRANGE range{position, position + 1};
    ::SendMessageW(editor_.EditHandle(), EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
    CHARFORMAT2W format{};
    format.cbSize = sizeof format;
    ::SendMessageW(editor_.EditHandle(), EM_GETCHARFORMAT, SCF_SELECTION,
                   reinterpret_cast<LPARAM>(&format));
    return format;
  }
  // Sends messages straight to the control, bypassing the queue; for Enter the keydown and keyup
  // surround the '\r' character, so handling tied to the key, such as auto indent, also runs.
  void Type(const std::wstring& text) {
    // Enter comes as the key and its character, as typed.
    for (wchar_t c : text) {
      if (c == L'\r') ::SendMessageW(editor_.EditHandle(), WM_KEYDOWN, VK_RETURN, 0);
      ::SendMessageW(editor_.EditHandle(), WM_CHAR, c, 0);
      if (c == L'\r') ::SendMessageW(editor_.EditHandle(), WM_KEYUP, VK_RETURN, 0);
    }
    test::PumpMessages();
  }

  HWND host_ = nullptr;
  SourceEditor editor_;
};

TEST_F(SourceEditorTest, PascalColoursKeywordsCommentsAndStringsAcrossLines) {
  editor_.SetHighlighter(Highlighter::Pascal);
  // Offsets count one character per line end, as the control does.
  editor_.SetText(L"begin { open\r\nstill comment } x := 'begin';\r\nend.");
  test::PumpMessages();
  const LONG line2 = 14, line3 = line2 + 30;
  EXPECT_TRUE(FormatAt(0).dwEffects & CFE_BOLD);         // begin
  EXPECT_TRUE(FormatAt(6).dwEffects & CFE_ITALIC);       // { open
  EXPECT_TRUE(FormatAt(line2).dwEffects & CFE_ITALIC);   // the comment goes on
  const CHARFORMAT2W identifier = FormatAt(line2 + 16);  // x
  EXPECT_FALSE(identifier.dwEffects & (CFE_BOLD | CFE_ITALIC));
  const CHARFORMAT2W string = FormatAt(line2 + 22);  // 'begin' is a string, not a keyword
  EXPECT_FALSE(string.dwEffects & CFE_BOLD);
  EXPECT_NE(string.crTextColor, identifier.crTextColor);
  EXPECT_TRUE(FormatAt(line3).dwEffects & CFE_BOLD);  // end
  EXPECT_EQ(std::wstring(identifier.szFaceName), L"Verdana");

  editor_.SetHighlighter(Highlighter::Html);
  editor_.SetText(L"<a href=\"x\">text</a><!-- c -->");
  test::PumpMessages();
  // Offset 1 is the tag name a, offset 13 is the e of text, and offset 25 is the c inside the
  // comment.
  EXPECT_NE(FormatAt(1).crTextColor, FormatAt(13).crTextColor);  // tag name, text
  EXPECT_TRUE(FormatAt(25).dwEffects & CFE_ITALIC);              // comment
  EXPECT_FALSE(FormatAt(13).dwEffects & (CFE_BOLD | CFE_ITALIC));

  // No new text is set, so switching the highlighter alone must clear the earlier formatting.
  editor_.SetHighlighter(Highlighter::None);
  test::PumpMessages();
  EXPECT_FALSE(FormatAt(1).dwEffects & (CFE_BOLD | CFE_ITALIC));
}

// Weights the channels 0.2126, 0.7152 and 0.0722, scaled by 10000, into a brightness from 0 to
// 255; white gives 255 and black 0.
int Luma(COLORREF c) {
  return (2126 * GetRValue(c) + 7152 * GetGValue(c) + 722 * GetBValue(c)) / 10000;
}

// In every skin, switched while the text is shown, plain text and keywords
// take the skin's text colour and the other colours stand out from the page.
TEST_F(SourceEditorTest, EveryTokenStaysReadableInEverySkin) {
  editor_.SetHighlighter(Highlighter::Pascal);
  editor_.SetText(L"begin { note } x := 'text' + 42; end.");
  test::PumpMessages();
  for (size_t skin = 0; skin < BuiltInSkins().size(); ++skin) {
    SCOPED_TRACE(BuiltInSkins()[skin].description);
    SwitchSkin(static_cast<int>(skin));
    test::PumpMessages();
    const COLORREF text = ToColorRef(CurrentSkin().colors.text);
    const int page = Luma(ToColorRef(CurrentSkin().colors.window));
    EXPECT_EQ(FormatAt(0).crTextColor, text);   // begin
    EXPECT_EQ(FormatAt(15).crTextColor, text);  // x
    // Offset 6 is the brace, 21 the t inside the quotes and 29 the 4 of 42.
    for (LONG at : {6L, 21L, 29L}) {            // comment, string, number
      SCOPED_TRACE(at);
      // Each of these colours must differ from the page by at least 90 brightness steps out of
      // 255.
      EXPECT_GE(std::abs(Luma(FormatAt(at).crTextColor) - page), 90);
    }
  }
  // The standard skin is restored so that later tests start from it.
  SwitchSkin(kStandardSkin);
}

TEST_F(SourceEditorTest, AnotherFontKeepsTheColours) {
  editor_.SetHighlighter(Highlighter::Pascal);
  editor_.SetText(L"begin x end");
  editor_.SetFont(L"Courier New", 13);
  test::PumpMessages();
  // Both the keyword and the identifier take the new face; the bold check below shows that the
  // colouring was applied again afterwards.
  for (LONG at : {0, 6}) EXPECT_EQ(std::wstring(FormatAt(at).szFaceName), L"Courier New") << at;
  EXPECT_TRUE(FormatAt(0).dwEffects & CFE_BOLD) << "the keyword is coloured again";
  EXPECT_FALSE(FormatAt(6).dwEffects & CFE_BOLD);
}

TEST_F(SourceEditorTest, OpeningACommentRecoloursTheLinesBelow) {
  editor_.SetHighlighter(Highlighter::Pascal);
  editor_.SetText(L"x\r\nbegin\r\nend");
  test::PumpMessages();
  // Offset 2 is begin, since x and the single counted line end come before it.
  EXPECT_TRUE(FormatAt(2).dwEffects & CFE_BOLD);
  editor_.GoToLineColumn(1, 1);
  Type(L"{");
  // Typing { before x moves begin to offset 3, and the open comment turns it italic instead of
  // bold.
  EXPECT_TRUE(FormatAt(3).dwEffects & CFE_ITALIC);
  EXPECT_FALSE(FormatAt(3).dwEffects & CFE_BOLD);
  // Taking the brace back makes the keyword a keyword again.
  ::SendMessageW(editor_.EditHandle(), EM_UNDO, 0, 0);
  test::PumpMessages();
  ASSERT_EQ(editor_.GetText(), L"x\r\nbegin\r\nend");
  EXPECT_TRUE(FormatAt(2).dwEffects & CFE_BOLD);
  EXPECT_FALSE(FormatAt(2).dwEffects & CFE_ITALIC);
}

TEST_F(SourceEditorTest, LinesAddedAboveAComment) {
  editor_.SetHighlighter(Highlighter::Pascal);
  editor_.SetText(L"{ a\r\nb }\r\nbegin");
  test::PumpMessages();
  editor_.GoToLineColumn(1, 1);
  Type(L"\r\r");
  ASSERT_EQ(editor_.GetText(), L"\r\n\r\n{ a\r\nb }\r\nbegin");
  // The two typed line ends put "{ a" at offset 2 and b at 6, with begin at 10.
  EXPECT_TRUE(FormatAt(6).dwEffects & CFE_ITALIC);  // b }
  EXPECT_TRUE(FormatAt(10).dwEffects & CFE_BOLD);   // begin
  EXPECT_FALSE(FormatAt(10).dwEffects & CFE_ITALIC);
}

TEST_F(SourceEditorTest, TypingIndentsUndoesAndReportsChanges) {
  editor_.SetHighlighter(Highlighter::Pascal);
  editor_.SetText(L"  begin");
  EXPECT_FALSE(editor_.Modified());
  int changes = 0;
  editor_.SetChangeCallback([&] { ++changes; });
  // Column 8, counted from 1, lies just after the seven characters of "  begin".
  editor_.GoToLineColumn(1, 8);
  Type(L"\rx");
  // Auto indent copies the two leading spaces of the line above onto the new line.
  EXPECT_EQ(editor_.GetText(), L"  begin\r\n  x");
  EXPECT_TRUE(editor_.Modified());
  EXPECT_GT(changes, 0);
  const POINT caret = editor_.CaretLineColumn();
  EXPECT_EQ(caret.y, 2);
  // After "  x" the caret sits at column 4, counted from 1.
  EXPECT_EQ(caret.x, 4);

  // Undo takes back text, never only the colouring.
  ::SendMessageW(editor_.EditHandle(), EM_UNDO, 0, 0);
  test::PumpMessages();
  // Only the removal of some typed text is checked here, not how much one undo step takes back.
  EXPECT_NE(editor_.GetText(), L"  begin\r\n  x");
  EXPECT_TRUE(editor_.GetText().starts_with(L"  begin"));
}

TEST_F(SourceEditorTest, GoesToLineAndColumnAndKeepsTabsAndRtfLookingText) {
  editor_.SetText(L"one\r\n\ttwo\r\n{\\rtf1 three}");
  editor_.GoToLineColumn(3, 4);
  POINT caret = editor_.CaretLineColumn();
  EXPECT_EQ(caret.y, 3);
  EXPECT_EQ(caret.x, 4);
  editor_.GoToLineColumn(99, 99);  // beyond the end: the last line's end
  caret = editor_.CaretLineColumn();
  EXPECT_EQ(caret.y, 3);
  EXPECT_EQ(caret.x, 14);
  // The tab is kept, and text that begins like RTF stays literal text.
  EXPECT_EQ(editor_.GetText(), L"one\r\n\ttwo\r\n{\\rtf1 three}");
  editor_.SetReadOnly(true);
  // While the control is read-only, the typed character is dropped.
  Type(L"z");
  EXPECT_EQ(editor_.GetText(), L"one\r\n\ttwo\r\n{\\rtf1 three}");
}

}  // namespace
}  // namespace quilbo::win
