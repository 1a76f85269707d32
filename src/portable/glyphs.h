#pragma once
// The program's tool-bar and menu images, drawn by code at the exact pixel
// size asked for, so they stay sharp at every display scaling instead of
// being stretched from one bitmap.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace quilbo {

// Premultiplied BGRA as a 32-bit DIB with alpha wants it: each value is
// 0xAARRGGBB with the colour channels already multiplied by alpha; rows top-down.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;

  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Icons, cursors, image lists and PNG files want straight alpha.
std::vector<uint32_t> StraightAlpha(const Image& image);

enum class Glyph {
  Save,
  CopyToClipboard,
  Search,
  Refresh,
  Screenshot,
  TopMost,
  GenerateCode,
  ObjectInspector,
  PickWindow,  // the finder: a cross-hair in a circle
  ForegroundWindow,
  FollowFocus,
  UnderMouse,
  Windows,
  Processes,
  Drivers,
  Services,
  Tree,
  List,
  Expand,
  Collapse,
  Close,
  CropImage,
};
inline constexpr Glyph kAllGlyphs[] = {
    Glyph::Save,         Glyph::CopyToClipboard,
    Glyph::Search,       Glyph::Refresh,
    Glyph::Screenshot,   Glyph::TopMost,
    Glyph::GenerateCode, Glyph::ObjectInspector,
    Glyph::PickWindow,   Glyph::ForegroundWindow,
    Glyph::FollowFocus,  Glyph::UnderMouse,
    Glyph::Windows,      Glyph::Processes,
    Glyph::Drivers,      Glyph::Services,
    Glyph::Tree,         Glyph::List,
    Glyph::Expand,       Glyph::Collapse,
    Glyph::Close,        Glyph::CropImage,
};

std::string_view GlyphName(Glyph glyph);

// A size x size image; every glyph leaves the outermost pixel ring transparent.
// Throws std::invalid_argument below kSmallestGlyph.
inline constexpr int kSmallestGlyph = 8;
Image DrawGlyph(Glyph glyph, int size);

// Glyphs side by side in one row, straight alpha, as an image list takes
// them in one bitmap: `size` high, `size` × count wide. The second strip is
// the same greyed and faded, for disabled buttons. Empty below the smallest
// size a glyph is drawn at.
struct GlyphStrips {
  int size = 0;
  int count = 0;
  std::vector<uint32_t> normal;
  std::vector<uint32_t> disabled;
};
GlyphStrips DrawGlyphStrips(std::span<const Glyph> glyphs, int size);

// The cursor shown while the finder is dragged: a thin black cross-hair with
// a gap at its centre and a circle, outlined in white so it shows on any
// background. The hot spot is the cross-hair's centre.
struct CursorImage {
  Image image;
  int hotSpotX = 0;
  int hotSpotY = 0;
};
// Throws std::invalid_argument below kSmallestCursor.
inline constexpr int kSmallestCursor = 16;
CursorImage DrawFinderCursor(int size);

// The colour picker's cursor: an eyedropper, black outlined in white, its
// tip in the lower-left corner, which is the hot spot (x 0, y size - 1).
CursorImage DrawPickerCursor(int size);

}  // namespace quilbo
