// The ICO writer against ImageMagick, an independent decoder.
#include "tools/icon_writer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "support/test_pictures.h"
#include "support/unix_tools.h"

namespace quilbo::tools {
namespace {

using test::Decoded;
using test::Opaque;

// Reads the whole file as raw bytes.
std::vector<uint8_t> ReadBytes(const std::wstring& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
// Little-endian: the bytes 0x20, 0x00 read as 32. Read32 joins two such halves, low half first.
uint32_t Read16(const std::vector<uint8_t>& b, size_t at) { return b[at] | (b[at + 1] << 8); }
uint32_t Read32(const std::vector<uint8_t>& b, size_t at) {
  return Read16(b, at) | (Read16(b, at + 2) << 16);
}

bool Exists(const std::wstring& path) {
  return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// For 32 x 32, the size is 22 + header and palette + pixels + a 128-byte mask. Header and palette
// are 40 + 4 bytes per colour (48, 104, 1064); pixel rows are padded to 4 bytes (128, 512, 1024,
// 3072, 4096). Code 7 writes the same as 24 bits. The colour-count byte is 2 or 16, and 0 from 8
// bits up.
TEST(IconWriter, EveryCodeDecodesToTheSizeDepthAndPixelsWritten) {
  constexpr int kSize = 32;
  win::UniqueIcon colourful =
      test::MakeIcon(kSize, [](int x, int y) { return test::Quadrants(x, y, kSize); });
  // One bit per pixel holds black and white only.
  win::UniqueIcon blackWhite = test::MakeIcon(kSize, [](int x, int y) -> std::optional<COLORREF> {
    if (x < 4 && y < 4) return std::nullopt;
    return x < kSize / 2 ? RGB(0, 0, 0) : RGB(255, 255, 255);
  });
  ASSERT_TRUE(colourful && blackWhite);
  struct Case {
    uint8_t code;
    int bitCount;
    uint32_t colourCount;
    size_t fileSize;
  };
  const Case cases[] = {
      {0, 1, 2, 22 + 48 + 128 + 128},
      {1, 4, 16, 22 + 104 + 512 + 128},
      {2, 8, 0, 22 + 1064 + 1024 + 128},
      {3, 24, 0, 22 + 40 + 3072 + 128},
      {4, 32, 0, 4286},
      {7, 24, 0, 22 + 40 + 3072 + 128},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.code));
    const std::wstring file = test::TempFile(L"code.ico");
    // Code 0 writes one bit per pixel, so it gets the black-and-white icon.
    const HICON icon = c.code == 0 ? blackWhite.get() : colourful.get();
    ASSERT_EQ(SaveIconToFile(file, icon, c.code), static_cast<int>(c.fileSize));
    const std::vector<uint8_t> bytes = ReadBytes(file);
    ASSERT_EQ(bytes.size(), c.fileSize);
    // These are the directory entry's fields: width and height, colour count, planes, bit count,
    // image size (file minus the 22-byte header) and image offset (22, directly after the one
    // entry).
    EXPECT_EQ(bytes[6], kSize);
    EXPECT_EQ(bytes[7], kSize);
    EXPECT_EQ(bytes[8], c.colourCount);
    EXPECT_EQ(Read16(bytes, 10), 1u);
    EXPECT_EQ(Read16(bytes, 12), static_cast<uint32_t>(c.bitCount));
    EXPECT_EQ(Read32(bytes, 14), c.fileSize - 22);
    EXPECT_EQ(Read32(bytes, 18), 22u);

    // ImageMagick's %z gives the depth per channel, so 24 and 32 bits per pixel are expected as 8.
    const std::optional<std::string> depth =
        test::RunUnixCommand("identify -format '%z %m' '" + test::UnixPath(file) + "'");
    ASSERT_TRUE(depth);
    EXPECT_EQ(*depth, std::to_string(c.bitCount > 8 ? 8 : c.bitCount) + " ICO");
    const std::optional<Decoded> decoded = test::DecodeWithImageMagick(file);
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->width, kSize);
    ASSERT_EQ(decoded->height, kSize);
    // The low byte of a decoded pixel is the one checked for transparency: the corner (1, 1) lies
    // in the 4 x 4 area whose callback returned std::nullopt.
    EXPECT_EQ(decoded->At(1, 1) & 0xFF, 0u) << "the masked corner is transparent";
    // The black-and-white icon is black left of column 16 and white from it on; the colour icon's
    // four quadrants are red, green, blue and white.
    if (c.code == 0) {
      EXPECT_EQ(decoded->At(5, 5), Opaque(RGB(0, 0, 0)));
      EXPECT_EQ(decoded->At(kSize - 1, kSize - 1), Opaque(RGB(255, 255, 255)));
      continue;
    }
    EXPECT_EQ(decoded->At(5, 5), Opaque(RGB(255, 0, 0)));
    EXPECT_EQ(decoded->At(kSize - 1, 0), Opaque(RGB(0, 255, 0)));
    EXPECT_EQ(decoded->At(0, kSize - 1), Opaque(RGB(0, 0, 255)));
    EXPECT_EQ(decoded->At(kSize - 1, kSize - 1), Opaque(RGB(255, 255, 255)));
  }
}

// The icon is made without alpha, yet is saved at 32 bits: 22 + 40 + 16 * 16 * 4 + 64 (16 mask
// rows of 4 padded bytes). The transparent corner has to come from the mask.
TEST(IconWriter, IconWithoutAlphaTakesItsTransparencyFromTheMask) {
  win::UniqueIcon icon = test::MakeIcon(
      16, [](int x, int y) { return test::Quadrants(x, y, 16); }, false);
  ASSERT_TRUE(icon);
  const std::wstring file = test::TempFile(L"noalpha.ico");
  ASSERT_EQ(SaveIconToFile(file, icon.get(), 4), 22 + 40 + 1024 + 64);
  const std::optional<Decoded> decoded = test::DecodeWithImageMagick(file);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->At(0, 0) & 0xFF, 0u);
  EXPECT_EQ(decoded->At(5, 5), Opaque(RGB(255, 0, 0)));
  EXPECT_EQ(decoded->At(15, 15), Opaque(RGB(255, 255, 255)));
}

