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

namespace {

// An image list cuts a wide bitmap into images of its own width: one strip
// of every glyph side by side is one DIB and one add, where a bitmap per
// glyph cost a GDI round trip each.
UniqueImageList ImageListFromStrip(int size, int count, const std::vector<uint32_t>& strip) {
  UniqueImageList list(::ImageList_Create(size, size, ILC_COLOR32, count, 4));
  if (!list) return {};
  if (count == 0) return list;
  UniqueBitmap bitmap = MakeDibSection(size * count, size, strip);
  if (!bitmap || ::ImageList_Add(list.get(), bitmap.get(), nullptr) < 0) return {};
  return list;
}

}  // namespace

GlyphImageLists MakeGlyphImageLists(const GlyphStrips& strips) {
  if (strips.size < kSmallestGlyph) return {};
  // Image lists premultiply 32-bit images themselves when they draw, as they
  // do for icons: the strips' straight alpha is what they take.
  return {ImageListFromStrip(strips.size, strips.count, strips.normal),
          ImageListFromStrip(strips.size, strips.count, strips.disabled)};
}

GlyphImageLists MakeGlyphImageLists(std::span<const Glyph> glyphs, int size) {
  return MakeGlyphImageLists(DrawGlyphStrips(glyphs, size));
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
