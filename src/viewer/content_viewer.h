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

  // Run when the viewer shows: the main window switches its hourglass off.
  virtual void SetHourglassOff(std::function<void()> hourglassOff) = 0;
  // Run on every close: the script editor frame closes a menu it has open.
  virtual void SetCloseHook(std::function<void()> onClose) = 0;

  // The tool bar's commands. Save asks for the name, then writes what
  // SaveToFile writes; filterIndex counts the page's filter entries from 1.
  virtual void SaveButtonClick() = 0;
  virtual bool SaveToFile(const std::wstring& fileName, int filterIndex) = 0;
  virtual void tlbCopyClick() = 0;
  virtual void btnCropImageClick() = 0;
  virtual void SetCropColour(COLORREF colour) = 0;

  // What the viewer shows, for the openers' checks and the tests.
  virtual ViewerPage ActivePage() const = 0;
  virtual HWND PageControl(ViewerPage page) const = 0;  // the page's main control
  virtual HBITMAP Image() const = 0;                    // the image page's picture
  virtual HWND ToolBar() const = 0;
  virtual HWND OptionsPanel() const = 0;
  virtual HWND StatusBar() const = 0;
  virtual bool CropEnabled() const = 0;
  // A page's own caption ("System Informationen" for the system information).
  virtual std::wstring PageCaption(ViewerPage page) const = 0;
};

// The tool bar's command IDs.
inline constexpr int kViewerCloseCommand = 101;
inline constexpr int kViewerCopyCommand = 102;
inline constexpr int kViewerSaveCommand = 103;
inline constexpr int kViewerCropCommand = 104;

}  // namespace quilbo::viewer
