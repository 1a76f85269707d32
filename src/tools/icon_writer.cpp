/*
 * Turns an icon handle into the bytes of a single-image ICO file and writes them. SaveIconToFile
 * takes the icon's mask and colour bitmaps from GetIconInfo. When there is no colour bitmap it
 * splits the double-height monochrome mask into two. It then reads the colour bitmap in the
 * requested depth and the mask at code 0 through GetBitmapData, and passes the combined IconImage
 * to WriteIconFile, which builds the bytes with IconFileBytes. GetBitmapData fills the header
 * through InitBitmapInfoHeader and picks a reader: code 2 draws into a DIB section carrying the
 * fixed palette, and every other code goes through GetDIBits.
 */
#include "tools/icon_writer.h"

#include <cstring>

namespace quilbo::tools {

namespace {

// BITMAPINFO with room for the largest palette.
struct BitmapInfoWithPalette {
  BITMAPINFOHEADER header;
  // The colours follow the header directly, as bmiColors does in BITMAPINFO, so a pointer to this
  // struct can be passed wherever a BITMAPINFO is expected, with room for a full 256-entry
  // palette.
  RGBQUAD colours[256];
};

// Fields not copied, such as the resolution, stay zero from value initialisation, and compression
// is always BI_RGB, so the readers below ask for uncompressed rows.
BITMAPINFOHEADER ToWin32(const BitmapInfoHeader& h) {
  BITMAPINFOHEADER out{};
  out.biSize = sizeof out;
  out.biWidth = h.width;
  out.biHeight = h.height;
  out.biPlanes = h.planes;
  out.biBitCount = h.bitCount;
  out.biCompression = BI_RGB;
  out.biSizeImage = h.sizeImage;
  out.biClrUsed = h.clrUsed;
  out.biClrImportant = h.clrImportant;
  return out;
}

// Code 2: the window system maps the colours onto the fixed palette while it
// copies the bitmap into a DIB section of that palette.
bool ReadThroughFixedPalette(HBITMAP bitmap, BitmapData& data) {
  BitmapInfoWithPalette info{};
  info.header = ToWin32(data.header);
  std::memcpy(info.colours, FixedPalette().data(), FixedPalette().size());
  win::UniqueMemoryDc target(::CreateCompatibleDC(nullptr));
  win::UniqueMemoryDc source(::CreateCompatibleDC(nullptr));
  if (!target || !source) return false;
  void* bits = nullptr;
  // The section is created with the fixed palette in `info`, so blitting a bitmap into it maps
  // each pixel to that palette's nearest entry.
  win::UniqueBitmap section(::CreateDIBSection(target.get(), reinterpret_cast<BITMAPINFO*>(&info),
                                               DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!section || !bits) return false;
  {
    // The section is selected and flushed before the source is selected, so pending GDI work on
    // the section is done before the blit writes into `bits`.
    win::SelectGuard selectTarget(target.get(), section.get());
    ::GdiFlush();
    win::SelectGuard selectSource(source.get(), bitmap);
    if (!::BitBlt(target.get(), 0, 0, data.header.width, data.header.height, source.get(), 0, 0,
                  SRCCOPY))
      return false;
    ::GdiFlush();
  }
  // The guards have put both bitmaps back, and the GdiFlush inside the block made the blit
  // complete, so the section's memory can be read directly; sizeImage bytes are copied before the
  // section is destroyed on return.
  const auto* first = static_cast<const uint8_t*>(bits);
  data.bits.assign(first, first + data.header.sizeImage);
  data.palette.assign(FixedPalette().begin(), FixedPalette().end());
  return true;
}

// GetDIBits converts the bitmap to the header's depth and, for palette depths, writes the colour
// table into info.colours.
bool ReadWithGetDIBits(HBITMAP bitmap, BitmapData& data) {
  BitmapInfoWithPalette info{};
  info.header = ToWin32(data.header);
  data.bits.assign(data.header.sizeImage, 0);
  win::WindowDc screen(nullptr);
  if (!screen) return false;
  if (::GetDIBits(screen.get(), bitmap, 0, static_cast<UINT>(data.header.height), data.bits.data(),
                  reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS) == 0)
    return false;
  const auto* palette = reinterpret_cast<const uint8_t*>(info.colours);
  // Four bytes per RGBQUAD; a header with clrUsed 0 leaves the palette empty.
  data.palette.assign(palette, palette + 4 * data.header.clrUsed);
  return true;
}

}  // namespace

uint32_t GetBitmapData(HBITMAP bitmap, uint8_t code, BitmapData& data) {
  BITMAP facts{};
  // A null or unreadable bitmap returns 0, and the caller takes 0 as failure.
  if (!bitmap || !::GetObjectW(bitmap, sizeof facts, &facts)) return 0;
  const uint32_t headerSize =
      InitBitmapInfoHeader(data.header, facts.bmWidth, facts.bmHeight, code);
  const bool read =
      code == 2 ? ReadThroughFixedPalette(bitmap, data) : ReadWithGetDIBits(bitmap, data);
  return read ? headerSize : 0;
}

// The mask is read at code 0 (one bit per pixel); a 32 x 64 mask gives two 32 x 32 halves, and a
// mask one row high gives height 0 and fails.
bool SplitMonoMask(win::UniqueBitmap& mask, win::UniqueBitmap& colour) {
  BitmapData whole;
  if (!GetBitmapData(mask.get(), 0, whole)) return false;
  const int width = whole.header.width, height = whole.header.height / 2;
  if (height < 1) return false;
  const MonoHalves halves = SplitMonoMaskRows(whole.bits, width, height);
  // One-bit DIB sections with black and white, the two halves as their bits.
  BitmapInfoWithPalette info{};
  BitmapInfoHeader half;
  InitBitmapInfoHeader(half, width, height, 0);
  info.header = ToWin32(half);
  // Entry 0 stays black from value initialisation, so bit 0 draws black and bit 1 white.
  info.colours[1] = RGBQUAD{255, 255, 255, 0};
  auto make = [&](const std::vector<uint8_t>& rows) {
    void* bits = nullptr;
    win::UniqueBitmap section(::CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info),
                                                 DIB_RGB_COLORS, &bits, nullptr, 0));
    if (section && bits) std::memcpy(bits, rows.data(), rows.size());
    return section;
  };
  win::UniqueBitmap andMask = make(halves.andMask);
  win::UniqueBitmap xorImage = make(halves.xorImage);
  // Both outputs are assigned only after both sections exist, so a failure leaves the caller's
  // bitmaps as they were.
  if (!andMask || !xorImage) return false;
  mask = std::move(andMask);
  colour = std::move(xorImage);
  return true;
}

