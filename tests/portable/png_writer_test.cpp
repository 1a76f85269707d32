/*
 * Checks the PNG encoder by parsing its output independently of it. ReadChunks splits the file and
 * verifies each chunk's CRC with a bit-by-bit CRC-32. Unstore unpacks the zlib stream of stored
 * deflate blocks and verifies its Adler-32. The round-trip test compares the recovered RGBA rows
 * with the ARGB input, while other tests check the checksum helpers against standard check values
 * and require that a pixel count mismatch throws.
 */
#include "portable/png_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace quilbo {
namespace {

// Reads four bytes starting at at as a big-endian value, the byte order PNG uses for lengths,
// sizes and CRCs.
uint32_t ReadBigEndian32(const std::vector<uint8_t>& b, size_t at) {
  return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) |
         b[at + 3];
}

// Bit-by-bit CRC-32, independent of the encoder's table.
uint32_t SlowCrc(const uint8_t* data, size_t size) {
  uint32_t crc = 0xFFFFFFFF;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // 0u - (crc & 1) is all ones when the low bit is set and zero otherwise, so the reflected
    // polynomial is XORed in only then, without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

TEST(PngWriter, ChecksumsMatchPublishedValues) {
  const std::string text = "123456789";
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  EXPECT_EQ(Crc32(bytes), 0xCBF43926u);
  EXPECT_EQ(Adler32(bytes), 0x091E01DEu);
  const std::string wiki = "Wikipedia";
  EXPECT_EQ(Adler32({reinterpret_cast<const uint8_t*>(wiki.data()), wiki.size()}), 0x11E60398u);
}

struct Chunk {
  std::string type;
  std::vector<uint8_t> data;
};

// Splits the file into chunks, checking each one's CRC on the way.
std::vector<Chunk> ReadChunks(const std::vector<uint8_t>& png) {
  const uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  EXPECT_TRUE(std::equal(std::begin(signature), std::end(signature), png.begin()));
  std::vector<Chunk> chunks;
  size_t at = 8;
  // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, hence 12 bytes on top of
  // the data.
  while (at + 12 <= png.size()) {
    const uint32_t length = ReadBigEndian32(png, at);
    EXPECT_LE(at + 12 + length, png.size());
    if (at + 12 + length > png.size()) break;
    // The CRC covers the type and the data but not the length field.
    EXPECT_EQ(ReadBigEndian32(png, at + 8 + length), SlowCrc(&png[at + 4], 4 + length));
    chunks.push_back({std::string(png.begin() + at + 4, png.begin() + at + 8),
                      std::vector<uint8_t>(png.begin() + at + 8, png.begin() + at + 8 + length)});
    at += 12 + length;
  }
  // Stopping exactly at the file's end shows that no trailing bytes remain.
  EXPECT_EQ(at, png.size());
  return chunks;
}

// Undoes the stored deflate blocks; checks the zlib header and Adler-32.
std::vector<uint8_t> Unstore(const std::vector<uint8_t>& z) {
  // Read as a big-endian number, the two zlib header bytes must be a multiple of 31. The low
  // nibble of the first byte is the method, 8 for deflate.
  EXPECT_EQ(((z[0] << 8) | z[1]) % 31, 0);
  EXPECT_EQ(z[0] & 0x0F, 8);  // deflate
  std::vector<uint8_t> raw;
  size_t at = 2;
  for (bool last = false; !last;) {
    // Bit 0 of a block header marks the last block, and bits 1 and 2 give the type, zero for
    // stored. A little-endian length and its ones' complement follow.
    last = z[at] & 1;
    EXPECT_EQ(z[at] & 6, 0);  // stored
    const unsigned length = z[at + 1] | (z[at + 2] << 8);
    const unsigned complement = z[at + 3] | (z[at + 4] << 8);
    EXPECT_EQ(length ^ 0xFFFF, complement);
    raw.insert(raw.end(), z.begin() + at + 5, z.begin() + at + 5 + length);
    at += 5 + length;
  }
  // Exactly the 4-byte Adler-32 must remain after the last block.
  EXPECT_EQ(at + 4, z.size());
  uint32_t a = 1, b = 0;
  // Adler-32 by its definition: a starts at 1, b adds up every a, and both are kept modulo 65521.
  for (uint8_t byte : raw) a = (a + byte) % 65521, b = (b + a) % 65521;
  EXPECT_EQ(ReadBigEndian32(z, at), (b << 16) | a);
  return raw;
}

TEST(PngWriter, PixelsSurviveTheRoundTrip) {
  struct Case {
    int width, height;
  };
  // The last case needs more than one stored block (over 65535 bytes of rows).
  for (Case c : {Case{1, 1}, Case{2, 3}, Case{7, 1}, Case{200, 100}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    std::vector<uint32_t> argb;
    for (int i = 0; i < c.width * c.height; ++i)
      argb.push_back(0x01020304u * (i + 1) ^ 0x80u << 24);
    const std::vector<Chunk> chunks = ReadChunks(EncodePng(c.width, c.height, argb));
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].type, "IHDR");
    EXPECT_EQ(chunks[1].type, "IDAT");
    EXPECT_EQ(chunks[2].type, "IEND");
    ASSERT_EQ(chunks[0].data.size(), 13u);
    EXPECT_EQ(ReadBigEndian32(chunks[0].data, 0), static_cast<uint32_t>(c.width));
    EXPECT_EQ(ReadBigEndian32(chunks[0].data, 4), static_cast<uint32_t>(c.height));
    EXPECT_EQ(chunks[0].data[8], 8);  // bits per channel
    EXPECT_EQ(chunks[0].data[9], 6);  // RGBA
    const std::vector<uint8_t> raw = Unstore(chunks[1].data);
    // A row is one filter byte plus four bytes per pixel. At 200x100 that is 100 * 801 = 80100
    // bytes, more than the 65535 one stored block can hold.
    ASSERT_EQ(raw.size(), static_cast<size_t>(c.height) * (1 + 4 * c.width));
    for (int y = 0; y < c.height; ++y) {
      const uint8_t* row = &raw[static_cast<size_t>(y) * (1 + 4 * c.width)];
      // Filter type 0 means the row is stored unfiltered.
      ASSERT_EQ(row[0], 0);
      for (int x = 0; x < c.width; ++x) {
        const uint8_t* px = row + 1 + 4 * x;
        // PNG keeps R, G, B, A in that order; they are put back together as A, R, G, B to compare
        // with the input.
        const uint32_t back = (uint32_t{px[3]} << 24) | (px[0] << 16) | (px[1] << 8) | px[2];
        ASSERT_EQ(back, argb[static_cast<size_t>(y) * c.width + x]);
      }
    }
  }
}

TEST(PngWriter, RefusesAPixelCountThatDoesNotMatch) {
  const std::vector<uint32_t> three(3, 0);
  EXPECT_THROW(EncodePng(2, 2, three), std::invalid_argument);
  // A zero width is refused too, since 0 * 3 pixels is not 3.
  EXPECT_THROW(EncodePng(0, 3, three), std::invalid_argument);
}

}  // namespace
}  // namespace quilbo
