// Writes every glyph at 16, 24, 32 and 48 px (and the 16 and 24 px images
// magnified, to judge single pixels) on a light and a dark background, plus
// the finder cursor, as one PNG to look at: glyph_sheet [out.png] [zoom].
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "portable/glyphs.h"
#include "portable/png_writer.h"

namespace {

using quilbo::Image;

// An opaque ARGB canvas stored row by row, width times height pixels; argb must be sized before
// drawing, and neither method checks that a rectangle stays inside it.
struct Sheet {
  int width, height;
  std::vector<uint32_t> argb;

  void FillRect(int x0, int y0, int w, int h, uint32_t colour) {
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) argb[static_cast<size_t>(y) * width + x] = colour;
  }
  // Composites a premultiplied image over what is there, magnified `zoom` times.
  void Put(const Image& image, int x0, int y0, int zoom = 1) {
    for (int y = 0; y < image.height * zoom; ++y) {
      for (int x = 0; x < image.width * zoom; ++x) {
        // Nearest-neighbour magnification: at zoom 4, output columns 0 to 3 all read source column
        // 0.
        const uint32_t src = image.At(x / zoom, y / zoom), alpha = src >> 24;
        uint32_t& dst = argb[static_cast<size_t>(y0 + y) * width + x0 + x];
        uint32_t out = 0xFF000000;
        for (int shift = 0; shift < 24; shift += 8) {
          // Premultiplied "over": the source plus the destination times (255 - alpha) / 255,
          // rounded by the 127. Example: source 64, alpha 128 and destination 255 give 64 + 32512
          // / 255 = 64 + 127 = 191.
          const uint32_t c =
              ((src >> shift) & 0xFF) + (((dst >> shift) & 0xFF) * (255 - alpha) + 127) / 255;
          // The clamp keeps a channel that exceeds its alpha from spilling into the next byte.
          out |= std::min<uint32_t>(c, 255) << shift;
        }
        dst = out;
      }
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  const std::string path = argc > 1 ? argv[1] : "/tmp/glyphs.png";
  // A zoom below 1, or one that atoi cannot parse, becomes 1.
  const int zoom = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
  const int sizes[] = {16, 24, 32, 48};
  // Each glyph row is 72 px high, the tallest picture in it: the 24 px glyph at 3 times (the 16 px
  // one at 4 times is 64).
  const int gap = 8, row = 72 + gap;
  // Gaps and the four sizes, then the two magnified copies: 8 + 120 + 32 + 64 + 8 + 72 + 8 = 312
  // px per panel.
  const int panelWidth = gap + (16 + 24 + 32 + 48) + 4 * gap + 64 + gap + 72 + gap;
  // One row per glyph, plus one for the finder cursors.
  const int rows = static_cast<int>(std::size(quilbo::kAllGlyphs)) + 1;
  Sheet sheet{2 * panelWidth, gap + rows * row, {}};
  sheet.argb.assign(static_cast<size_t>(sheet.width) * sheet.height, 0);
  const uint32_t backgrounds[] = {0xFFF3F3F3, 0xFF1F1F1F};
  for (int panel = 0; panel < 2; ++panel) {
    const int left = panel * panelWidth;
    sheet.FillRect(left, 0, panelWidth, sheet.height, backgrounds[panel]);
    int y = gap;
    for (quilbo::Glyph glyph : quilbo::kAllGlyphs) {
      int x = left + gap;
      for (int size : sizes) {
        sheet.Put(quilbo::DrawGlyph(glyph, size), x, y);
        x += size + gap;
      }
      sheet.Put(quilbo::DrawGlyph(glyph, 16), x, y, 4);
      x += 64 + gap;
      sheet.Put(quilbo::DrawGlyph(glyph, 24), x, y, 3);
      y += row;
    }
    int x = left + gap;
    for (int size : {32, 48, 64}) {
      sheet.Put(quilbo::DrawFinderCursor(size).image, x, y);
      x += size + gap;
    }
    sheet.Put(quilbo::DrawFinderCursor(32).image, x, y - 0, 2);
  }
  // The whole sheet is enlarged after it is composed, each pixel becoming a zoom by zoom block.
  if (zoom > 1) {
    Sheet big{sheet.width * zoom, sheet.height * zoom, {}};
    big.argb.resize(static_cast<size_t>(big.width) * big.height);
    for (int y = 0; y < big.height; ++y)
      for (int x = 0; x < big.width; ++x)
        big.argb[static_cast<size_t>(y) * big.width + x] =
            sheet.argb[static_cast<size_t>(y / zoom) * sheet.width + x / zoom];
    sheet = std::move(big);
  }
  if (!quilbo::WritePngFile(path, sheet.width, sheet.height, sheet.argb)) {
    std::fprintf(stderr, "glyph_sheet: cannot write %s\n", path.c_str());
    return 1;
  }
  std::printf("%s: %d x %d\n", path.c_str(), sheet.width, sheet.height);
  return 0;
}
