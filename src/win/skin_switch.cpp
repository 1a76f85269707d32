/*
 * Keeps the current colour scheme as an index into BuiltInSkins() and lets windows follow it.
 * SwitchSkin stores the index and calls ApplySkin on each registered SkinAware object, working
 * from a copy of the list. The drawing helpers convert the 0xRRGGBB skin colours to GDI colours
 * and take brushes from a cache that lives for the whole run. On systems that have dark mode, the
 * frame and control helpers load DwmSetWindowAttribute and SetWindowTheme at run time. The
 * tool-bar custom-draw handler recolours captions and redraws drop-down arrows in the skin's
 * colours.
 */
#include "win/skin_switch.h"

#include <algorithm>
#include <map>
#include <vector>

#include <commctrl.h>

#include "win/dpi.h"
#include "win/handles.h"

namespace quilbo::win {

namespace {

// Every SkinAware object adds itself here when it is constructed and removes itself when
// destroyed, so the list holds only live objects.
std::vector<SkinAware*>& Listeners() {
  static std::vector<SkinAware*> listeners;
  return listeners;
}

// Starts at the standard skin, so CurrentSkin() is valid before any switch.
int& CurrentIndex() {
  static int index = kStandardSkin;
  return index;
}

// Wine's ntdll exports wine_get_version and Windows' ntdll does not, so finding that export tells
// the two apart. The check runs once.
bool RunsUnderWine() {
  static const bool wine =
      ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
  return wine;
}

// Windows 10 1809 (build 17763) brought the dark title bar and dark themes.
bool OffersDarkMode() {
  // RtlGetVersion reports the real system version regardless of the program's manifest; a return
  // of zero means success.
  static const bool offers = [] {
    if (RunsUnderWine()) return false;
    using RtlGetVersionFn = LONG(WINAPI*)(RTL_OSVERSIONINFOW*);
    auto rtlGetVersion = reinterpret_cast<RtlGetVersionFn>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
    RTL_OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    return rtlGetVersion && rtlGetVersion(&info) == 0 && info.dwMajorVersion >= 10 &&
           info.dwBuildNumber >= 17763;
  }();
  return offers;
}

// The search is limited to the System32 directory. A missing DLL or a missing export gives
// nullptr, and callers then leave the window as it is.
template <typename Fn>
Fn LoadSystemFunction(const wchar_t* dll, const char* name) {
  // The DLLs stay loaded for the run: the functions are used on every skin change.
  HMODULE module = ::LoadLibraryExW(dll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  return module ? reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(module, name)))
                : nullptr;
}

}  // namespace

SkinAware::SkinAware() { Listeners().push_back(this); }

SkinAware::~SkinAware() {
  auto& l = Listeners();
  l.erase(std::remove(l.begin(), l.end(), this), l.end());
}

int CurrentSkinIndex() { return CurrentIndex(); }

const Skin& CurrentSkin() { return BuiltInSkins()[static_cast<size_t>(CurrentIndex())]; }

// Out-of-range indices, negative ones included, fall back to kStandardSkin before the comparison.
// A bad index while the standard skin is current therefore does nothing.
void SwitchSkin(int index) {
  if (index < 0 || index >= static_cast<int>(BuiltInSkins().size())) index = kStandardSkin;
  if (index == CurrentIndex()) return;
  CurrentIndex() = index;
  // A copy is iterated, because a window reacting to the switch may open or close another
  // SkinAware window.
  auto listeners = Listeners();
  for (SkinAware* window : listeners) window->ApplySkin();
}

