/*
 * Checks the glyph bitmaps, glyph image lists, finder cursor and tree row icons by drawing each
 * one onto a white 32-bit canvas. The pixels read back are compared with DrawGlyph's premultiplied
 * image as it would look over white. WhiteCanvas owns a memory DC with a top-down DIB selected
 * into it. OverWhite turns an expected pixel into its on-screen colour, and Near allows a few
 * levels of rounding in each channel. Greyed lists must show no colour, keep open pixels white and
 * still mark dark solid ones; the cursor must have its hot spot and cross-hair arms in place.
 */
#include "win/glyph_bitmaps.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "portable/system_lists.h"
#include "win/tree_list.h"

namespace quilbo::win {
namespace {

// At drops the alpha byte and returns only the low 24 bits, which is why the checks compare
// against kWhite & 0xFFFFFF.
constexpr uint32_t kWhite = 0xFFFFFFFF;

// A white 32-bit canvas in a memory DC, to draw an image list, bitmap or cursor
// on and read back what the screen would show.
class WhiteCanvas {
 public:
  explicit WhiteCanvas(int size) : size_(size), dc_(::CreateCompatibleDC(nullptr)) {
    BITMAPINFO info{};
    // The negative height makes the DIB top-down, so pixel (x, y) sits at Bits()[y * size + x].
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), size, -size, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    bitmap_.reset(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits_, nullptr, 0));
    select_.emplace(dc_.get(), bitmap_.get());
    // The fill comes after selection and gives every pixel white colour with full alpha.
    for (int i = 0; i < size * size; ++i) Bits()[i] = kWhite;
  }
  HDC dc() const { return dc_.get(); }
  uint32_t At(int x, int y) {
    ::GdiFlush();
    return Bits()[y * size_ + x] & 0xFFFFFF;
  }

 private:
  uint32_t* Bits() { return static_cast<uint32_t*>(bits_); }
  int size_;
  UniqueMemoryDc dc_;
  UniqueBitmap bitmap_;
  void* bits_ = nullptr;
  // Declared last, so it is destroyed first, while the bitmap and DC it was made with still exist.
  std::optional<SelectGuard> select_;
};

// What a premultiplied pixel looks like over white.
uint32_t OverWhite(uint32_t premultiplied) {
  const uint32_t alpha = premultiplied >> 24;
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8)
    out |= (((premultiplied >> shift) & 0xFF) + (255 - alpha)) << shift;
  return out;
}

bool Near(uint32_t a, uint32_t b, int tolerance) {
  // Compares the three colour channels one at a time and ignores the top byte. It returns true
  // when no channel differs by more than tolerance.
  for (int shift = 0; shift < 24; shift += 8)
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) >
        tolerance)
      return false;
  return true;
}

TEST(GlyphBitmaps, BitmapIsATopDownDibWithThePremultipliedPixels) {
  for (int size : {16, 24, 32}) {
    UniqueBitmap bitmap = MakeGlyphBitmap(Glyph::Refresh, size);
    ASSERT_TRUE(bitmap);
    DIBSECTION dib{};
    ASSERT_EQ(::GetObjectW(bitmap.get(), sizeof dib, &dib), static_cast<int>(sizeof dib));
    EXPECT_EQ(dib.dsBm.bmWidth, size);
    EXPECT_EQ(dib.dsBm.bmHeight, size);
    EXPECT_EQ(dib.dsBm.bmBitsPixel, 32);
    const Image expected = DrawGlyph(Glyph::Refresh, size);
    const auto* bits = static_cast<const uint32_t*>(dib.dsBm.bmBits);
    ASSERT_NE(bits, nullptr);
    // Row 2 of the image must be the DIB's row 2 counted from the top.
    for (int i = 0; i < size * size; ++i) ASSERT_EQ(bits[i], expected.pixels[i]) << i;
  }
}

TEST(GlyphBitmaps, AlphaBlendOfTheBitmapShowsTheGlyphOverTheBackground) {
  const int size = 32;
  UniqueBitmap bitmap = MakeGlyphBitmap(Glyph::PickWindow, size);
  WhiteCanvas canvas(size);
  UniqueMemoryDc source(::CreateCompatibleDC(nullptr));
  SelectGuard select(source.get(), bitmap.get());
  // AC_SRC_ALPHA with a constant alpha of 255 blends by the bitmap's own per-pixel alpha, which
  // AlphaBlend takes as premultiplied. The result must therefore match OverWhite within 3 levels.
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  ASSERT_TRUE(::AlphaBlend(canvas.dc(), 0, 0, size, size, source.get(), 0, 0, size, size, blend));
  const Image image = DrawGlyph(Glyph::PickWindow, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      ASSERT_TRUE(Near(canvas.At(x, y), OverWhite(image.At(x, y)), 3)) << x << "," << y;
}

TEST(GlyphBitmaps, ImageListsDrawEachGlyphInPlaceNormalAndGreyed) {
  const Glyph glyphs[] = {Glyph::Save, Glyph::Search, Glyph::PickWindow, Glyph::Services};
  for (int size : {16, 24, 32}) {
    SCOPED_TRACE(size);
    GlyphImageLists lists = MakeGlyphImageLists(glyphs, size);
    ASSERT_TRUE(lists.normal);
    ASSERT_TRUE(lists.disabled);
    for (HIMAGELIST list : {lists.normal.get(), lists.disabled.get()}) {
      // Four glyphs were passed in, so each list must hold four images of the requested size.
      ASSERT_EQ(::ImageList_GetImageCount(list), 4);
      int cx = 0, cy = 0;
      ASSERT_TRUE(::ImageList_GetIconSize(list, &cx, &cy));
      EXPECT_EQ(cx, size);
      EXPECT_EQ(cy, size);
    }
    for (int i = 0; i < 4; ++i) {
      const Image image = DrawGlyph(glyphs[i], size);
      WhiteCanvas normal(size), disabled(size);
      ASSERT_TRUE(::ImageList_Draw(lists.normal.get(), i, normal.dc(), 0, 0, ILD_NORMAL));
      ASSERT_TRUE(::ImageList_Draw(lists.disabled.get(), i, disabled.dc(), 0, 0, ILD_NORMAL));
      for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
          const uint32_t pixel = image.At(x, y);
          ASSERT_TRUE(Near(normal.At(x, y), OverWhite(pixel), 4))
              << GlyphName(glyphs[i]) << " at " << x << "," << y << ": " << std::hex
              << normal.At(x, y) << " instead of " << OverWhite(pixel);
          // Greyed: no colour anywhere, the page through where the glyph is
          // open, and the glyph's dark solid pixels still marked.
          const uint32_t grey = disabled.At(x, y);
          const int r = (grey >> 16) & 0xFF, g = (grey >> 8) & 0xFF, b = grey & 0xFF;
          // A pixel counts as grey when its red, green and blue each differ from the next by at
          // most 2 levels.
          ASSERT_TRUE(std::abs(r - g) <= 2 && std::abs(g - b) <= 2)
              << GlyphName(glyphs[i]) << " greyed at " << x << "," << y << ": " << std::hex << grey;
          if ((pixel >> 24) == 0) {
            ASSERT_EQ(grey, kWhite & 0xFFFFFF) << x << "," << y;
          }
          // Fully opaque pixels whose green channel is below 0xC0 count as dark, and these must
          // not vanish into the white background.
          if ((pixel >> 24) == 0xFF && ((pixel >> 8) & 0xFF) < 0xC0) {
            ASSERT_NE(grey, kWhite & 0xFFFFFF) << x << "," << y;
          }
        }
    }
  }
}

