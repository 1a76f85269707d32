/*
 * Builds and runs the modal colour picker window. Create scales a fixed layout, drawn for 96 dpi,
 * to the owner's DPI, makes the child controls from the tables below, sets their texts and skin,
 * and shows black. A press on the picker button captures the mouse; each move then reads the
 * screen pixel under the pointer into base_, resets the brightness bar to 0 and shows the result
 * in shown_. A button release or loss of capture ends the pick. shown_ feeds the swatch, the text
 * fields and the foreground and background buttons, whose colours drive the contrast labels and
 * preview. RunModal runs its own message loop until Close sets closed_.
 */
#include "tools/colour_picker.h"

#include <commctrl.h>

#include "portable/texts/texts.h"
#include "win/clipboard.h"
#include "win/dpi.h"
#include "win/glyph_bitmaps.h"
#include "win/modal_loop.h"
#include "win/screen_placement.h"
#include "win/unicode.h"

namespace quilbo::tools {

namespace {

// Registered once by Create; the name is only used inside this file.
constexpr wchar_t kPickerClass[] = L"TfrmColorPicker";
// Client size in design pixels at 96 dpi; Create passes both through Scaled before sizing the
// frame.
constexpr int kClientWidth = 336, kClientHeight = 330;
// One frame colour for the swatch, the three byte markers and the contrast preview.
constexpr COLORREF kSwatchFrame = RGB(0x83, 0x83, 0x83);

// Static texts, by their translation keys.
enum Label { LabelHex = 30, LabelDelphi, LabelDarker, LabelLighter };
// The Label ids start at 30, above the Control ids (10 to 26), so labels and controls never share
// a dialog item id.
struct LabelRow {
  Label id;
  const char* key;
  int left, top, width;
  DWORD align;
};
// Positions are in design pixels; every label is 16 high, which CreateControls adds.
constexpr LabelRow kLabels[] = {
    {LabelHex, "LabelHex", 8, 89, 46, SS_LEFT},
    {LabelDelphi, "LabelDelphi", 8, 117, 46, SS_LEFT},
    {LabelDarker, "LabelDarker", 8, 146, 80, SS_LEFT},
    {LabelLighter, "LabelLighter", 97, 146, 80, SS_RIGHT},
};

// The contrast check: its buttons, the ratio, and one line per level.
constexpr int kContrastTop = 232;
// One pass-or-fail line of the contrast check, placed relative to kContrastTop.
struct ContrastLine {
  TfrmColorPicker::Control id;
  const char* key;
  int left, top;
};
// The order here must match the passes array in ShowContrast (aa, aaLarge, aaa, aaaLarge), which
// is indexed in step with this table.
constexpr ContrastLine kContrastLines[] = {
    {TfrmColorPicker::ContrastAALabel, "ContrastAA", 8, kContrastTop + 62},
    {TfrmColorPicker::ContrastAALargeLabel, "ContrastAALarge", 8, kContrastTop + 80},
    {TfrmColorPicker::ContrastAAALabel, "ContrastAAA", 172, kContrastTop + 62},
    {TfrmColorPicker::ContrastAAALargeLabel, "ContrastAAALarge", 172, kContrastTop + 80},
};

// Hints of the controls that have one, by their translation keys.
struct HintRow {
  int id;
  const char* key;
};
// Both copy buttons share one hint key, because both copy the same text (see CopyClick).
constexpr HintRow kHints[] = {
    {TfrmColorPicker::ZoomOutButton, "ZoomOutButton.Hint"},
    {TfrmColorPicker::ZoomInButton, "ZoomInButton.Hint"},
    {TfrmColorPicker::CopyHexButton, "CopyButton.Hint"},
    {TfrmColorPicker::CopyDelphiButton, "CopyButton.Hint"},
    {TfrmColorPicker::Brightnessbar, "Brightnessbar.Hint"},
    {TfrmColorPicker::ForegroundButton, "ForegroundButton.Hint"},
    {TfrmColorPicker::BackgroundButton, "BackgroundButton.Hint"},
};

// Where the byte fields sit, with the colour of the marker square beside each.
struct ByteField {
  TfrmColorPicker::Control id;
  int left;
  COLORREF marker;
};
// Each byte field sits kMarkerSize + 2 design pixels right of its marker; OnPaint draws the
// markers from this same table.
constexpr ByteField kByteFields[] = {
    {TfrmColorPicker::edR, 8, RGB(255, 0, 0)},
    {TfrmColorPicker::edG, 66, RGB(0, 255, 0)},
    {TfrmColorPicker::edB, 124, RGB(0, 0, 255)},
};
// Markers are drawn 4 design pixels below kByteFieldTop, so a 12-pixel square sits beside the
// 21-pixel field.
constexpr int kByteFieldTop = 56, kMarkerSize = 12;

std::wstring PickerText(const char* key) { return win::Widen(texts::kColorPicker.Text(key)); }

}  // namespace

// The window DC of the null window covers the whole screen, so the point is taken in screen
// coordinates.
std::optional<Colour> GetScreenPixel(POINT point) {
  win::WindowDc screen(nullptr);
  if (!screen) return std::nullopt;
  // GetPixel answers with all bits set where it has no colour.
  const COLORREF colour = ::GetPixel(screen.get(), point.x, point.y);
  // This also covers points that lie on no monitor.
  if (colour == CLR_INVALID) return std::nullopt;
  return Colour{colour};
}

// The picker lives on the stack for the whole modal run; if Create fails, the owner is never
// hidden.
void ShowColorPicker(HWND owner) {
  TfrmColorPicker picker;
  if (!picker.Create(owner)) return;
  // Only an owner that was visible before is hidden, and only that owner is shown again
  // afterwards.
  const bool ownerWasVisible = owner && ::IsWindowVisible(owner);
  if (ownerWasVisible) ::ShowWindow(owner, SW_HIDE);
  picker.RunModal();
  if (ownerWasVisible) ::ShowWindow(owner, SW_SHOW);
}

TfrmColorPicker::TfrmColorPicker() = default;
// The tooltip is kept as a raw handle, unlike the cursor and glyph wrappers, so it is destroyed
// here.
TfrmColorPicker::~TfrmColorPicker() {
  if (tooltip_) ::DestroyWindow(tooltip_);
}

// MulDiv rounds to the nearest pixel: 169 at 144 dpi is 253.5, which becomes 254.
int TfrmColorPicker::Scaled(int designPixels) const {
  return ::MulDiv(designPixels, static_cast<int>(dpi_), 96);
}

// The right and bottom edges are scaled, not the width and height, so neighbouring rectangles keep
// common edges after rounding: (8, 8, 169, 41) at 144 dpi gives left 12 and right 266.
RECT TfrmColorPicker::DesignRect(int left, int top, int width, int height) const {
  return RECT{Scaled(left), Scaled(top), Scaled(left + width), Scaled(top + height)};
}

// These three rectangles are shared by painting, hit testing and invalidation, so changing one
// moves all three uses together.
RECT TfrmColorPicker::SwatchRect() const { return DesignRect(8, 8, 169, 41); }
RECT TfrmColorPicker::PickerButtonRect() const { return DesignRect(196, 170, 49, 49); }
RECT TfrmColorPicker::ContrastPreviewRect() const {
  return DesignRect(118, kContrastTop, 110, 51);
}

bool TfrmColorPicker::Create(HWND owner) {
  // The static registers the class once per process; a failed registration stays failed for every
  // later picker.
  static const ATOM registered =
      RegisterWindowClass(kPickerClass, nullptr, nullptr, ::GetSysColorBrush(COLOR_BTNFACE));
  if (!registered) return false;
  // dpi_ must be set before the first Scaled call below.
  dpi_ = win::WindowDpi(owner);
  const DWORD style = WS_POPUP | WS_CAPTION | WS_CLIPCHILDREN;
  const DWORD exStyle = WS_EX_TOOLWINDOW | WS_EX_CONTROLPARENT;
  // The scaled client size is grown to a full window size, then centred on the primary screen.
  RECT frame{0, 0, Scaled(kClientWidth), Scaled(kClientHeight)};
  ::AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  const int x = (::GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  const int y = (::GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  if (!CreateWindowObject(exStyle, kPickerClass, L"", style, x, y, width, height, owner, nullptr))
    return false;
  // Controls are made before ApplyLanguage and ApplySkin, which set their texts and colours by id.
  win::KeepOnScreen(hwnd());
  CreateControls();
  ApplyLanguage();
  ApplySkin();
  // A new picker shows black with the bar in the middle.
  SetBrightnessPosition(0);
  return true;
}

void TfrmColorPicker::CreateControls() {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  const HFONT font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  // Each control's id is passed as its HMENU, which is how GetDlgItem and the WM_COMMAND handling
  // find it again.
  auto child = [&](const wchar_t* cls, DWORD style, DWORD exStyle, RECT r, int id) {
    HWND control =
        ::CreateWindowExW(exStyle, cls, L"", WS_CHILD | WS_VISIBLE | style, r.left, r.top,
                          r.right - r.left, r.bottom - r.top, hwnd(),
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return control;
  };
  for (const ByteField& field : kByteFields)
    child(WC_EDITW, ES_READONLY | ES_CENTER | WS_TABSTOP, WS_EX_CLIENTEDGE,
          DesignRect(field.left + kMarkerSize + 2, kByteFieldTop, 38, 21), field.id);
  child(WC_EDITW, ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE, DesignRect(56, 86, 95, 21),
        edHtmlColor);
  child(WC_EDITW, ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE, DesignRect(56, 114, 95, 21),
        EditDelphColor);
  // Owner-drawn, so OnDrawItem can put the copy glyph on them.
  for (Control copy : {CopyHexButton, CopyDelphiButton}) {
    const int top = copy == CopyHexButton ? 85 : 113;
    child(WC_BUTTONW, BS_OWNERDRAW | WS_TABSTOP, 0, DesignRect(155, top, 23, 23), copy);
  }
  for (const LabelRow& label : kLabels)
    child(WC_STATICW, label.align, 0, DesignRect(label.left, label.top, label.width, 16), label.id);
  // Range -100 to 100, ticks every 50 and a page step of 10; ChangeBrightness takes the position
  // as it is.
  HWND bar = child(TRACKBAR_CLASSW, TBS_HORZ | TBS_AUTOTICKS | WS_TABSTOP, 0,
                   DesignRect(8, 164, 169, 30), Brightnessbar);
  // Left darkens, right lightens, the middle is the colour picked.
  ::SendMessageW(bar, TBM_SETRANGEMIN, FALSE, -100);
  ::SendMessageW(bar, TBM_SETRANGEMAX, FALSE, 100);
  ::SendMessageW(bar, TBM_SETTICFREQ, 50, 0);
  ::SendMessageW(bar, TBM_SETPAGESIZE, 0, 10);
  child(WC_BUTTONW, BS_OWNERDRAW | WS_TABSTOP, 0, DesignRect(196, 134, 24, 22), ZoomInButton);
  ::SetWindowTextW(ControlWindow(ZoomInButton), L"+");
  child(WC_BUTTONW, BS_OWNERDRAW | WS_TABSTOP, 0, DesignRect(224, 134, 24, 22), ZoomOutButton);
  ::SetWindowTextW(ControlWindow(ZoomOutButton), L"−");  // a minus sign, as wide as the plus
  // The magnifier is created here but only shown once a pick begins.
  magnifier_.Create(hwnd(), DesignRect(196, 8, 104, 119));
  child(WC_BUTTONW, BS_OWNERDRAW | WS_TABSTOP, 0, DesignRect(8, kContrastTop, 102, 23),
        ForegroundButton);
  child(WC_BUTTONW, BS_OWNERDRAW | WS_TABSTOP, 0, DesignRect(8, kContrastTop + 28, 102, 23),
        BackgroundButton);
  child(WC_STATICW, SS_LEFT, 0, DesignRect(236, kContrastTop + 17, 92, 16), ContrastRatioLabel);
  for (const ContrastLine& line : kContrastLines)
    child(WC_STATICW, SS_LEFT, 0, DesignRect(line.left, line.top, 156, 16), line.id);
  magnifier_.SetLevel(kInitialZoomLevel);

  // Both images are sized for dpi_; OnPaint uses the same glyph size to centre the cursor on the
  // picker button.
  pickerCursor_ = win::MakePickerCursor(win::GlyphSizeForDpi(32, dpi_));
  copyGlyph_ = win::MakeGlyphBitmap(Glyph::CopyToClipboard, win::GlyphSizeForDpi(16, dpi_));

  // TTS_ALWAYSTIP lets hints show even when the picker is not the active window.
  tooltip_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd(),
                               nullptr, instance, nullptr);
}

// This can be called again when the language changes; it rewrites every text, including the
// contrast lines.
void TfrmColorPicker::ApplyLanguage() {
  ::SetWindowTextW(hwnd(), PickerText("TfrmColorPicker").c_str());
  for (const LabelRow& label : kLabels)
    ::SetDlgItemTextW(hwnd(), label.id, PickerText(label.key).c_str());
  ::SetDlgItemTextW(hwnd(), ForegroundButton, PickerText("ForegroundButton").c_str());
  ::SetDlgItemTextW(hwnd(), BackgroundButton, PickerText("BackgroundButton").c_str());
  ShowContrast();
  if (!tooltip_) return;
  // Each tool is deleted before it is added, so repeated calls replace a hint instead of adding a
  // second one.
  for (const HintRow& hint : kHints) {
    std::wstring text = PickerText(hint.key);
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    // The tool is identified by the control's window handle; TTF_SUBCLASS lets the tooltip watch
    // that control's mouse messages itself.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = hwnd();
    tool.uId = reinterpret_cast<UINT_PTR>(::GetDlgItem(hwnd(), hint.id));
    tool.lpszText = text.data();
    ::SendMessageW(tooltip_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    ::SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
}

void TfrmColorPicker::ApplySkin() {
  // This may be called before Create has made the window.
  if (!hwnd()) return;
  win::ApplySkinToFrame(hwnd(), win::CurrentSkin());
  ::RedrawWindow(hwnd(), nullptr, nullptr,
                 RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
}

// Texts longer than 63 characters are cut, because the buffer holds 64 including the terminator.
std::wstring TfrmColorPicker::ControlText(Control control) const {
  wchar_t text[64] = {};
  ::GetDlgItemTextW(hwnd(), control, text, static_cast<int>(std::size(text)));
  return text;
}

int TfrmColorPicker::BrightnessPosition() const {
  return static_cast<int>(::SendMessageW(ControlWindow(Brightnessbar), TBM_GETPOS, 0, 0));
}

// Setting the position by message raises no scroll notification, so BrightnessChanged is called
// directly.
void TfrmColorPicker::SetBrightnessPosition(int percent) {
  ::SendMessageW(ControlWindow(Brightnessbar), TBM_SETPOS, TRUE, percent);
  BrightnessChanged();
}

// With no base (an unreadable pixel), the bar changes nothing and the fields show the unreadable
// text.
void TfrmColorPicker::BrightnessChanged() {
  // Always from the colour picked, never from the bar's previous position.
  if (base_)
    ShowColour(ChangeBrightness(*base_, BrightnessPosition()));
  else
    ShowColour(std::nullopt);
}

void TfrmColorPicker::ShowContrast() {
  const ContrastVerdict verdict = JudgeContrast(foreground_, background_);
  ::SetDlgItemTextW(hwnd(), ContrastRatioLabel,
                    win::Widen(texts::kColorPicker.Text("LabelContrast") + " " +
                               RatioText(verdict.ratio) + ":1")
                        .c_str());
  // Indexed together with kContrastLines, so the two orders must agree.
  const bool passes[] = {verdict.aa, verdict.aaLarge, verdict.aaa, verdict.aaaLarge};
  for (size_t i = 0; i < std::size(kContrastLines); ++i) {
    const std::string text = texts::kColorPicker.Text(kContrastLines[i].key) + ": " +
                             texts::kColorPicker.Text(passes[i] ? "ContrastPass" : "ContrastFail");
    ::SetDlgItemTextW(hwnd(), kContrastLines[i].id, win::Widen(text).c_str());
  }
  // Only the preview is invalidated; OnPaint redraws it with the new foreground_ and background_.
  const RECT preview = ContrastPreviewRect();
  ::InvalidateRect(hwnd(), &preview, FALSE);
}

void TfrmColorPicker::ForegroundClick() {
  if (!shown_) return;
  // Only the low 24 bits, the red, green and blue bytes, are kept.
  foreground_ = *shown_ & 0xFFFFFFu;
  ShowContrast();
}

void TfrmColorPicker::BackgroundClick() {
  if (!shown_) return;
  background_ = *shown_ & 0xFFFFFFu;
  ShowContrast();
}

// shown_ is set before any painting, so the invalidated swatch paints the new colour, or the skin
// face when shown_ is empty.
void TfrmColorPicker::ShowColour(std::optional<Colour> colour) {
  shown_ = colour;
  const RECT swatch = SwatchRect();
  ::InvalidateRect(hwnd(), &swatch, FALSE);
  auto set = [&](Control control, const std::string& text) {
    ::SetDlgItemTextW(hwnd(), control, win::Widen(text).c_str());
  };
  if (!colour) {
    const std::string unreadable = texts::kColorPicker.Text("PixelUnreadable");
    set(edHtmlColor, unreadable);
    set(EditDelphColor, unreadable);
    for (Control byte : {edR, edG, edB}) set(byte, "--");
    return;
  }
  set(edHtmlColor, HtmlNotation(*colour));
  set(EditDelphColor, ConstantNotation(*colour));
  set(edR, ByteText(RedOf(*colour)));
  set(edG, ByteText(GreenOf(*colour)));
  set(edB, ByteText(BlueOf(*colour)));
}

// Presses outside the picker button are ignored; client coordinates come from WM_LBUTTONDOWN.
void TfrmColorPicker::OnLeftButtonDown(POINT client) {
  const RECT button = PickerButtonRect();
  if (!::PtInRect(&button, client)) return;
  picking_ = true;
  ::SetCursor(pickerCursor_.get());
  // Every move on the whole screen reaches the picker while it has the capture.
  ::SetCapture(hwnd());
  ::ShowWindow(magnifier_.hwnd(), SW_SHOW);
  magnifier_.SetActive(true);
  ::InvalidateRect(hwnd(), &button, FALSE);
}

// The pointer is read in screen coordinates, since GetScreenPixel works on the screen and the
// pointer may be far outside the picker.
void TfrmColorPicker::OnMouseMove() {
  if (!picking_) return;
  POINT pointer{};
  ::GetCursorPos(&pointer);
  // The base first: setting the bar shows the colour from it.
  base_ = GetScreenPixel(pointer);
  // Each new pixel resets the bar to its middle, so the colour shown is the pixel itself.
  SetBrightnessPosition(0);
}

// picking_ is cleared before ReleaseCapture, whose WM_CAPTURECHANGED re-enters this method and
// must then return at once.
void TfrmColorPicker::EndPick() {
  if (!picking_) return;
  picking_ = false;
  magnifier_.SetActive(false);
  // Capture is released only when the picker still holds it; on WM_CAPTURECHANGED another window
  // already has it.
  if (::GetCapture() == hwnd()) ::ReleaseCapture();
  const RECT button = PickerButtonRect();
  ::InvalidateRect(hwnd(), &button, FALSE);
}

// ZoomOut and ZoomIn compute the next level from the current one.
void TfrmColorPicker::ZoomOutClick() { magnifier_.SetLevel(ZoomOut(magnifier_.Level())); }
void TfrmColorPicker::ZoomInClick() { magnifier_.SetLevel(ZoomIn(magnifier_.Level())); }

void TfrmColorPicker::CopyClick() {
  // Both buttons copy the constant notation, whatever the field holds now.
  win::PutTextOnClipboard(hwnd(), ControlText(EditDelphColor));
}

// Only BN_CLICKED notifications reach here (see HandleMessage); other ids are ignored.
void TfrmColorPicker::OnCommand(int id) {
  switch (id) {
    case ZoomOutButton:
      ZoomOutClick();
      break;
    case ZoomInButton:
      ZoomInClick();
      break;
    case CopyHexButton:
    case CopyDelphiButton:
      CopyClick();
      break;
    case ForegroundButton:
      ForegroundClick();
      break;
    case BackgroundButton:
      BackgroundClick();
      break;
    default:
      break;
  }
}

void TfrmColorPicker::OnPaint() {
  win::PaintGuard paint(hwnd());
  const HDC dc = paint.dc();
  const RECT swatch = SwatchRect();
  win::UniqueBrush frame(::CreateSolidBrush(kSwatchFrame));
  const Skin& skin = win::CurrentSkin();
  // An empty shown_ paints the swatch in the skin's face colour.
  win::UniqueBrush fill(::CreateSolidBrush(shown_.value_or(win::ToColorRef(skin.colors.face))));
  ::FillRect(dc, &swatch, fill.get());
  ::FrameRect(dc, &swatch, frame.get());
  for (const ByteField& field : kByteFields) {
    const RECT marker = DesignRect(field.left, kByteFieldTop + 4, kMarkerSize, kMarkerSize);
    win::UniqueBrush markerFill(::CreateSolidBrush(field.marker));
    ::FillRect(dc, &marker, markerFill.get());
    ::FrameRect(dc, &marker, frame.get());
  }
  // The contrast preview: sample text in the foreground on the background.
  const RECT preview = ContrastPreviewRect();
  win::UniqueBrush previewFill(::CreateSolidBrush(background_));
  ::FillRect(dc, &preview, previewFill.get());
  ::FrameRect(dc, &preview, frame.get());
  {
    const std::wstring sample = PickerText("PreviewText");
    RECT text = preview;
    // The guard puts the previous font back at the end of this block.
    const win::SelectGuard font(dc, static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)));
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, foreground_);
    ::DrawTextW(dc, sample.c_str(), static_cast<int>(sample.size()), &text,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  RECT button = PickerButtonRect();
  // The button face is drawn pressed for as long as a pick lasts.
  win::DrawSkinnedFace(dc, button, picking_, skin);
  const int size = win::GlyphSizeForDpi(32, dpi_);
  ::DrawIconEx(dc, (button.left + button.right - size) / 2, (button.top + button.bottom - size) / 2,
               pickerCursor_.get(), size, size, 0, nullptr, DI_NORMAL);
}

// Every owner-drawn button gets the skinned face; only the two copy buttons also get the glyph.
void TfrmColorPicker::OnDrawItem(const DRAWITEMSTRUCT& item) {
  win::DrawSkinnedButton(item, win::CurrentSkin());
  if (item.CtlID != CopyHexButton && item.CtlID != CopyDelphiButton) return;
  const RECT face = item.rcItem;
  BITMAP glyph{};
  if (!copyGlyph_ || !::GetObjectW(copyGlyph_.get(), sizeof glyph, &glyph)) return;
  win::UniqueMemoryDc source(::CreateCompatibleDC(item.hDC));
  win::SelectGuard select(source.get(), copyGlyph_.get());
  // AC_SRC_ALPHA blends by the glyph's own alpha channel, centred on the face.
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  ::GdiAlphaBlend(item.hDC, (face.left + face.right - glyph.bmWidth) / 2,
                  (face.top + face.bottom - glyph.bmHeight) / 2, glyph.bmWidth, glyph.bmHeight,
                  source.get(), 0, 0, glyph.bmWidth, glyph.bmHeight, blend);
}

// Fields in the field colours (the byte fields are read-only, so they ask as
// statics); labels and the brightness bar on the face.
LRESULT TfrmColorPicker::OnControlColour(HDC dc, HWND control) {
  const SkinColors& c = win::CurrentSkin().colors;
  const int id = ::GetDlgCtrlID(control);
  // Ids 10 to 14 are the five edit fields; read-only edits ask through WM_CTLCOLORSTATIC, so both
  // messages come here.
  const bool field = id >= edR && id <= EditDelphColor;
  return reinterpret_cast<LRESULT>(field ? win::PrepareSkinnedDc(dc, c.field, c.fieldText)
                                         : win::PrepareSkinnedDc(dc, c.face, c.faceText));
}

LRESULT TfrmColorPicker::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      win::EraseWithSkin(hwnd(), reinterpret_cast<HDC>(wParam), win::CurrentSkin().colors.face);
      // The background is erased with the skin here, so the class brush is not used.
      return TRUE;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
      return OnControlColour(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_DRAWITEM:
      OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      // Owner-drawn buttons expect TRUE once they have been drawn.
      return TRUE;
    case WM_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED) OnCommand(LOWORD(wParam));
      return 0;
    case WM_HSCROLL:
      // Scroll messages from any other control are ignored.
      if (reinterpret_cast<HWND>(lParam) == ControlWindow(Brightnessbar)) BrightnessChanged();
      return 0;
    case WM_LBUTTONDOWN:
      // The coordinates are cast to short so points left of or above the client area stay
      // negative.
      OnLeftButtonDown(
          POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove();
      return 0;
    // Any button release, or losing capture to another window, ends the pick.
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_CAPTURECHANGED:
      EndPick();
      return 0;
    // While picking, the picker cursor replaces whatever the control under the pointer would set.
    case WM_SETCURSOR:
      if (picking_) {
        ::SetCursor(pickerCursor_.get());
        return TRUE;
      }
      return Default(message, wParam, lParam);
    // Closing hides the window instead of destroying it, so the loop in RunModal ends and the
    // object stays valid for ShowColorPicker.
    case WM_CLOSE:
      Close();
      return 0;
    default:
      return Default(message, wParam, lParam);
  }
}

// A close during a pick first ends it, releasing the capture.
void TfrmColorPicker::Close() {
  EndPick();
  closed_ = true;
  ::ShowWindow(hwnd(), SW_HIDE);
}

bool TfrmColorPicker::PreTranslate(const MSG& message) {
  // The picker sees key presses before its controls: Enter and Esc close it
  // from any field.
  if (message.message != WM_KEYDOWN && message.message != WM_CHAR) return false;
  // Keys meant for other windows pass through untouched.
  if (message.hwnd != hwnd() && !::IsChild(hwnd(), message.hwnd)) return false;
  const bool closing = message.message == WM_KEYDOWN
                           ? message.wParam == VK_RETURN || message.wParam == VK_ESCAPE
                           : message.wParam == L'\r' || message.wParam == 27;
  if (closing && message.message == WM_KEYDOWN) Close();
  return closing;
}

void TfrmColorPicker::RunModal() {
  // closed_ is cleared so the same picker can be run again after an earlier close.
  closed_ = false;
  ::ShowWindow(hwnd(), SW_SHOW);
  ::SetForegroundWindow(hwnd());
  // Quitting ends the picker too; the outer loop sees the quit as well.
  win::RunMessagesWhile([this] { return !closed_; },
                        [this](MSG& message) {
                          // IsDialogMessageW, called after PreTranslate, gives Tab navigation
                          // between the WS_TABSTOP controls.
                          return PreTranslate(message) || ::IsDialogMessageW(hwnd(), &message);
                        });
  // If the loop ends during a pick, the capture is released here.
  EndPick();
  ::ShowWindow(hwnd(), SW_HIDE);
}

}  // namespace quilbo::tools
