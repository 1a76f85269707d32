/*
 * Draws every glyph at each display size and checks the pixels: the image is exactly the requested
 * size, its outermost ring is clear, enough of it is solid, the colours are premultiplied, and
 * drawing is repeatable and distinct per glyph. Round and straight shapes are held to opposite
 * anti-aliasing rules, and thin curves are whole pixels at 16 but blended at 32. The strip tests
 * lay glyphs side by side with a greyed, fainter copy, and the cursor tests check hot spots and
 * shapes. Each pixel is a 32-bit value with alpha in the top byte and red, green and blue below
 * it.
 */
#include "portable/glyphs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace quilbo {
namespace {

// 100 %, 125 %, 150 %, 175 %, 200 %, 250 % and 300 % of 16 px.
constexpr int kSizes[] = {16, 20, 24, 28, 32, 40, 48};

// Alpha sits in the top 8 bits, so 0x80402010 gives 0x80.
uint32_t Alpha(uint32_t pixel) { return pixel >> 24; }

// Glyphs whose outline is a circle: their corners stay empty and their edges
// are curves, so anti-aliasing must show at every size above 16 px.
constexpr Glyph kRoundGlyphs[] = {Glyph::Refresh, Glyph::PickWindow, Glyph::Services};
// Glyphs made only of straight, axis-aligned strokes: snapping keeps every
// pixel fully covered or empty at every size.
constexpr Glyph kStraightGlyphs[] = {Glyph::Windows, Glyph::List, Glyph::Expand, Glyph::Collapse,
                                     Glyph::ObjectInspector};

// Labels failures with the glyph and size, for example "Refresh at 24".
std::string Where(Glyph glyph, int size) {
  return std::string(GlyphName(glyph)) + " at " + std::to_string(size);
}

TEST(Glyphs, EveryGlyphAtEverySizeIsDrawnInsideItsMargin) {
  for (Glyph glyph : kAllGlyphs) {
    for (int size : kSizes) {
      SCOPED_TRACE(Where(glyph, size));
      const Image image = DrawGlyph(glyph, size);
      ASSERT_EQ(image.width, size);
      ASSERT_EQ(image.height, size);
      // The pixel vector is row-major, one value per pixel, so a 24 px glyph holds 576 values.
      ASSERT_EQ(image.pixels.size(), static_cast<size_t>(size * size));
      int solid = 0;
      for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
          const uint32_t alpha = Alpha(image.At(x, y));
          // Counts pixels at least half opaque; the check after the loops needs at least a twelfth
          // of the box, 48 of 576 at 24 px.
          solid += alpha >= 128;
          // The outermost ring of pixels is the margin and must stay fully transparent.
          const bool border = x == 0 || y == 0 || x == size - 1 || y == size - 1;
          if (border) {
            EXPECT_EQ(alpha, 0u) << "pixel " << x << "," << y << " touches the margin";
          }
        }
      }
      // Recognisable: a real share of the box is solid, not a speck or a haze.
      EXPECT_GE(solid, size * size / 12);
    }
  }
}

TEST(Glyphs, PixelsArePremultiplied) {
  for (Glyph glyph : kAllGlyphs) {
    for (int size : kSizes) {
      SCOPED_TRACE(Where(glyph, size));
      // Premultiplied means no colour channel exceeds alpha: 0x80402010 passes because 0x40, 0x20
      // and 0x10 are all at most 0x80.
      for (uint32_t p : DrawGlyph(glyph, size).pixels) {
        const uint32_t alpha = Alpha(p);
        ASSERT_LE((p >> 16) & 0xFF, alpha);
        ASSERT_LE((p >> 8) & 0xFF, alpha);
        ASSERT_LE(p & 0xFF, alpha);
      }
    }
  }
}

TEST(Glyphs, DrawingTwiceGivesTheSamePixels) {
  for (Glyph glyph : kAllGlyphs) {
    // Two drawings of the same glyph at the same size must be identical, so drawing keeps no state
    // between calls.
    EXPECT_EQ(DrawGlyph(glyph, 24).pixels, DrawGlyph(glyph, 24).pixels) << GlyphName(glyph);
  }
}

TEST(Glyphs, NoTwoGlyphsLookTheSame) {
  // A set's insert reports false on a duplicate, which catches two glyphs with identical 16 px
  // images or a repeated name.
  std::set<std::vector<uint32_t>> seen;
  std::set<std::string_view> names;
  for (Glyph glyph : kAllGlyphs) {
    EXPECT_TRUE(seen.insert(DrawGlyph(glyph, 16).pixels).second) << GlyphName(glyph);
    EXPECT_TRUE(names.insert(GlyphName(glyph)).second) << GlyphName(glyph);
  }
}

