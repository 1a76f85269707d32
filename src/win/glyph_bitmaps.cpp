#include "win/glyph_bitmaps.h"

#include <cstring>
#include <vector>

namespace quilbo::win {
namespace {

// A top-down 32-bit DIB section holding `pixels` (0xAARRGGBB in memory order B, G, R, A).
UniqueBitmap MakeDibSection(int width, int height, const std::vector<uint32_t>& pixels) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // negative: the first row is the top one
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  UniqueBitmap bitmap(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap || !bits) return {};
  std::memcpy(bits, pixels.data(), pixels.size() * sizeof(uint32_t));
  ::GdiFlush();
  return bitmap;
}

// A monochrome AND mask: set bits let the screen through where the image is
// (mostly) transparent, for displays that ignore the alpha channel.
UniqueBitmap MakeAndMask(const Image& image) {
  const int stride = (image.width + 15) / 16 * 2;  // rows of CreateBitmap bits are WORD-aligned
  std::vector<uint8_t> bits(static_cast<size_t>(stride) * image.height, 0);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if ((image.At(x, y) >> 24) < 128)
        bits[static_cast<size_t>(y) * stride + x / 8] |= 0x80 >> (x % 8);
  return UniqueBitmap(::CreateBitmap(image.width, image.height, 1, 1, bits.data()));
}

}  // namespace

int GlyphSizeForDpi(int designSize, UINT dpi) {
  return ::MulDiv(designSize, dpi ? static_cast<int>(dpi) : 96, 96);
}

UniqueBitmap MakeGlyphBitmap(Glyph glyph, int size) {
  if (size < kSmallestGlyph) return {};  // the drawing refuses such sizes; no exception here
  Image image = DrawGlyph(glyph, size);
  return MakeDibSection(image.width, image.height, image.pixels);
}

UniqueImageList MakeGlyphImageList(std::span<const Glyph> glyphs, int size, GlyphLook look) {
  if (size < kSmallestGlyph) return {};
  UniqueImageList list(
      ::ImageList_Create(size, size, ILC_COLOR32, static_cast<int>(glyphs.size()), 4));
  if (!list) return {};
  for (Glyph glyph : glyphs) {
    // Image lists premultiply 32-bit images themselves when they draw, as
    // they do for icons, so they are given straight alpha.
    const Image image = DrawGlyph(glyph, size);
    std::vector<uint32_t> pixels = StraightAlpha(image);
    if (look == GlyphLook::Disabled) {
      // Grey and faded: a tool bar draws 32-bit images of disabled buttons
      // unchanged unless it is given a list of their own.
      for (uint32_t& p : pixels) {
        uint32_t a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        uint32_t grey = (r * 30 + g * 59 + b * 11) / 100;
        grey = 128 + grey / 2;
        p = ((a * 2 / 5) << 24) | (grey << 16) | (grey << 8) | grey;
      }
    }
    UniqueBitmap bitmap = MakeDibSection(image.width, image.height, pixels);
    if (!bitmap || ::ImageList_Add(list.get(), bitmap.get(), nullptr) < 0) return {};
  }
  return list;
}

namespace {

UniqueCursor MakeCursor(const CursorImage& cursor) {
  // Icons and cursors keep straight alpha, like the .cur file format.
  UniqueBitmap colour =
      MakeDibSection(cursor.image.width, cursor.image.height, StraightAlpha(cursor.image));
  UniqueBitmap mask = MakeAndMask(cursor.image);
  if (!colour || !mask) return {};
  ICONINFO info{};
  info.fIcon = FALSE;
  info.xHotspot = static_cast<DWORD>(cursor.hotSpotX);
  info.yHotspot = static_cast<DWORD>(cursor.hotSpotY);
  info.hbmMask = mask.get();
  info.hbmColor = colour.get();
  // CreateIconIndirect copies both bitmaps; ours are freed on return.
  return UniqueCursor(::CreateIconIndirect(&info));
}

}  // namespace

UniqueCursor MakeFinderCursor(int size) {
  if (size < kSmallestCursor) return {};
  return MakeCursor(DrawFinderCursor(size));
}

UniqueCursor MakePickerCursor(int size) {
  if (size < kSmallestCursor) return {};
  return MakeCursor(DrawPickerCursor(size));
}

}  // namespace quilbo::win
