/*
 * Builds icon files in memory and checks them byte by byte. A colour-depth code fixes the bits per
 * pixel, the palette size and the header size; rows are padded to four bytes; and the file is a
 * 22-byte start (header plus one directory entry), followed by the bitmap header, palette, colour
 * bits and mask. Oversized images and short buffers must throw. Further tests cover the fixed
 * 256-colour palette, splitting a monochrome icon's doubled bitmap into its XOR and AND halves,
 * and filling a missing alpha channel from the mask.
 */
#include "portable/icon_file.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace quilbo {
namespace {

// Reads little-endian: bytes 0x36, 0x10 give 0x1036.
uint32_t Read16(const std::vector<uint8_t>& b, size_t at) { return b[at] | (b[at + 1] << 8); }
uint32_t Read32(const std::vector<uint8_t>& b, size_t at) {
  return Read16(b, at) | (Read16(b, at + 2) << 16);
}

// An icon image of the code's depth whose bytes are all `fill`, with a clear mask.
IconImage Image(int width, int height, uint8_t code, uint8_t fill = 0x5A) {
  // The header size returned, minus kBitmapInfoHeaderSize, is the palette's byte count; the mask
  // is 1 bit per pixel in padded rows, so 16 x 16 gives 4 bytes times 16 = 64.
  IconImage image;
  const uint32_t headerSize = InitBitmapInfoHeader(image.header, width, height, code);
  image.palette.assign(headerSize - kBitmapInfoHeaderSize, 0x11);
  image.colourBits.assign(image.header.sizeImage, fill);
  image.maskBits.assign(RowBytes(width, 1) * static_cast<uint32_t>(height), 0);
  return image;
}

// The header grows by 4 bytes per palette entry: 2 entries give 48, 16 give 104 and 256 give 1064.
// At 32 px a row takes 4 bytes at 1 bit and 96 at 24 bits, hence 128 and 3072. Codes 5 and 255
// give the same result as code 3.
TEST(IconFile, CodesGiveDepthPaletteAndHeaderSize) {
  struct Case {
    int code, bits, entries, headerSize;
    uint32_t imageSize32;  // image bytes of a 32 x 32 picture
  };
  const Case cases[] = {
      {0, 1, 2, 48, 128},   {1, 4, 16, 104, 512}, {2, 8, 256, 1064, 1024}, {3, 24, 0, 40, 3072},
      {4, 32, 0, 40, 4096}, {5, 24, 0, 40, 3072}, {255, 24, 0, 40, 3072},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const ColourDepth depth = DepthForCode(static_cast<uint8_t>(c.code));
    EXPECT_EQ(depth.bitsPerPixel, c.bits);
    EXPECT_EQ(depth.paletteEntries, c.entries);
    BitmapInfoHeader header;
    EXPECT_EQ(InitBitmapInfoHeader(header, 32, 32, static_cast<uint8_t>(c.code)),
              static_cast<uint32_t>(c.headerSize));
    EXPECT_EQ(header.bitCount, c.bits);
    EXPECT_EQ(header.clrUsed, static_cast<uint32_t>(c.entries));
    EXPECT_EQ(header.clrImportant, static_cast<uint32_t>(c.entries));
    EXPECT_EQ(header.sizeImage, c.imageSize32);
    EXPECT_EQ(header.planes, 1);
  }
}

TEST(IconFile, RowsArePaddedToFourBytes) {
  struct Case {
    int width, bits;
    uint32_t bytes;
  };
  // For example, 33 px at 1 bit is 33 bits, which needs 5 bytes and pads to 8; 5 px at 24 bits is
  // 15 bytes, padded to 16.
  const Case cases[] = {{1, 1, 4},   {32, 1, 4},  {33, 1, 8},   {7, 4, 4},
                        {9, 4, 8},   {3, 8, 4},   {5, 8, 8},    {1, 24, 4},
                        {5, 24, 16}, {3, 32, 12}, {256, 1, 32}, {256, 32, 1024}};
  for (const Case& c : cases)
    EXPECT_EQ(RowBytes(c.width, c.bits), c.bytes) << c.width << " px at " << c.bits;
  BitmapInfoHeader header;
  // 5 px at 24 bits gives 16-byte rows, and a height of -3 counts as 3 rows, so 48 bytes.
  InitBitmapInfoHeader(header, 5, -3, 3);  // a top-down height counts by its size
  EXPECT_EQ(header.sizeImage, 48u);
}

TEST(IconFile, ThirtyTwoBitIconOf32PixelsIs4286Bytes) {
  const std::vector<uint8_t> file = IconFileBytes(Image(32, 32, 4));
  // 4286 = 22 + 40 header bytes + 4096 colour bytes + 128 mask bytes (32 rows of 4).
  ASSERT_EQ(file.size(), 4286u);
  // Reserved 0, type 1 and one image in the directory.
  EXPECT_EQ(Read16(file, 0), 0u);
  EXPECT_EQ(Read16(file, 2), 1u);
  EXPECT_EQ(Read16(file, 4), 1u);
  EXPECT_EQ(file[6], 32);
  EXPECT_EQ(file[7], 32);
  EXPECT_EQ(file[8], 0);  // colour count
  EXPECT_EQ(file[9], 0);
  EXPECT_EQ(Read16(file, 10), 1u);
  EXPECT_EQ(Read16(file, 12), 32u);
  // The image size excludes the 22 leading bytes, and the image data starts right after them at
  // offset 22.
  EXPECT_EQ(Read32(file, 14), 4264u);
  EXPECT_EQ(Read32(file, 18), 22u);
  // The stored header describes colour image and mask together.
  EXPECT_EQ(Read32(file, 22), 40u);
  EXPECT_EQ(Read32(file, 26), 32u);
  // The stored height is 64, twice the picture's height.
  EXPECT_EQ(Read32(file, 30), 64u);
  EXPECT_EQ(Read16(file, 34), 1u);
  EXPECT_EQ(Read16(file, 36), 32u);
  EXPECT_EQ(Read32(file, 38), 0u);
  EXPECT_EQ(Read32(file, 42), 4096u);
  // The colour bits start at 62 = 22 + 40 for this palette-less depth.
  EXPECT_EQ(file[62], 0x5A);
  EXPECT_EQ(file[62 + 4095], 0x5A);
  EXPECT_EQ(file[62 + 4096], 0);  // the mask follows
}

TEST(IconFile, DirectoryEntryFollowsTheCode) {
  struct Case {
    int code, width, height;
    uint8_t colourCount;
    uint16_t bitCount;
    size_t fileSize;
  };
  // Mask rows are 4 bytes at 16 px, 8 bytes at 48 px (6 padded) and 32 bytes at 256 px. A width or
  // height of 256 is stored as 0 in its one-byte directory field.
  const Case cases[] = {
      {0, 16, 16, 2, 1, 22 + 48 + 64 + 64},     {1, 16, 16, 16, 4, 22 + 104 + 128 + 64},
      {2, 16, 16, 0, 8, 22 + 1064 + 256 + 64},  {3, 16, 16, 0, 24, 22 + 40 + 768 + 64},
      {9, 48, 24, 0, 24, 22 + 40 + 3456 + 192}, {4, 256, 256, 0, 32, 22 + 40 + 262144 + 8192},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const auto file = IconFileBytes(Image(c.width, c.height, static_cast<uint8_t>(c.code)));
    ASSERT_EQ(file.size(), c.fileSize);
    EXPECT_EQ(file[6], c.width == 256 ? 0 : c.width);
    EXPECT_EQ(file[7], c.height == 256 ? 0 : c.height);
    EXPECT_EQ(file[8], c.colourCount);
    EXPECT_EQ(Read16(file, 12), c.bitCount);
    EXPECT_EQ(Read32(file, 14), c.fileSize - 22);
    // Offset 22 + 32 is the stored header's colours-used field.
    EXPECT_EQ(Read32(file, 22 + 32), static_cast<uint32_t>(DepthForCode(c.code).paletteEntries));
  }
}

TEST(IconFile, RefusesSizesTheDirectoryCannotHold) {
  // Any width or height above 256 throws std::length_error, and so does a default, empty image.
  for (auto [width, height] : {std::pair{257, 16}, {16, 257}, {300, 300}}) {
    IconImage image = Image(16, 16, 4);
    image.header.width = width;
    image.header.height = height;
    EXPECT_THROW(IconFileBytes(image), std::length_error) << width << " x " << height;
  }
  IconImage empty;
  EXPECT_THROW(IconFileBytes(empty), std::length_error);
  IconImage shortBits = Image(16, 16, 4);
  // Colour bits shorter than the header's image size, or a missing mask, throw
  // std::invalid_argument instead.
  shortBits.colourBits.resize(100);
  EXPECT_THROW(IconFileBytes(shortBits), std::invalid_argument);
  IconImage shortMask = Image(16, 16, 4);
  shortMask.maskBits.clear();
  EXPECT_THROW(IconFileBytes(shortMask), std::invalid_argument);
}

TEST(IconFile, FixedPaletteKeepsTheNamedColoursAtBothEnds) {
  const auto palette = FixedPalette();
  struct Entry {
    int index;
    uint8_t red, green, blue;
  };
  const Entry entries[] = {
      {0, 0, 0, 0},
      {1, 0x80, 0, 0},
      {2, 0, 0x80, 0},
      {3, 0x80, 0x80, 0},
      {4, 0, 0, 0x80},
      {5, 0x80, 0, 0x80},
      {6, 0, 0x80, 0x80},
      {7, 0xC0, 0xC0, 0xC0},
      {8, 0xC0, 0xDC, 0xC0},
      {9, 0xA6, 0xCA, 0xF0},
      {246, 0xFF, 0xFB, 0xF0},
      {247, 0xA0, 0xA0, 0xA4},
      {248, 0x80, 0x80, 0x80},
      {249, 0xFF, 0, 0},
      {250, 0, 0xFF, 0},
      {251, 0xFF, 0xFF, 0},
      {252, 0, 0, 0xFF},
      {253, 0xFF, 0, 0xFF},
      {254, 0, 0xFF, 0xFF},
      {255, 0xFF, 0xFF, 0xFF},
  };
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.index);
    // Each entry takes 4 bytes in blue, green, red order with a zero fourth byte, which the loop
    // after this one checks over all 256 entries.
    EXPECT_EQ(palette[e.index * 4], e.blue);
    EXPECT_EQ(palette[e.index * 4 + 1], e.green);
    EXPECT_EQ(palette[e.index * 4 + 2], e.red);
    EXPECT_EQ(palette[e.index * 4 + 3], 0);
  }
  for (int i = 0; i < 256; ++i) EXPECT_EQ(palette[i * 4 + 3], 0) << i;
}