int WriteIconFile(const std::wstring& fileName, const IconImage& image) {
  if (image.colourBits.empty() || image.maskBits.empty()) return kIconBufferMissing;
  const std::vector<uint8_t> bytes = IconFileBytes(image);
  win::UniqueFileHandle file(
      ::CreateFileW(fileName.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file) return kIconFileNotCreated;
  DWORD written = 0;
  if (!::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
      written != bytes.size()) {
    // The handle is closed before DeleteFileW so the delete is not refused by the file's own open
    // handle; CREATE_ALWAYS has already truncated any earlier file of that name.
    file.reset();
    ::DeleteFileW(fileName.c_str());
    return kIconWriteFailed;
  }
  return static_cast<int>(written);
}

int SaveIconToFile(const std::wstring& fileName, HICON icon, uint8_t code) {
  if (fileName.size() <= 3) return kIconNameTooShort;
  ICONINFO info{};
  if (!icon || !::GetIconInfo(icon, &info)) return kIconInfoFailed;
  // Ours from here on, whatever happens.
  win::UniqueBitmap mask(info.hbmMask), colour(info.hbmColor);
  // A monochrome icon has no colour bitmap; if the split fails, colour stays null and the next
  // line reports kIconWithoutBitmaps.
  if (!colour && mask) SplitMonoMask(mask, colour);
  if (!colour) return kIconWithoutBitmaps;
  BitmapData colourData, maskData;
  // The mask is always read at code 0, whatever depth the colour image is saved in.
  if (!GetBitmapData(colour.get(), code, colourData) || !GetBitmapData(mask.get(), 0, maskData))
    return kIconPixelsUnreadable;
  IconImage image;
  image.header = colourData.header;
  image.palette = std::move(colourData.palette);
  image.colourBits = std::move(colourData.bits);
  image.maskBits = std::move(maskData.bits);
  // Only 32-bit colour data is passed to FillMissingAlpha, together with the mask bits.
  if (image.header.bitCount == 32)
    FillMissingAlpha(image.colourBits, image.maskBits, image.header.width, image.header.height);
  return WriteIconFile(fileName, image);
}

}  // namespace quilbo::tools
