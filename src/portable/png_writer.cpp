/*
 * Encodes straight-alpha ARGB pixels into PNG bytes without compressing them. EncodePng lays out
 * each row as a filter byte followed by RGBA bytes. ZlibStored wraps those bytes in stored deflate
 * blocks plus an Adler-32 trailer. PutChunk frames the IHDR, IDAT and IEND chunks, each with a
 * length and a CRC-32 computed from a table built at compile time. Both checksum functions take a
 * running value so that a result can be continued over more data.
 */
#include "portable/png_writer.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <stdexcept>

namespace quilbo {
namespace {

// Builds the byte-at-a-time lookup table for the reflected CRC-32 polynomial that PNG uses,
// evaluated entirely at compile time.
constexpr std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}
constexpr auto kCrcTable = MakeCrcTable();

void PutBigEndian32(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value >> 24));
  out.push_back(static_cast<uint8_t>(value >> 16));
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value));
}

// `type` is a four-letter string literal; its terminating NUL is never written.
void PutChunk(std::vector<uint8_t>& out, const char (&type)[5], std::span<const uint8_t> data) {
  PutBigEndian32(out, static_cast<uint32_t>(data.size()));
  const size_t typeStart = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  // The CRC covers the chunk type and its data, not the length.
  PutBigEndian32(out, Crc32(std::span(out).subspan(typeStart)));
}

// Wraps raw bytes in a zlib stream of stored deflate blocks (at most 65535 bytes each).
std::vector<uint8_t> ZlibStored(std::span<const uint8_t> raw) {
  std::vector<uint8_t> out{0x78, 0x01};  // deflate, 32K window, no dictionary; 0x7801 % 31 == 0
  size_t offset = 0;
  do {
    // Splits the input into blocks of at most 65535 bytes. For example, 150000 bytes become blocks
    // of 65535, 65535 and 18930, and only the third is marked final. Empty input still emits one
    // final block of length 0, because the do-while runs once.
    const size_t length = std::min<size_t>(raw.size() - offset, 0xFFFF);
    const bool last = offset + length == raw.size();
    out.push_back(last ? 1 : 0);  // BFINAL, BTYPE 00
    out.push_back(static_cast<uint8_t>(length));
    out.push_back(static_cast<uint8_t>(length >> 8));
    // NLEN is the ones' complement of LEN, low byte first. A length of 0x1234 is written as 34 12
    // CB ED.
    out.push_back(static_cast<uint8_t>(~length));
    out.push_back(static_cast<uint8_t>(~length >> 8));
    out.insert(out.end(), raw.begin() + offset, raw.begin() + offset + length);
    offset += length;
  } while (offset < raw.size());
  // The Adler-32 covers the uncompressed bytes and is stored big-endian, unlike LEN and NLEN.
  PutBigEndian32(out, Adler32(raw));
  return out;
}

}  // namespace

uint32_t Crc32(std::span<const uint8_t> bytes, uint32_t crc) {
  // Inverting before and after the loop means that passing in an earlier result continues that
  // CRC; the default of 0 starts a new one.
  crc = ~crc;
  for (uint8_t b : bytes) crc = kCrcTable[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

uint32_t Adler32(std::span<const uint8_t> bytes, uint32_t adler) {
  // The running value holds sum `a` in its low 16 bits and sum `b` in its high 16 bits; the
  // default of 1 is the starting value.
  uint32_t a = adler & 0xFFFF, b = adler >> 16;
  for (uint8_t byte : bytes) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

std::vector<uint8_t> EncodePng(int width, int height, std::span<const uint32_t> argb) {
  // The pixel count is compared in size_t, so a large width times height cannot overflow int. A
  // mismatch throws before any bytes are built.
  if (width <= 0 || height <= 0 ||
      argb.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
    throw std::invalid_argument("EncodePng: pixel count does not match the size");

  std::vector<uint8_t> raw;
  // Each row takes one filter byte plus 4 bytes per pixel; a 2x1 image needs 9 bytes.
  raw.reserve(static_cast<size_t>(height) * (1 + static_cast<size_t>(width) * 4));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // filter type None
    for (int x = 0; x < width; ++x) {
      const uint32_t p = argb[static_cast<size_t>(y) * width + x];
      raw.push_back(static_cast<uint8_t>(p >> 16));
      raw.push_back(static_cast<uint8_t>(p >> 8));
      raw.push_back(static_cast<uint8_t>(p));
      // Alpha moves from the top byte to the end, so 0x80FF0000 becomes FF 00 00 80.
      raw.push_back(static_cast<uint8_t>(p >> 24));
    }
  }

  std::vector<uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  PutBigEndian32(header, static_cast<uint32_t>(width));
  PutBigEndian32(header, static_cast<uint32_t>(height));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, filter 0, no interlace
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", ZlibStored(raw));
  PutChunk(png, "IEND", {});
  return png;
}

bool WritePngFile(const std::string& path, int width, int height, std::span<const uint32_t> argb) {
  // Sizes are checked before the file is opened, so invalid input throws without creating a file.
  const std::vector<uint8_t> bytes = EncodePng(width, height, argb);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // The file is always closed. The function reports success only when every byte was written and
  // the close also succeeded.
  return std::fclose(file) == 0 && written;
}

}  // namespace quilbo
