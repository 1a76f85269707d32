/*
 * Produces the bytes of a single-image ICO file and helpers around its bitmap parts. A depth code
 * picks bits per pixel and palette size, InitBitmapInfoHeader fills a header from it, and
 * HeaderBytes serialises that header little-endian. IconFileBytes then writes the directory, the
 * header with doubled height, the palette, the colour pixels and the AND mask in that order.
 * SplitMonoMaskRows and FillMissingAlpha reshape pixel data read from monochrome or alpha-less
 * icons before it is written.
 */
#include "portable/icon_file.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>

#include "portable/colours.h"

namespace quilbo {

namespace {

// Little-endian: Put32 of 0x12345678 writes 78 56 34 12.
void Put16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// Ten named colours, 216 cube colours, 20 greys and ten named colours make 256 entries, or 1024
// bytes. addNamed adds one entry per match in NamedColours, so that count holds only when each
// name appears there once. The fourth byte of each entry stays 0.
std::array<uint8_t, 1024> BuildFixedPalette() {
  std::array<uint8_t, 1024> palette{};
  size_t next = 0;
  auto add = [&](uint8_t red, uint8_t green, uint8_t blue) {
    palette[next * 4] = blue;
    palette[next * 4 + 1] = green;
    palette[next * 4 + 2] = red;
    ++next;
  };
  auto addNamed = [&](const char* name) {
    for (const NamedColour& named : NamedColours())
      if (std::string_view(named.name) == name)
        add(RedOf(named.value), GreenOf(named.value), BlueOf(named.value));
  };
  for (const char* name : {"clBlack", "clMaroon", "clGreen", "clOlive", "clNavy", "clPurple",
                           "clTeal", "clSilver", "clMoneyGreen", "clSkyBlue"})
    addNamed(name);
  // 10 to 225: every mix of six levels per channel.
  for (int blue = 0; blue < 6; ++blue)
    for (int green = 0; green < 6; ++green)
      for (int red = 0; red < 6; ++red)
        add(static_cast<uint8_t>(red * 51), static_cast<uint8_t>(green * 51),
            static_cast<uint8_t>(blue * 51));
  // 226 to 245: greys between the cube's levels.
  for (int step = 1; step <= 20; ++step) {
    // The 20 greys run from 12 to 242, with integer division.
    const auto grey = static_cast<uint8_t>(step * 255 / 21);
    add(grey, grey, grey);
  }
  for (const char* name : {"clCream", "clMedGray", "clGray", "clRed", "clLime", "clYellow",
                           "clBlue", "clFuchsia", "clAqua", "clWhite"})
    addNamed(name);
  return palette;
}

}  // namespace

ColourDepth DepthForCode(uint8_t code) {
  switch (code) {
    case 0:
      return {1, 2};
    case 1:
      return {4, 16};
    case 2:
      return {8, 256};
    case 4:
      return {32, 0};
    default:
      return {24, 0};
  }
}

// Bits are rounded up to whole 32-bit words. For example, width 13 at 1 bit needs 4 bytes and at
// 24 bits 40 bytes. The 64-bit product keeps large widths from overflowing.
uint32_t RowBytes(int width, int bitsPerPixel) {
  return static_cast<uint32_t>((static_cast<int64_t>(width) * bitsPerPixel + 31) / 32 * 4);
}

// Resets every field first, so nothing from an earlier use survives. A negative height, meaning
// top-down rows, still gives a positive image size.
uint32_t InitBitmapInfoHeader(BitmapInfoHeader& header, int width, int height, uint8_t code) {
  const ColourDepth depth = DepthForCode(code);
  header = BitmapInfoHeader{};
  header.width = width;
  header.height = height;
  header.bitCount = static_cast<uint16_t>(depth.bitsPerPixel);
  header.clrUsed = static_cast<uint32_t>(depth.paletteEntries);
  header.clrImportant = header.clrUsed;
  header.sizeImage = RowBytes(width, depth.bitsPerPixel) *
                     static_cast<uint32_t>(height < 0 ? -static_cast<int64_t>(height) : height);
  // For example, code 2 gives 40 + 4 * 256 = 1064, and codes 3 and 4 give just 40.
  return kBitmapInfoHeaderSize + (depth.bitsPerPixel <= 8 ? 4 * header.clrUsed : 0);
}

// Nine 32-bit and two 16-bit fields make exactly the 40 bytes copied.
std::array<uint8_t, kBitmapInfoHeaderSize> HeaderBytes(const BitmapInfoHeader& header) {
  std::vector<uint8_t> out;
  Put32(out, header.size);
  Put32(out, static_cast<uint32_t>(header.width));
  Put32(out, static_cast<uint32_t>(header.height));
  Put16(out, header.planes);
  Put16(out, header.bitCount);
  Put32(out, header.compression);
  Put32(out, header.sizeImage);
  Put32(out, static_cast<uint32_t>(header.xPelsPerMeter));
  Put32(out, static_cast<uint32_t>(header.yPelsPerMeter));
  Put32(out, header.clrUsed);
  Put32(out, header.clrImportant);
  std::array<uint8_t, kBitmapInfoHeaderSize> bytes{};
  std::copy(out.begin(), out.end(), bytes.begin());
  return bytes;
}

std::span<const uint8_t, 1024> FixedPalette() {
  // Built once, on the first call; the span refers to this static array.
  static const std::array<uint8_t, 1024> palette = BuildFixedPalette();
  return palette;
}

std::vector<uint8_t> IconFileBytes(const IconImage& image) {
  const BitmapInfoHeader& colour = image.header;
  if (colour.width < 1 || colour.width > kLargestIconSide || colour.height < 1 ||
      colour.height > kLargestIconSide)
    throw std::length_error("an icon file holds images of 1 to 256 pixels each way");
  // The palette and mask sizes are derived from the header, not from the buffers, and each buffer
  // must be at least that long.
  const uint32_t paletteBytes = colour.bitCount <= 8 ? 4 * colour.clrUsed : 0;
  const uint32_t maskSize = RowBytes(colour.width, 1) * static_cast<uint32_t>(colour.height);
  if (image.palette.size() < paletteBytes || image.colourBits.size() < colour.sizeImage ||
      image.maskBits.size() < maskSize)
    throw std::invalid_argument("an icon buffer is shorter than its header says");

  const uint32_t headerSize = kBitmapInfoHeaderSize + paletteBytes;
  std::vector<uint8_t> file;
  // 22 bytes: the 6-byte directory header and the single 16-byte entry, after which the image data
  // starts.
  file.reserve(22 + headerSize + colour.sizeImage + maskSize);
  Put16(file, 0);  // reserved
  Put16(file, 1);  // an icon, not a cursor
  Put16(file, 1);  // one image
  // 256 does not fit a byte; the format writes it as 0.
  file.push_back(static_cast<uint8_t>(colour.width == 256 ? 0 : colour.width));
  file.push_back(static_cast<uint8_t>(colour.height == 256 ? 0 : colour.height));
  // The entry's colour count: 256 or more, and 0 for true colour, are written as 0.
  file.push_back(static_cast<uint8_t>(colour.clrUsed < 256 ? colour.clrUsed : 0));
  file.push_back(0);
  Put16(file, 1);
  Put16(file, colour.bitCount);
  // For example, a 32 x 32 image at 32 bits holds 40 + 4096 + 128 = 4264 bytes, making a 4286-byte
  // file.
  Put32(file, headerSize + colour.sizeImage + maskSize);
  Put32(file, 22);

  BitmapInfoHeader stored = colour;
  stored.height = colour.height * 2;  // the colour image and the mask, one above the other
  const auto header = HeaderBytes(stored);
  file.insert(file.end(), header.begin(), header.end());
  file.insert(file.end(), image.palette.begin(), image.palette.begin() + paletteBytes);
  file.insert(file.end(), image.colourBits.begin(), image.colourBits.begin() + colour.sizeImage);
  file.insert(file.end(), image.maskBits.begin(), image.maskBits.begin() + maskSize);
  return file;
}

MonoHalves SplitMonoMaskRows(std::span<const uint8_t> rows, int width, int height) {
  // For example, 32 x 32 needs 128 bytes per half, so at least 256 bytes.
  const size_t half = static_cast<size_t>(RowBytes(width, 1)) * static_cast<size_t>(height);
  if (width < 1 || height < 1 || rows.size() < 2 * half)
    throw std::invalid_argument("a monochrome icon's mask is twice as high as the icon");
  // Bottom-up rows: the lower half of the picture (the XOR image) comes first.
  MonoHalves halves;
  halves.xorImage.assign(rows.begin(), rows.begin() + half);
  halves.andMask.assign(rows.begin() + half, rows.begin() + 2 * half);
  return halves;
}

void FillMissingAlpha(std::vector<uint8_t>& colourBits, std::span<const uint8_t> maskBits,
                      int width, int height) {
  // Colour rows are taken as 4 bytes per pixel with no padding, which 32-bit rows never need.
  // Short buffers are left alone.
  const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
  const uint32_t maskRow = RowBytes(width, 1);
  if (colourBits.size() < 4 * pixels || maskBits.size() < static_cast<size_t>(maskRow) * height)
    return;
  for (size_t i = 0; i < pixels; ++i)
    if (colourBits[4 * i + 3] != 0) return;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Mask bits run most significant first: x = 10 reads byte 1, bit shift 5. A set bit clears
      // the pixel.
      const bool cleared = (maskBits[y * maskRow + x / 8] >> (7 - x % 8)) & 1;
      colourBits[4 * (static_cast<size_t>(y) * width + x) + 3] = cleared ? 0 : 0xFF;
    }
  }
}

}  // namespace quilbo
