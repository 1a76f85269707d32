#include "viewer/image_files.h"

#include <objbase.h>
#include <wincodec.h>

#include <algorithm>

#include "win/com.h"
#include "win/handles.h"

namespace quilbo::viewer {

namespace {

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

bool SaveBitmapToFile(HBITMAP bitmap, const std::wstring& fileName, ImageFileType type) {
  if (!bitmap || fileName.empty()) return false;
  win::ComScope com;
  win::ComPtr<IWICImagingFactory> factory;
  if (FAILED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, reinterpret_cast<void**>(factory.put()))))
    return false;
  win::ComPtr<IWICBitmap> source;
  if (FAILED(factory->CreateBitmapFromHBITMAP(bitmap, nullptr, WICBitmapIgnoreAlpha, source.put())))
    return false;
  win::ComPtr<IWICFormatConverter> converter;
  if (FAILED(factory->CreateFormatConverter(converter.put())) ||
      FAILED(converter->Initialize(source.get(), GUID_WICPixelFormat24bppBGR,
                                   WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom)))
    return false;
  UINT width = 0, height = 0;
  converter->GetSize(&width, &height);

  win::ComPtr<IWICStream> stream;
  if (FAILED(factory->CreateStream(stream.put())) ||
      FAILED(stream->InitializeFromFilename(fileName.c_str(), GENERIC_WRITE)))
    return false;
  win::ComPtr<IWICBitmapEncoder> encoder;
  if (FAILED(factory->CreateEncoder(ContainerOf(type), nullptr, encoder.put())) ||
      FAILED(encoder->Initialize(stream.get(), WICBitmapEncoderNoCache)))
    return false;
  win::ComPtr<IWICBitmapFrameEncode> frame;
  win::ComPtr<IPropertyBag2> options;
  if (FAILED(encoder->CreateNewFrame(frame.put(), options.put())) ||
      FAILED(frame->Initialize(options.get())) || FAILED(frame->SetSize(width, height)))
    return false;
  WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
  if (FAILED(frame->SetPixelFormat(&format))) return false;
  WICRect all{0, 0, static_cast<INT>(width), static_cast<INT>(height)};
  if (FAILED(frame->WriteSource(converter.get(), &all))) return false;
  return SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
}

HBITMAP CopyBitmapArea(HBITMAP bitmap, RECT area) {
  BITMAP info{};
  if (!bitmap || !::GetObjectW(bitmap, sizeof info, &info)) return nullptr;
  area.left = std::clamp<LONG>(area.left, 0, info.bmWidth);
  area.right = std::clamp<LONG>(area.right, 0, info.bmWidth);
  area.top = std::clamp<LONG>(area.top, 0, info.bmHeight);
  area.bottom = std::clamp<LONG>(area.bottom, 0, info.bmHeight);
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  if (width <= 0 || height <= 0) return nullptr;
  win::WindowDc screen(nullptr);
  win::UniqueBitmap copy(::CreateCompatibleBitmap(screen.get(), width, height));
  win::UniqueMemoryDc from(::CreateCompatibleDC(screen.get()));
  win::UniqueMemoryDc to(::CreateCompatibleDC(screen.get()));
  if (!copy || !from || !to) return nullptr;
  {
    win::SelectGuard selectFrom(from.get(), bitmap);
    win::SelectGuard selectTo(to.get(), copy.get());
    if (!::BitBlt(to.get(), 0, 0, width, height, from.get(), area.left, area.top, SRCCOPY))
      return nullptr;
  }
  return copy.release();
}

bool PutBitmapOnClipboard(HWND owner, HBITMAP bitmap) {
  BITMAP info{};
  if (!bitmap || !::GetObjectW(bitmap, sizeof info, &info)) return false;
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
