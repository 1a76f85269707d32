#include "win/glyph_bitmaps.h"

#include <cstring>
#include <utility>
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

// Grey and faded, for disabled buttons.
uint32_t DisabledPixel(uint32_t p) {
  const uint32_t a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
  const uint32_t grey = 128 + (r * 30 + g * 59 + b * 11) / 100 / 2;
  return ((a * 2 / 5) << 24) | (grey << 16) | (grey << 8) | grey;
}

// An image list cuts a wide bitmap into images of its own width: one strip
// of every glyph side by side is one DIB and one add, where a bitmap per
// glyph cost a GDI round trip each (most of the bars' start-up cost).
UniqueImageList ImageListFromStrip(int size, int count, const std::vector<uint32_t>& strip) {
  UniqueImageList list(::ImageList_Create(size, size, ILC_COLOR32, count, 4));
  if (!list) return {};
  if (count == 0) return list;
  UniqueBitmap bitmap = MakeDibSection(size * count, size, strip);
  if (!bitmap || ::ImageList_Add(list.get(), bitmap.get(), nullptr) < 0) return {};
  return list;
}

GlyphImageLists MakeLists(std::span<const Glyph> glyphs, int size, bool withDisabled) {
  if (size < kSmallestGlyph) return {};
  const int count = static_cast<int>(glyphs.size());
  const size_t stripWidth = static_cast<size_t>(size) * glyphs.size();
  std::vector<uint32_t> normal(stripWidth * static_cast<size_t>(size));
  std::vector<uint32_t> disabled(withDisabled ? normal.size() : 0);
  for (int k = 0; k < count; ++k) {
    // Image lists premultiply 32-bit images themselves when they draw, as
    // they do for icons, so they are given straight alpha.
    const std::vector<uint32_t> pixels = StraightAlpha(DrawGlyph(glyphs[k], size));
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const uint32_t p = pixels[static_cast<size_t>(y) * size + x];
        const size_t at = static_cast<size_t>(y) * stripWidth + static_cast<size_t>(k) * size + x;
        normal[at] = p;
        if (withDisabled) disabled[at] = DisabledPixel(p);
      }
  }
  GlyphImageLists lists;
  lists.normal = ImageListFromStrip(size, count, normal);
  if (withDisabled) lists.disabled = ImageListFromStrip(size, count, disabled);
  return lists;
}

}  // namespace

GlyphImageLists MakeGlyphImageLists(std::span<const Glyph> glyphs, int size) {
  return MakeLists(glyphs, size, true);
}

UniqueImageList MakeGlyphImageList(std::span<const Glyph> glyphs, int size) {
  return std::move(MakeLists(glyphs, size, false).normal);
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
