#pragma once
// The content viewer: one stay-on-top window in which the readers, the
// screenshot, the system information and the script editor show what they
// produced. Created on first use, only hidden on close.
#include <windows.h>

#include <functional>
#include <string>

#include "portable/content_model.h"
#include "portable/language.h"
#include "win/source_editor.h"

namespace quilbo::viewer {

// Pages are chosen by index, never by the user.
enum class ViewerPage {
  List = 0,
  Text = 1,
  Tree = 2,
  Image = 3,
  Unused = 4,
  SystemInfo = 5,
  Script = 6
};

using Highlighter = win::Highlighter;

class TfrmInfo2;

// The one viewer, created (without owner, in the main window's language) on
// first call. `mainWindow` is the window it centres on and blocks when modal.
TfrmInfo2& frmInfo2(HWND mainWindow);
// The viewer if it exists yet, else null.
TfrmInfo2* ExistingViewer();

class TfrmInfo2 {
 public:
  virtual ~TfrmInfo2() = default;

  virtual HWND Handle() const = 0;

  // Content of the pages; each keeps what it was given until replaced.
  virtual void SetList(const ListContent& content) = 0;
  virtual void SetText(const std::wstring& text) = 0;
  virtual void SetHighlighter(Highlighter highlighter) = 0;
  virtual void SetTree(const TreeContent& content) = 0;
  // Takes ownership of the bitmap.
  virtual void SetImage(HBITMAP bitmap) = 0;

  virtual void SetCaption(const std::wstring& caption) = 0;
  virtual void SetStatus(const std::wstring& text) = 0;
  // The image page's extras: crop button enabled and the options panel shown.
  virtual void EnableImageTools() = 0;
  virtual void SetToolBarVisible(bool visible) = 0;
  virtual bool IsVisible() const = 0;

  // Activates the page and shows the viewer; modal blocks the main window
  // until the viewer is closed.
  virtual void Open(ViewerPage page, bool modal) = 0;
  virtual void Close() = 0;

  // Page 6's client area, in which the script editor frame lives.
  virtual HWND ScriptPageHost() const = 0;
  // Called with the viewer's language each time it is shown, so the script
  // editor frame can set its buttons' hints.
  virtual void SetScriptHintsLocalizer(std::function<void(Language)> localizer) = 0;

  // The system information as CR LF lines, to the file (UTF-8) or the
  // clipboard, as plain text or HTML. False when the file could not be written.
  virtual bool ExportSystemInfo(const std::wstring& fileName, bool toClipboard, bool asHtml) = 0;
};

}  // namespace quilbo::viewer