// Bits are set from the most significant bit of each byte down, with 4 bytes per row. (2, 2) has
// the AND bit clear and the XOR bit set, so it is white; (2, 30) has both clear, so it is black;
// the right half is transparent.
TEST(IconWriter, MonochromeIconIsSavedFromTheTwoHalvesOfItsMask) {
  // 32 x 32: AND mask clear on the left half (the XOR image shows), set on
  // the right (transparent); the XOR image white in the upper half.
  constexpr int kSize = 32, kRow = kSize / 8;
  std::vector<BYTE> andBits(kRow * kSize), xorBits(kRow * kSize);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      if (x >= kSize / 2) andBits[y * kRow + x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
      if (y < kSize / 2) xorBits[y * kRow + x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
    }
  }
  win::UniqueIcon icon(::CreateIcon(::GetModuleHandleW(nullptr), kSize, kSize, 1, 1, andBits.data(),
                                    xorBits.data()));
  ASSERT_TRUE(icon);
  ICONINFO info{};
  ASSERT_TRUE(::GetIconInfo(icon.get(), &info));
  // GetIconInfo hands back new bitmaps, which these wrappers release.
  win::UniqueBitmap mask(info.hbmMask), colour(info.hbmColor);
  ASSERT_FALSE(colour) << "a monochrome icon has no colour bitmap";

  const std::wstring file = test::TempFile(L"mono.ico");
  // The file is the same size as code 0 in the table: 22 + 48 + 128 + 128.
  ASSERT_EQ(SaveIconToFile(file, icon.get(), 0), 22 + 48 + 128 + 128);
  const std::optional<Decoded> decoded = test::DecodeWithImageMagick(file);
  ASSERT_TRUE(decoded);
  ASSERT_EQ(decoded->width, kSize);
  ASSERT_EQ(decoded->height, kSize);
  EXPECT_EQ(decoded->At(2, 2), Opaque(RGB(255, 255, 255)));
  EXPECT_EQ(decoded->At(2, kSize - 2), Opaque(RGB(0, 0, 0)));
  EXPECT_EQ(decoded->At(kSize - 2, 2) & 0xFF, 0u);
  EXPECT_EQ(decoded->At(kSize - 2, kSize - 2) & 0xFF, 0u);
}

