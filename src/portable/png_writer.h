#pragma once
// A PNG encoder with no library behind it: 8-bit RGBA, one IDAT chunk whose
// zlib stream uses "stored" (uncompressed) deflate blocks. Files come out
// larger than a compressing encoder's, which is fine for glyph sheets and
// screenshots we write once.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quilbo {

// `argb` holds width * height pixels, top row first, as 0xAARRGGBB with
// straight (not premultiplied) alpha, which is what PNG stores.
std::vector<uint8_t> EncodePng(int width, int height, std::span<const uint32_t> argb);

// Writes the bytes of EncodePng to `path`; false when the file cannot be written.
bool WritePngFile(const std::string& path, int width, int height, std::span<const uint32_t> argb);

// The checksums PNG and zlib use, exposed so tests can check them on known inputs.
uint32_t Crc32(std::span<const uint8_t> bytes, uint32_t crc = 0);
uint32_t Adler32(std::span<const uint8_t> bytes, uint32_t adler = 1);

}  // namespace quilbo
