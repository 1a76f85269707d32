/*
 * Encodes a GDI bitmap through WIC into an in-memory stream and passes the bytes to
 * WriteFileReplacing. It also copies a clipped rectangle of a bitmap into a new bitmap with
 * BitBlt, and puts a full copy of a bitmap on the clipboard. PutBitmapOnClipboard goes through
 * CopyBitmapArea, so the clipboard receives a bitmap of its own rather than the caller's. Every
 * COM interface, DC and bitmap is held by an owning wrapper, so each early return frees what was
 * made so far.
 */
#include "viewer/image_files.h"

#include <objbase.h>
#include <wincodec.h>

#include <algorithm>

#include "win/com.h"
#include "win/handles.h"
#include "win/system_error.h"
#include "win/unicode.h"

namespace quilbo::viewer {

namespace {

// Bmp, and any value outside the three enumerators, falls through to the BMP container.
const GUID& ContainerOf(ImageFileType type) {
  switch (type) {
    case ImageFileType::Jpeg:
      return GUID_ContainerFormatJpeg;
    case ImageFileType::Png:
      return GUID_ContainerFormatPng;
    case ImageFileType::Bmp:
      break;
  }
  return GUID_ContainerFormatBmp;
}

}  // namespace

namespace {

// The encoded picture's bytes; empty when a step of the encoding fails.
std::string EncodeBitmap(HBITMAP bitmap, ImageFileType type) {
  // Declared first so it is destroyed last, after every ComPtr below has released its interface.
  win::ComScope com;
  win::ComPtr<IWICImagingFactory> factory;
  if (FAILED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, reinterpret_cast<void**>(factory.put()))))
    return {};
  win::ComPtr<IWICBitmap> source;
  // WICBitmapIgnoreAlpha: the HBITMAP's fourth byte is not read as alpha.
  if (FAILED(factory->CreateBitmapFromHBITMAP(bitmap, nullptr, WICBitmapIgnoreAlpha, source.put())))
    return {};
  win::ComPtr<IWICFormatConverter> converter;
  // Converts to 24bppBGR, the same format the frame asks for below, so the encoder reads the
  // pixels in the layout it was promised.
  if (FAILED(factory->CreateFormatConverter(converter.put())) ||
      FAILED(converter->Initialize(source.get(), GUID_WICPixelFormat24bppBGR,
                                   WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom)))
    return {};
  UINT width = 0, height = 0;
  converter->GetSize(&width, &height);

  win::ComPtr<IStream> memory;
  // A null HGLOBAL makes the stream allocate and grow its own block, and TRUE frees that block
  // with the stream, so the bytes must be copied out before `memory` is released.
  if (FAILED(::CreateStreamOnHGlobal(nullptr, TRUE, memory.put()))) return {};
  win::ComPtr<IWICBitmapEncoder> encoder;
  if (FAILED(factory->CreateEncoder(ContainerOf(type), nullptr, encoder.put())) ||
      FAILED(encoder->Initialize(memory.get(), WICBitmapEncoderNoCache)))
    return {};
  win::ComPtr<IWICBitmapFrameEncode> frame;
  win::ComPtr<IPropertyBag2> options;
  if (FAILED(encoder->CreateNewFrame(frame.put(), options.put())) ||
      FAILED(frame->Initialize(options.get())) || FAILED(frame->SetSize(width, height)))
    return {};
  WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
  if (FAILED(frame->SetPixelFormat(&format))) return {};
  WICRect all{0, 0, static_cast<INT>(width), static_cast<INT>(height)};
  // The frame is committed before the encoder; the stream holds the whole file only after the
  // encoder's Commit.
  if (FAILED(frame->WriteSource(converter.get(), &all)) || FAILED(frame->Commit()) ||
      FAILED(encoder->Commit()))
    return {};

  HGLOBAL block = nullptr;
  if (FAILED(::GetHGlobalFromStream(memory.get(), &block))) return {};
  STATSTG facts{};
  // The stream's size bounds the copy, because the block behind it can be larger than what was
  // written.
  if (FAILED(memory->Stat(&facts, STATFLAG_NONAME))) return {};
  const void* bytes = ::GlobalLock(block);
  if (!bytes) return {};
  std::string encoded(static_cast<const char*>(bytes), static_cast<size_t>(facts.cbSize.QuadPart));
  ::GlobalUnlock(block);
  return encoded;
}

}  // namespace

// A null bitmap or empty name gives a result with the name and no reason; an encoding failure
// gives the generic E_FAIL text, since EncodeBitmap reports no HRESULT.
FileWriteResult SaveBitmapToFile(HBITMAP bitmap, const std::wstring& fileName, ImageFileType type) {
  const std::string name = win::Narrow(fileName);
  if (!bitmap || fileName.empty()) return {false, name};
  const std::string encoded = EncodeBitmap(bitmap, type);
  if (encoded.empty()) return {false, name + ": " + win::Narrow(win::SystemErrorText(E_FAIL))};
  return WriteFileReplacing(name, encoded);
}

HBITMAP CopyBitmapArea(HBITMAP bitmap, RECT area) {
  BITMAP info{};
  if (!bitmap || !::GetObjectW(bitmap, sizeof info, &info)) return nullptr;
  // Example: area {-5, 10, 300, 50} on a 200×100 bitmap becomes {0, 10, 200, 50}, so width 200 and
  // height 40; an area wholly outside or inverted leaves width or height ≤ 0 and returns null.
  area.left = std::clamp<LONG>(area.left, 0, info.bmWidth);
  area.right = std::clamp<LONG>(area.right, 0, info.bmWidth);
  area.top = std::clamp<LONG>(area.top, 0, info.bmHeight);
  area.bottom = std::clamp<LONG>(area.bottom, 0, info.bmHeight);
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  if (width <= 0 || height <= 0) return nullptr;
  win::WindowDc screen(nullptr);
  // Made compatible with the screen DC, so the copy has the display's format.
  win::UniqueBitmap copy(::CreateCompatibleBitmap(screen.get(), width, height));
  win::UniqueMemoryDc from(::CreateCompatibleDC(screen.get()));
  win::UniqueMemoryDc to(::CreateCompatibleDC(screen.get()));
  if (!copy || !from || !to) return nullptr;
  {
    // The guards have their own scope so both bitmaps are deselected before `copy` is handed out.
    win::SelectGuard selectFrom(from.get(), bitmap);
    win::SelectGuard selectTo(to.get(), copy.get());
    if (!::BitBlt(to.get(), 0, 0, width, height, from.get(), area.left, area.top, SRCCOPY))
      return nullptr;
  }
  // The caller owns the returned bitmap.
  return copy.release();
}

bool PutBitmapOnClipboard(HWND owner, HBITMAP bitmap) {
  BITMAP info{};
  if (!bitmap || !::GetObjectW(bitmap, sizeof info, &info)) return false;
  // A full-size copy, so the caller's bitmap stays theirs whatever the clipboard does.
  win::UniqueBitmap copy(CopyBitmapArea(bitmap, RECT{0, 0, info.bmWidth, info.bmHeight}));
  if (!copy || !::OpenClipboard(owner)) return false;
  ::EmptyClipboard();
  const bool placed = ::SetClipboardData(CF_BITMAP, copy.get()) != nullptr;
  ::CloseClipboard();
  // The clipboard owns the bitmap once it took it.
  if (placed) copy.release();
  return placed;
}

}  // namespace quilbo::viewer