COLORREF ToColorRef(SkinColor color) {
  // Skin colours are 0xRRGGBB, while COLORREF keeps red in the low byte. For example, 0x102030
  // becomes RGB(0x10, 0x20, 0x30).
  return RGB((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
}

HBRUSH SkinBrush(SkinColor color) {
  // Six schemes of ten colours: the cache stays small.
  static std::map<SkinColor, Unique<GdiObjectTraits<HBRUSH>>> brushes;
  // operator[] adds an empty entry for a new colour; the brush is created the first time and
  // reused after that. If creation fails the entry stays empty, and the next call tries again.
  auto& brush = brushes[color];
  if (!brush) brush.reset(::CreateSolidBrush(ToColorRef(color)));
  return brush.get();
}

void ApplySkinToFrame(HWND window, const Skin& skin) {
  if (!OffersDarkMode()) return;
  using DwmSetWindowAttributeFn = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
  static const auto setAttribute =
      LoadSystemFunction<DwmSetWindowAttributeFn>(L"dwmapi.dll", "DwmSetWindowAttribute");
  if (!setAttribute) return;
  BOOL dark = skin.dark ? TRUE : FALSE;
  // 20 is DWMWA_USE_IMMERSIVE_DARK_MODE; builds before 18985 knew it as 19.
  if (FAILED(setAttribute(window, 20, &dark, sizeof dark)))
    setAttribute(window, 19, &dark, sizeof dark);
  // The window itself also gets the Explorer or dark Explorer theme, so its scroll bars follow the
  // scheme.
  ApplySkinToControl(window, skin);
}

void ApplySkinToControl(HWND control, const Skin& skin) {
  if (!OffersDarkMode()) return;
  using SetWindowThemeFn = HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR);
  static const auto setTheme =
      LoadSystemFunction<SetWindowThemeFn>(L"uxtheme.dll", "SetWindowTheme");
  if (setTheme) setTheme(control, skin.dark ? L"DarkMode_Explorer" : L"Explorer", nullptr);
}

void ApplySkinToList(HWND list, const Skin& skin) {
  // The list's background and its text background are set to the same colour, so row text shows no
  // band of another colour behind it.
  const COLORREF window = ToColorRef(skin.colors.window);
  ::SendMessageW(list, LVM_SETBKCOLOR, 0, static_cast<LPARAM>(window));
  ::SendMessageW(list, LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(window));
  ::SendMessageW(list, LVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(ToColorRef(skin.colors.text)));
  ApplySkinToControl(list, skin);
  ::InvalidateRect(list, nullptr, TRUE);
}

HBRUSH PrepareSkinnedDc(HDC dc, SkinColor background, SkinColor text) {
  ::SetBkColor(dc, ToColorRef(background));
  ::SetTextColor(dc, ToColorRef(text));
  // The brush comes from the cache, so the WM_CTLCOLOR* handler can return it without deleting it.
  return SkinBrush(background);
}

void DrawSkinnedFace(HDC dc, const RECT& bounds, bool pressed, const Skin& skin) {
  ::FillRect(dc, &bounds, SkinBrush(pressed ? skin.colors.selection : skin.colors.face));
  ::FrameRect(dc, &bounds, SkinBrush(skin.colors.border));
}

void DrawSkinnedButton(const DRAWITEMSTRUCT& item, const Skin& skin) {
  const SkinColors& c = skin.colors;
  const bool pressed = (item.itemState & ODS_SELECTED) != 0;
  const bool disabled = (item.itemState & ODS_DISABLED) != 0;
  RECT r = item.rcItem;
  DrawSkinnedFace(item.hDC, r, pressed, skin);
  // Captions longer than 127 characters are cut off; the buffer starts zeroed, so a failed read
  // draws nothing.
  wchar_t caption[128] = {};
  ::GetWindowTextW(item.hwndItem, caption, static_cast<int>(std::size(caption)));
  ::SetBkMode(item.hDC, TRANSPARENT);
  ::SetTextColor(item.hDC, ToColorRef(disabled  ? c.border
                                      : pressed ? c.selectionText
                                                : c.faceText));
  ::DrawTextW(item.hDC, caption, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  // The focus rectangle is drawn 3 pixels inside the face, so it does not touch the frame FillRect
  // drew.
  if (item.itemState & ODS_FOCUS) {
    ::InflateRect(&r, -3, -3);
    ::DrawFocusRect(item.hDC, &r);
  }
}

namespace {

// The arrow the bar draws on a drop-down button is in the system's text
// colour, which vanishes on a dark face: it is drawn again in the skin's.
void RedrawDropDownArrow(const NMTBCUSTOMDRAW& draw) {
  HWND bar = draw.nmcd.hdr.hwndFrom;
  TBBUTTONINFOW info{};
  info.cbSize = sizeof info;
  info.dwMask = TBIF_STYLE | TBIF_STATE;
  // TB_GETBUTTONINFOW returns -1 when the button is not found, and then nothing is redrawn.
  if (::SendMessageW(bar, TB_GETBUTTONINFOW, draw.nmcd.dwItemSpec,
                     reinterpret_cast<LPARAM>(&info)) < 0)
    return;
  // A whole drop-down button always shows an arrow. A split drop-down button shows one only when
  // the bar has TBSTYLE_EX_DRAWDDARROWS.
  const bool arrows = (info.fsStyle & BTNS_WHOLEDROPDOWN) ||
                      ((info.fsStyle & BTNS_DROPDOWN) &&
                       (::SendMessageW(bar, TB_GETEXTENDEDSTYLE, 0, 0) & TBSTYLE_EX_DRAWDDARROWS));
  if (!arrows) return;
  const SkinColors& c = CurrentSkin().colors;
  const int dpi = static_cast<int>(WindowDpi(bar));
  // Integer division gives scale 1 at 96 and 144 dpi and scale 2 at 192 dpi, with a minimum of 1.
  const int scale = std::max(1, dpi / 96);
  // The system's arrow: 5 x 3 pixels in the middle of the 11 pixels at the
  // button's right end. Its place is covered in the face colour first.
  const RECT& button = draw.nmcd.rc;
  const int zone = ::MulDiv(11, dpi, 96);
  // At 96 dpi the zone is 11 pixels and middleX is button.right - 6. The cover spans 9 x 7 pixels
  // around that point.
  const int middleX = button.right - zone / 2 - 1;
  const int middleY = (button.top + button.bottom) / 2;
  RECT cover{middleX - 4 * scale, middleY - 3 * scale, middleX + 5 * scale, middleY + 4 * scale};
  ::FillRect(draw.nmcd.hdc, &cover, SkinBrush(c.face));
  // A disabled button's arrow takes the border colour, as a disabled owner-drawn button's caption
  // does.
  const HBRUSH ink = SkinBrush((info.fsState & TBSTATE_ENABLED) ? c.faceText : c.border);
  // The rows are 5, 3 and 1 scale units wide, each one unit lower than the last, which draws a
  // downward triangle. At scale 1, row 0 runs from middleX - 2 to middleX + 3.
  for (int row = 0; row < 3; ++row) {
    const int top = middleY - scale + row * scale;
    RECT line{middleX - (2 - row) * scale, top, middleX + (3 - row) * scale, top + scale};
    ::FillRect(draw.nmcd.hdc, &line, ink);
  }
}

}  // namespace

LRESULT SkinToolBarCustomDraw(NMHDR* header) {
  auto* draw = reinterpret_cast<NMTBCUSTOMDRAW*>(header);
  switch (draw->nmcd.dwDrawStage) {
    // Asking for item notifications here is what makes the bar send CDDS_ITEMPREPAINT for each
    // button.
    case CDDS_PREPAINT:
      return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT:
      draw->clrText = ToColorRef(CurrentSkin().colors.faceText);
      draw->clrTextHighlight = ToColorRef(CurrentSkin().colors.faceText);
      // Default drawing with the skin's text colours, then a post-paint call so the arrow can be
      // redrawn over what the bar drew.
      return CDRF_DODEFAULT | CDRF_NOTIFYPOSTPAINT;
    case CDDS_ITEMPOSTPAINT:
      RedrawDropDownArrow(*draw);
      return CDRF_DODEFAULT;
    default:
      return CDRF_DODEFAULT;
  }
}

// GetClientRect is in client coordinates, so the fill covers the whole client area of the DC's
// window.
void EraseWithSkin(HWND window, HDC dc, SkinColor color) {
  RECT client{};
  ::GetClientRect(window, &client);
  ::FillRect(dc, &client, SkinBrush(color));
}

}  // namespace quilbo::win
