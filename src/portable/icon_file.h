#pragma once
// The byte layout of a single-image ICO file, as the icon writer produces it
// from an icon's colour image and AND mask.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace quilbo {

// The writer's colour-depth codes: 0 one bit, 1 four bits, 2 eight bits with
// the program's fixed palette, 4 thirty-two bits; 3 and every other value
// twenty-four bits.
struct ColourDepth {
  int bitsPerPixel = 24;
  int paletteEntries = 0;
};
ColourDepth DepthForCode(uint8_t code);

// Bytes of one pixel row, padded to a multiple of four.
uint32_t RowBytes(int width, int bitsPerPixel);

// BITMAPINFOHEADER's fields, in the file's order.
struct BitmapInfoHeader {
  uint32_t size = 40;
  int32_t width = 0;
  int32_t height = 0;
  uint16_t planes = 1;
  uint16_t bitCount = 0;
  uint32_t compression = 0;  // BI_RGB
  uint32_t sizeImage = 0;
  int32_t xPelsPerMeter = 0;
  int32_t yPelsPerMeter = 0;
  uint32_t clrUsed = 0;
  uint32_t clrImportant = 0;
};
inline constexpr uint32_t kBitmapInfoHeaderSize = 40;

// Fills the header for an image of the size in the code's depth; returns the
// header's size including its palette (40, plus 4 per palette entry).
uint32_t InitBitmapInfoHeader(BitmapInfoHeader& header, int width, int height, uint8_t code);
// The header's 40 bytes, little-endian.
std::array<uint8_t, kBitmapInfoHeaderSize> HeaderBytes(const BitmapInfoHeader& header);

// The fixed 256-entry palette of code 2, as RGBQUAD bytes (blue, green, red, 0):
// the sixteen standard colours and the four extra named ones at both ends,
// a 6 x 6 x 6 colour cube and a grey ramp between them.
std::span<const uint8_t, 1024> FixedPalette();

// One icon image: the colour header with its palette, the colour pixels and
// the AND mask (one bit per pixel, rows bottom-up, each padded to four bytes).
struct IconImage {
  BitmapInfoHeader header;          // height: the image's own height
  std::vector<uint8_t> palette;     // 4 bytes per entry of the code
  std::vector<uint8_t> colourBits;  // header.sizeImage bytes
  std::vector<uint8_t> maskBits;
};

// The largest icon side the directory entry can describe (256 is written as 0).
inline constexpr int kLargestIconSide = 256;
// The whole ICO file. Throws std::length_error for a side outside 1 to 256
// and std::invalid_argument when a buffer is shorter than the header says.
std::vector<uint8_t> IconFileBytes(const IconImage& image);

// A monochrome icon's mask bitmap holds the AND mask above the XOR image:
// given its one-bit rows bottom-up (width by 2 x height), the two halves.
struct MonoHalves {
  std::vector<uint8_t> andMask;
  std::vector<uint8_t> xorImage;
};
MonoHalves SplitMonoMaskRows(std::span<const uint8_t> rows, int width, int height);

// A 32-bit image whose every alpha byte is 0 was drawn without alpha: its
// transparency lives in the AND mask. Sets alpha 255 where the mask keeps the
// pixel and 0 where it clears it, so decoders that read the alpha channel
// show what the window system shows. Images with any alpha stay as they are.
void FillMissingAlpha(std::vector<uint8_t>& colourBits, std::span<const uint8_t> maskBits,
                      int width, int height);

}  // namespace quilbo