TEST(Glyphs, RoundGlyphsHaveEmptyCornersAndSmoothEdges) {
  for (Glyph glyph : kRoundGlyphs) {
    for (int size : {24, 32, 48}) {
      SCOPED_TRACE(Where(glyph, size));
      const Image image = DrawGlyph(glyph, size);
      // The corner squares grow with the size: 4 x 4 at 24 px and 8 x 8 at 48 px, checked in all
      // four corners.
      const int corner = size / 6;
      for (int y = 0; y < corner; ++y) {
        for (int x = 0; x < corner; ++x) {
          EXPECT_EQ(Alpha(image.At(x, y)), 0u);
          EXPECT_EQ(Alpha(image.At(size - 1 - x, y)), 0u);
          EXPECT_EQ(Alpha(image.At(x, size - 1 - y)), 0u);
          EXPECT_EQ(Alpha(image.At(size - 1 - x, size - 1 - y)), 0u);
        }
      }
      // Partial pixels are those neither empty nor opaque; at 24 px at least 12 are needed.
      const auto partial = std::count_if(image.pixels.begin(), image.pixels.end(), [](uint32_t p) {
        return Alpha(p) != 0 && Alpha(p) != 255;
      });
      EXPECT_GE(partial, size / 2) << "curves are not anti-aliased";
    }
  }
}

TEST(Glyphs, StraightStrokesSnapToWholePixels) {
  for (Glyph glyph : kStraightGlyphs) {
    // This list leaves out the 28 px size that kSizes contains.
    for (int size : {16, 20, 24, 32, 40, 48}) {
      SCOPED_TRACE(Where(glyph, size));
      for (uint32_t p : DrawGlyph(glyph, size).pixels) {
        ASSERT_TRUE(Alpha(p) == 0 || Alpha(p) == 255);
      }
    }
  }
}

TEST(Glyphs, ThinCurvesAreWholePixelsAt16ButBlendedAbove) {
  // At 16 px every pixel of these glyphs is empty or opaque, while at 32 px at least one pixel
  // must be partly covered.
  for (Glyph glyph : {Glyph::Search, Glyph::Refresh, Glyph::PickWindow, Glyph::GenerateCode}) {
    SCOPED_TRACE(GlyphName(glyph));
    for (uint32_t p : DrawGlyph(glyph, 16).pixels) ASSERT_TRUE(Alpha(p) == 0 || Alpha(p) == 255);
    const Image large = DrawGlyph(glyph, 32);
    EXPECT_TRUE(std::any_of(large.pixels.begin(), large.pixels.end(),
                            [](uint32_t p) { return Alpha(p) != 0 && Alpha(p) != 255; }));
  }
}

TEST(Glyphs, StraightAlphaUndoesPremultiplication) {
  // The colours are premultiplied by alpha 0x80, about half, so straight alpha roughly doubles
  // each channel (0x40 becomes 0x80); opaque and fully clear pixels come back unchanged.
  const Image image{3, 1, {0x80402010, 0xFFFF8000, 0x00000000}};
  const std::vector<uint32_t> straight = StraightAlpha(image);
  const std::vector<uint32_t> expected = {0x80804020, 0xFFFF8000, 0x00000000};
  EXPECT_EQ(straight, expected);
}

TEST(Glyphs, StripsHoldEachGlyphInItsPlaceAndItsGreyedFaintCopy) {
  const Glyph glyphs[] = {Glyph::Save, Glyph::Refresh, Glyph::Services};
  for (int size : {16, 24}) {
    SCOPED_TRACE(size);
    // The strips place the glyphs in one row of width size times count: the normal strip holds
    // each glyph's straight-alpha pixels, the disabled strip a grey copy.
    const GlyphStrips strips = DrawGlyphStrips(glyphs, size);
    ASSERT_EQ(strips.size, size);
    ASSERT_EQ(strips.count, 3);
    const size_t width = static_cast<size_t>(size) * 3;
    ASSERT_EQ(strips.normal.size(), width * size);
    ASSERT_EQ(strips.disabled.size(), width * size);
    for (size_t k = 0; k < 3; ++k) {
      const std::vector<uint32_t> glyph = StraightAlpha(DrawGlyph(glyphs[k], size));
      for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
          // Index of pixel (x, y) of glyph k in the strip: at 16 px, k = 2, x = 1, y = 1 gives 48
          // + 32 + 1 = 81.
          const size_t at = static_cast<size_t>(y) * width + k * size + x;
          const uint32_t drawn = glyph[static_cast<size_t>(y) * size + x];
          ASSERT_EQ(strips.normal[at], drawn) << Where(glyphs[k], size) << " " << x << "," << y;
          const uint32_t grey = strips.disabled[at];
          ASSERT_EQ(grey & 0xFF, (grey >> 8) & 0xFF) << "no colour";
          ASSERT_EQ(grey & 0xFF, (grey >> 16) & 0xFF) << "no colour";
          // Integer arithmetic: opaque 255 becomes 102, and 0 stays 0.
          ASSERT_EQ(Alpha(grey), Alpha(drawn) * 2 / 5) << "fainter, and clear where the glyph is";
        }
    }
  }
  // Size 4 is too small to draw; the call must return an empty strip set rather than throw.
  EXPECT_EQ(DrawGlyphStrips(glyphs, 4).count, 0) << "too small to draw: empty, no exception";
}

