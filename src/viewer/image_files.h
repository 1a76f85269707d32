#pragma once
// Pictures out of the viewer: image files through the platform's imaging
// component and bitmaps on the clipboard.
#include <windows.h>

#include <string>

#include "portable/file_replace.h"

namespace quilbo::viewer {

enum class ImageFileType { Bmp, Jpeg, Png };

// Writes the bitmap as a real file of the type (24 bits per pixel), encoded in
// memory first and then written beside the file and swapped in, so a failed
// save keeps the old file. Not Ok when the imaging component is missing, a
// step of the encoding fails or the file cannot be written; the error names
// the file and the reason.
FileWriteResult SaveBitmapToFile(HBITMAP bitmap, const std::wstring& fileName, ImageFileType type);

// A copy of the bitmap on the clipboard (CF_BITMAP; the system offers CF_DIB
// from it).
bool PutBitmapOnClipboard(HWND owner, HBITMAP bitmap);

// A copy of the part of the bitmap inside `area` (clipped to the bitmap), as
// a new bitmap of exactly that size; null when nothing is left.
HBITMAP CopyBitmapArea(HBITMAP bitmap, RECT area);

}  // namespace quilbo::viewer