TEST(IconFile, MonoMaskSplitsIntoAndMaskAboveXorImage) {
  // A 8 x 2 icon: its mask bitmap is 8 x 4, rows bottom-up, 4 bytes per row.
  const std::vector<uint8_t> rows = {
      0x0F, 0, 0, 0,  // picture row 3: XOR image, lower row
      0xF0, 0, 0, 0,  // picture row 2: XOR image, upper row
      0x81, 0, 0, 0,  // picture row 1: AND mask, lower row
      0x18, 0, 0, 0,  // picture row 0: AND mask, upper row
  };
  // 8 px at 1 bit is padded to 4-byte rows, and the height is doubled to 4 rows. Because rows are
  // bottom-up, the first two stored rows are the XOR image and the last two are the AND mask. Only
  // 12 bytes, three rows, must throw.
  const MonoHalves halves = SplitMonoMaskRows(rows, 8, 2);
  EXPECT_EQ(halves.xorImage, (std::vector<uint8_t>{0x0F, 0, 0, 0, 0xF0, 0, 0, 0}));
  EXPECT_EQ(halves.andMask, (std::vector<uint8_t>{0x81, 0, 0, 0, 0x18, 0, 0, 0}));
  EXPECT_THROW(SplitMonoMaskRows({rows.data(), 12}, 8, 2), std::invalid_argument);
}