// Walks from (x0, y0) by (dx, dy) until the ray leaves the image, counting every pixel with alpha
// over 200 whose 24-bit colour compares below 0x404040; the hits need not be contiguous.
uint32_t CountBlack(const Image& image, int x0, int y0, int dx, int dy) {
  uint32_t count = 0;
  for (int x = x0, y = y0; x >= 0 && y >= 0 && x < image.width && y < image.height;
       x += dx, y += dy) {
    const uint32_t p = image.At(x, y);
    count += Alpha(p) > 200 && (p & 0xFFFFFF) < 0x404040;
  }
  return count;
}

TEST(PickerCursor, HotSpotIsTheBlackTipInTheLowerLeftCorner) {
  for (int size : {16, 32, 48}) {
    SCOPED_TRACE(size);
    const CursorImage cursor = DrawPickerCursor(size);
    ASSERT_EQ(cursor.image.width, size);
    ASSERT_EQ(cursor.image.height, size);
    // The hot spot is the bottom-left pixel, which must be opaque black.
    EXPECT_EQ(cursor.hotSpotX, 0);
    EXPECT_EQ(cursor.hotSpotY, size - 1);
    EXPECT_EQ(cursor.image.At(0, size - 1), 0xFF000000u);
    // The dropper runs up to the right: black along the diagonal, the
    // opposite corners stay clear.
    EXPECT_GT(CountBlack(cursor.image, 0, size - 1, 1, -1), static_cast<uint32_t>(size / 2));
    EXPECT_EQ(Alpha(cursor.image.At(0, 0)), 0u);
    EXPECT_EQ(Alpha(cursor.image.At(size - 1, size - 1)), 0u);
  }
  // Sizes below kSmallestCursor throw std::invalid_argument.
  EXPECT_THROW(DrawPickerCursor(kSmallestCursor - 1), std::invalid_argument);
}

TEST(FinderCursor, HotSpotIsTheCentreOfTheCrossHair) {
  for (int size : {32, 48, 64}) {
    SCOPED_TRACE(size);
    const CursorImage cursor = DrawFinderCursor(size);
    ASSERT_EQ(cursor.image.width, size);
    ASSERT_EQ(cursor.image.height, size);
    // The hot spot is the centre, size / 2, so pixel 16,16 for a 32 px cursor.
    EXPECT_EQ(cursor.hotSpotX, size / 2);
    EXPECT_EQ(cursor.hotSpotY, size / 2);
    const int hx = cursor.hotSpotX, hy = cursor.hotSpotY;
    // The centre itself is left open so the target stays visible.
    EXPECT_EQ(Alpha(cursor.image.At(hx, hy)), 0u);
    // The four arms run along the hot spot's row and column, equally long.
    const uint32_t right = CountBlack(cursor.image, hx, hy, 1, 0);
    // For 32 px the right arm needs more than 8 black pixels, and the three other arms must count
    // exactly as many.
    EXPECT_GT(right, static_cast<uint32_t>(size / 4));
    EXPECT_EQ(CountBlack(cursor.image, hx, hy, -1, 0), right);
    EXPECT_EQ(CountBlack(cursor.image, hx, hy, 0, 1), right);
    EXPECT_EQ(CountBlack(cursor.image, hx, hy, 0, -1), right);
    // Every black pixel has a white neighbour within reach: the outline.
    for (int y = 1; y < size - 1; ++y) {
      for (int x = 1; x < size - 1; ++x) {
        const uint32_t p = cursor.image.At(x, y);
        // Only fully opaque, pure black pixels are checked.
        if (Alpha(p) < 255 || (p & 0xFFFFFF) != 0) continue;
        bool white = false;
        for (int ny = y - 2; ny <= y + 2; ++ny)
          for (int nx = x - 2; nx <= x + 2; ++nx)
            if (nx >= 0 && ny >= 0 && nx < size && ny < size)
              white |= (cursor.image.At(nx, ny) & 0xFFFFFF) >= 0xC0C0C0;
        ASSERT_TRUE(white) << "black pixel without outline at " << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace quilbo
