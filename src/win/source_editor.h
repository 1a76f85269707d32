#pragma once
// A source editor of our own on the platform's rich-edit control: Verdana 11 px,
// tabs typed as tabs, auto indent, an optional line-number gutter and syntax
// colouring for Pascal and HTML. Colouring follows what is on screen (re-done
// on scroll and edit), so a text of megabytes stays as quick as a short one.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>

namespace quilbo::win {

enum class Highlighter { None, Pascal, Html };

class SourceEditor {
 public:
  SourceEditor();
  ~SourceEditor();
  SourceEditor(const SourceEditor&) = delete;
  SourceEditor& operator=(const SourceEditor&) = delete;

  // Creates the editor as a child of `parent` (gutter and text in one child
  // window). False when no rich-edit control could be had.
  bool Create(HWND parent, const RECT& bounds, int controlId = 0);

  // The child window to move and show; the rich-edit control inside it.
  HWND Handle() const;
  HWND EditHandle() const;

  void SetText(const std::wstring& text);  // also clears the modified flag
  std::wstring GetText() const;            // lines separated by CR LF

  void SetHighlighter(Highlighter highlighter);
  Highlighter GetHighlighter() const;

  void SetGutterVisible(bool visible);
  // The text's font: Verdana 11 pixels high unless set.
  void SetFont(const std::wstring& face, int pixels);
  void SetReadOnly(bool readOnly);

  // Puts the caret at the line and column (both from 1) and scrolls it into view.
  void GoToLineColumn(int line, int column);
  // The caret's column (x) and line (y), both from 1.
  POINT CaretLineColumn() const;

  bool Modified() const;
  void SetModified(bool modified);
  // Called after every change the user makes (not after SetText).
  void SetChangeCallback(std::function<void()> onChange);

  void SelectAll();
  void CopySelection();
  void SetFocus();

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quilbo::win