TEST(IconFile, MissingAlphaComesFromTheMask) {
  // 2 x 2 pixels; the mask clears the first pixel of the first stored row.
  std::vector<uint8_t> colour(16, 0x40);
  // Four bytes per pixel with alpha at offset 3, cleared here so the image has no alpha.
  for (size_t i = 3; i < colour.size(); i += 4) colour[i] = 0;
  // 0x80 is the highest bit of the first mask row, which covers the first pixel: that pixel ends
  // with alpha 0 and the rest with 0xFF.
  const std::vector<uint8_t> mask = {0x80, 0, 0, 0, 0x00, 0, 0, 0};
  FillMissingAlpha(colour, mask, 2, 2);
  EXPECT_EQ(colour[3], 0);
  EXPECT_EQ(colour[7], 0xFF);
  EXPECT_EQ(colour[11], 0xFF);
  EXPECT_EQ(colour[15], 0xFF);
  EXPECT_EQ(colour[0], 0x40) << "colours stay";

  std::vector<uint8_t> withAlpha(16, 0);
  // Any non-zero alpha means the image already has alpha, so nothing is changed.
  withAlpha[7] = 0x80;  // one pixel already has alpha: the image keeps its own
  const std::vector<uint8_t> before = withAlpha;
  FillMissingAlpha(withAlpha, mask, 2, 2);
  EXPECT_EQ(withAlpha, before);
}

}  // namespace
}  // namespace quilbo
