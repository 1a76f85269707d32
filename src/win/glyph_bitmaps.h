#pragma once
// The portable glyph drawings as Win32 images: bitmaps for menus, image lists
// for tool bars and the finder's cursor, each drawn at the pixel size the
// caller's DPI asks for.
#include <windows.h>
// commctrl.h needs windows.h first.
#include <commctrl.h>

#include <span>

#include "portable/glyphs.h"
#include "win/handles.h"

namespace quilbo::win {

// The glyph size for a display: `designSize` pixels at 96 DPI, scaled.
int GlyphSizeForDpi(int designSize, UINT dpi);

// A 32-bit top-down DIB section with premultiplied alpha, the form AlphaBlend
// and menu item bitmaps (MENUITEMINFO::hbmpItem) draw with transparency.
// Empty when the bitmap cannot be made.
UniqueBitmap MakeGlyphBitmap(Glyph glyph, int size);

// ILC_COLOR32 image lists holding `glyphs` in order, for tool bars: the
// glyphs as drawn, and grey and faded for TB_SETDISABLEDIMAGELIST (a tool bar
// draws 32-bit images of disabled buttons unchanged unless it has a list of
// its own).
struct GlyphImageLists {
  UniqueImageList normal;
  UniqueImageList disabled;
};
GlyphImageLists MakeGlyphImageLists(std::span<const Glyph> glyphs, int size);
// The same from strips drawn earlier, perhaps on another thread.
GlyphImageLists MakeGlyphImageLists(const GlyphStrips& strips);

// The cursor shown while the finder is dragged, its hot spot on the cross-hair's centre.
UniqueCursor MakeFinderCursor(int size);

// The colour picker's eyedropper, its hot spot on the tip in the lower-left corner.
UniqueCursor MakePickerCursor(int size);

}  // namespace quilbo::win
