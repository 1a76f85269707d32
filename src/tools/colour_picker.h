#pragma once
// The colour picker: a small modal tool window. Drag from its picker button
// across the screen to read the pixel under the pointer; it shows the colour
// as a swatch, three bytes, HTML and constant notation, lightens or darkens
// it with the brightness bar and magnifies the screen around the pointer.
// Two colours taken from it as text and background show their contrast
// ratio and the levels of legibility it reaches.
#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "portable/colours.h"
#include "tools/magnifier.h"
#include "win/handles.h"
#include "win/language_switch.h"
#include "win/skin_switch.h"
#include "win/window_base.h"

namespace quilbo::tools {

// Opens a new picker over a hidden `owner` and returns when it is closed
// (Enter or Esc); the owner is shown again then. The caller stops its own
// timers around the call.
void ShowColorPicker(HWND owner);

// The colour of the screen pixel at the point; empty where the screen gives
// none (off every monitor, or the screen cannot be read).
std::optional<Colour> GetScreenPixel(POINT point);

class TfrmColorPicker : public win::Window, public win::LanguageAware, public win::SkinAware {
 public:
  TfrmColorPicker();
  ~TfrmColorPicker() override;

  // Creates the window, centred on the screen, hidden, black shown.
  bool Create(HWND owner);
  // Shows it and runs its own message loop until it is closed.
  void RunModal();
  void Close();
  void ApplyLanguage() override;
  void ApplySkin() override;

  // The controls, by their role.
  enum Control {
    edR = 10,
    edG,
    edB,
    edHtmlColor,
    EditDelphColor,
    ZoomOutButton,
    ZoomInButton,
    CopyHexButton,
    CopyDelphiButton,
    Brightnessbar,
    ForegroundButton,
    BackgroundButton,
    ContrastRatioLabel,
    ContrastAALabel,
    ContrastAALargeLabel,
    ContrastAAALabel,
    ContrastAAALargeLabel
  };
  HWND ControlWindow(Control control) const { return ::GetDlgItem(hwnd(), control); }
  std::wstring ControlText(Control control) const;
  int BrightnessPosition() const;
  void SetBrightnessPosition(int percent);  // as if the user moved the bar
  // The picker button's rectangle in client coordinates.
  RECT PickerButtonRect() const;
  RECT SwatchRect() const;
  COLORREF SwatchColour() const { return shown_.value_or(CLR_INVALID); }
  bool Picking() const { return picking_; }
  Magnifier& Zoom() { return magnifier_; }
  void ZoomOutClick();
  void ZoomInClick();
  void CopyClick();  // either copy button
  // The colour shown becomes the text (or background) colour of the contrast check.
  void ForegroundClick();
  void BackgroundClick();
  Colour Foreground() const { return foreground_; }
  Colour Background() const { return background_; }
  RECT ContrastPreviewRect() const;

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void CreateControls();
  int Scaled(int designPixels) const;
  RECT DesignRect(int left, int top, int width, int height) const;
  void ShowColour(std::optional<Colour> colour);
  void BrightnessChanged();
  void ShowContrast();
  void OnLeftButtonDown(POINT client);
  void OnMouseMove();
  void EndPick();
  void OnPaint();
  void OnDrawItem(const DRAWITEMSTRUCT& item);
  LRESULT OnControlColour(HDC dc, HWND control);
  void OnCommand(int id);
  bool PreTranslate(const MSG& message);

  std::optional<Colour> base_ = Colour{0};  // empty where the screen gave no colour
  std::optional<Colour> shown_ = Colour{0};
  Colour foreground_ = MakeColour(0, 0, 0);
  Colour background_ = MakeColour(0xFF, 0xFF, 0xFF);
  bool picking_ = false;
  bool closed_ = false;
  UINT dpi_ = 96;
  Magnifier magnifier_;
  win::UniqueCursor pickerCursor_;
  win::UniqueBitmap copyGlyph_;
  HWND tooltip_ = nullptr;
};

}  // namespace quilbo::tools
