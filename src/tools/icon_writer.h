#pragma once
// The icon writer: an icon handle to a single-image ICO file in a chosen
// colour depth (codes of DepthForCode: 0 one bit, 1 four, 2 eight with the
// fixed palette, 4 thirty-two, anything else twenty-four).
#include <windows.h>

#include <cstdint>
#include <string>

#include "portable/icon_file.h"
#include "win/handles.h"

namespace quilbo::tools {

// SaveIconToFile's failures; a success is the number of bytes written.
enum IconWriteResult : int {
  kIconNameTooShort = -1,  // three characters or fewer
  kIconInfoFailed = -2,    // GetIconInfo refused the handle
  kIconWithoutBitmaps = -3,
  kIconPixelsUnreadable = -4,
  kIconBufferMissing = -5,
  kIconFileNotCreated = -6,
  kIconWriteFailed = -7,  // the partial file is deleted
};

// Writes the icon. Throws std::length_error for an icon wider or taller than
// 256 pixels, before any file is created.
int SaveIconToFile(const std::wstring& fileName, HICON icon, uint8_t code);

// The bitmap's pixels in the code's depth: header, palette (codes 0 to 2)
// and bits, rows bottom-up. Returns the header size with its palette, or 0.
struct BitmapData {
  BitmapInfoHeader header;
  std::vector<uint8_t> palette;
  std::vector<uint8_t> bits;
};
uint32_t GetBitmapData(HBITMAP bitmap, uint8_t code, BitmapData& data);

// A monochrome icon keeps its AND mask above its XOR image in one bitmap of
// twice its height. Replaces `mask` by the upper half and sets `colour` to
// the lower half; false (both untouched) when the mask cannot be read.
bool SplitMonoMask(win::UniqueBitmap& mask, win::UniqueBitmap& colour);

// Writes the file's bytes; a result code or the number of bytes written.
// Throws std::length_error like IconFileBytes.
int WriteIconFile(const std::wstring& fileName, const IconImage& image);

}  // namespace quilbo::tools