// The mask is passed by reference: after the split it holds only the upper 16 x 8 half, and colour
// holds the lower half.
TEST(IconWriter, SplitMonoMaskGivesTheUpperHalfAsMaskAndTheLowerAsImage) {
  constexpr int kWidth = 16, kHeight = 8;
  // Mask bitmap 16 x 16: rows 0-7 (the AND mask) black, rows 8-15 (the XOR image) white.
  std::vector<BYTE> rows(2 * kWidth / 8 * 2 * kHeight, 0);
  // Each 16-pixel row is two bytes; setting both in rows 8 to 15 makes the lower half white.
  for (int y = kHeight; y < 2 * kHeight; ++y) rows[y * 2] = rows[y * 2 + 1] = 0xFF;
  win::UniqueBitmap mask(::CreateBitmap(kWidth, 2 * kHeight, 1, 1, rows.data()));
  win::UniqueBitmap colour;
  ASSERT_TRUE(SplitMonoMask(mask, colour));
  ASSERT_TRUE(colour);
  int width = 0, height = 0;
  const std::vector<COLORREF> maskPixels = test::BitmapPixels(mask.get(), width, height);
  EXPECT_EQ(width, kWidth);
  EXPECT_EQ(height, kHeight);
  const std::vector<COLORREF> imagePixels = test::BitmapPixels(colour.get(), width, height);
  EXPECT_EQ(height, kHeight);
  for (COLORREF p : maskPixels) EXPECT_EQ(p, RGB(0, 0, 0));
  for (COLORREF p : imagePixels) EXPECT_EQ(p, RGB(255, 255, 255));
}

// 256 is the largest size, and the directory bytes write it as 0. The file is 22 + 40 + 256 * 256
// * 4 + 8192 (256 mask rows of 32 bytes).
TEST(IconWriter, SizesUpTo256AreWrittenLargerOnesRefused) {
  win::UniqueIcon big =
      test::MakeIcon(256, [](int x, int y) { return test::Quadrants(x, y, 256); });
  const std::wstring file = test::TempFile(L"big.ico");
  ASSERT_EQ(SaveIconToFile(file, big.get(), 4), 22 + 40 + 262144 + 8192);
  const std::vector<uint8_t> bytes = ReadBytes(file);
  EXPECT_EQ(bytes[6], 0) << "256 is written as 0";
  EXPECT_EQ(bytes[7], 0);
  const std::optional<Decoded> decoded = test::DecodeWithImageMagick(file);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width, 256);
  EXPECT_EQ(decoded->height, 256);
  EXPECT_EQ(decoded->At(200, 200), Opaque(RGB(255, 255, 255)));

  win::UniqueIcon tooBig =
      test::MakeIcon(257, [](int x, int y) { return test::Quadrants(x, y, 257); });
  const std::wstring refused = test::TempFile(L"toobig.ico");
  // The size is refused with an exception before any file is opened, so no empty file is left
  // behind.
  EXPECT_THROW(SaveIconToFile(refused, tooBig.get(), 4), std::length_error);
  EXPECT_FALSE(Exists(refused)) << "no file is created";
}

TEST(IconWriter, FailuresGiveTheirCodes) {
  win::UniqueIcon icon = test::MakeIcon(16, [](int x, int y) { return test::Quadrants(x, y, 16); });
  // Both a three-character name and an empty name are refused before the icon is read.
  EXPECT_EQ(SaveIconToFile(L"a.i", icon.get(), 4), kIconNameTooShort);
  EXPECT_EQ(SaveIconToFile(L"", icon.get(), 4), kIconNameTooShort);
  const std::wstring file = test::TempFile(L"nothing.ico");
  // A null handle and an arbitrary handle value both fail when the icon's information is read, and
  // neither leaves a file behind.
  EXPECT_EQ(SaveIconToFile(file, nullptr, 4), kIconInfoFailed);
  EXPECT_EQ(SaveIconToFile(file, reinterpret_cast<HICON>(static_cast<intptr_t>(0x7777)), 4),
            kIconInfoFailed);
  EXPECT_FALSE(Exists(file));
  EXPECT_EQ(SaveIconToFile(L"Q:\\no\\such\\folder\\x.ico", icon.get(), 4), kIconFileNotCreated);
  IconImage empty;
  // An IconImage with nothing in it fails in WriteIconFile itself, with its own code.
  EXPECT_EQ(WriteIconFile(file, empty), kIconBufferMissing);
}

}  // namespace
}  // namespace quilbo::tools
