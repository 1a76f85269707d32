#pragma once
// The colour scheme every window draws with. A window that paints anything
// itself derives from SkinAware, asks CurrentSkin() for its colours and is
// told when the user picks another scheme, the way a language switch re-labels
// every open window.
#include <windows.h>

#include "portable/skins.h"

namespace quilbo::win {

class SkinAware {
 public:
  SkinAware(const SkinAware&) = delete;
  SkinAware& operator=(const SkinAware&) = delete;
  // Takes up CurrentSkin(): brushes, control colours, a repaint.
  virtual void ApplySkin() = 0;

 protected:
  SkinAware();
  virtual ~SkinAware();
};

int CurrentSkinIndex();
const Skin& CurrentSkin();

// Makes the skin current and tells every live SkinAware window. An index
// outside the table gives the standard look; nothing happens when the skin
// already is the current one.
void SwitchSkin(int index);

COLORREF ToColorRef(SkinColor color);

// One solid brush per colour for the whole run, for WM_CTLCOLOR* answers and
// fills; the caller never deletes it.
HBRUSH SkinBrush(SkinColor color);

// The frame and the system-drawn controls in the scheme's brightness: on
// Windows 10 and 11 a dark skin asks for the dark title bar and the dark
// control themes; a light one gives them back. Under Wine nothing happens,
// as it offers neither.
void ApplySkinToFrame(HWND window, const Skin& skin);
void ApplySkinToControl(HWND control, const Skin& skin);

// A report list in the scheme: its background, its rows' text and, on
// Windows 10 and 11, the dark theme of a dark scheme.
void ApplySkinToList(HWND list, const Skin& skin);

// A WM_ERASEBKGND answer: the whole client area in one skin colour.
void EraseWithSkin(HWND window, HDC dc, SkinColor color);

// The colours a WM_CTLCOLOR* answer sets on the DC; returns the brush.
HBRUSH PrepareSkinnedDc(HDC dc, SkinColor background, SkinColor text);

// A button's face without its caption: filled, framed, the selection colour
// while pressed.
void DrawSkinnedFace(HDC dc, const RECT& bounds, bool pressed, const Skin& skin);

// A push button (BS_OWNERDRAW) in the skin's face colours.
void DrawSkinnedButton(const DRAWITEMSTRUCT& item, const Skin& skin);

// The answer to a tool bar's NM_CUSTOMDRAW: captions in the skin's face text
// colour, so they stay readable on a dark face.
LRESULT SkinToolBarCustomDraw(NMHDR* header);

}  // namespace quilbo::win