TEST(GlyphBitmaps, FinderCursorHasItsHotSpotOnTheCrossHair) {
  for (int size : {32, 48}) {
    SCOPED_TRACE(size);
    UniqueCursor cursor = MakeFinderCursor(size);
    ASSERT_TRUE(cursor);
    ICONINFO info{};
    ASSERT_TRUE(::GetIconInfo(cursor.get(), &info));
    // GetIconInfo creates mask and colour bitmaps that the caller must free; wrapping them
    // releases both at the end of each pass.
    UniqueBitmap mask(info.hbmMask), colour(info.hbmColor);
    EXPECT_FALSE(info.fIcon);
    // The hot spot is (16, 16) for size 32 and (24, 24) for size 48.
    EXPECT_EQ(info.xHotspot, static_cast<DWORD>(size / 2));
    EXPECT_EQ(info.yHotspot, static_cast<DWORD>(size / 2));
    WhiteCanvas canvas(size);
    ASSERT_TRUE(::DrawIconEx(canvas.dc(), 0, 0, cursor.get(), size, size, 0, nullptr, DI_NORMAL));
    const int hot = size / 2;
    EXPECT_EQ(canvas.At(hot, hot), kWhite & 0xFFFFFF) << "the centre stays open";
    // Points a quarter of the size away from the centre must be black: (16, 24) and (24, 16) for
    // size 32.
    EXPECT_EQ(canvas.At(hot, hot + size / 4), 0u) << "an arm runs below the hot spot";
    EXPECT_EQ(canvas.At(hot + size / 4, hot), 0u) << "an arm runs right of the hot spot";
    EXPECT_EQ(canvas.At(1, 1), kWhite & 0xFFFFFF) << "the corners are transparent";
  }
}

TEST(GlyphBitmaps, SystemListRowIconsAreTheirToolBarGlyphs) {
  struct Case {
    int index;
    Glyph glyph;
  } cases[] = {{kDriverRowIcon, Glyph::Drivers}, {kProcessRowIcon, Glyph::Processes}};
  for (int size : {16, 24}) {
    UniqueImageList list = MakeTreeImageList(size);
    ASSERT_TRUE(list);
    ASSERT_EQ(::ImageList_GetImageCount(list.get()), kTreeImageCount);
    WhiteCanvas plain(size);
    // Image 9, drawn alone, is the comparison; each row icon must differ from it in at least one
    // pixel.
    ASSERT_TRUE(::ImageList_Draw(list.get(), 9, plain.dc(), 0, 0, ILD_NORMAL));
    for (const Case& c : cases) {
      WhiteCanvas canvas(size);
      ASSERT_TRUE(::ImageList_Draw(list.get(), c.index, canvas.dc(), 0, 0, ILD_NORMAL));
      const Image image = DrawGlyph(c.glyph, size);
      int covered = 0, differs = 0;
      for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
          const uint32_t alpha = image.At(x, y) >> 24;
          // Mostly covered pixels show the glyph, barely covered ones the background.
          if (alpha >= 128) {
            ++covered;
            ASSERT_TRUE(Near(canvas.At(x, y), OverWhite(image.At(x, y)), 4)) << x << "," << y;
          } else if (alpha == 0) {
            ASSERT_EQ(canvas.At(x, y), kWhite & 0xFFFFFF) << x << "," << y;
          }
          if (canvas.At(x, y) != plain.At(x, y)) ++differs;
        }
      }
      // More than an eighth of the pixels must be mostly covered, which means more than 32 at size
      // 16 and more than 72 at size 24. Pixels with alpha from 1 to 127 are checked against
      // neither colour.
      EXPECT_GT(covered, size * size / 8) << GlyphName(c.glyph);
      EXPECT_GT(differs, 0) << GlyphName(c.glyph);
    }
  }
}

}  // namespace
}  // namespace quilbo::win
