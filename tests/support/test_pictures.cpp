/*
 * Builds bitmaps, icons and windows of known pixels, and reads pixels back from bitmaps, the
 * clipboard, files and the screen so that tests can compare them. A PixelRule gives each pixel's
 * colour or transparency; MakeBitmap writes those pixels into a 32-bit top-down DIB section and
 * MakeIcon adds an AND mask from the same rule. BitmapPixels and ClipboardPixels return COLORREFs,
 * while DecodeWithImageMagick and ImportScreenArea run ImageMagick commands through RunUnixCommand
 * and return RGBA bytes; DifferingPixels compares the two kinds, ignoring alpha. PaintedWindow and
 * IconWindow put known stripes or icons on screen.
 */
#include "support/test_pictures.h"

#include <cstring>
#include <sstream>

#include "support/unix_tools.h"

namespace quilbo::test {

namespace {

// 32 bits per pixel, rows top-down: pixel (x, y) sits at y * width + x.
BITMAPINFO TopDown32(int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  // A negative height makes the DIB top-down, so row 0 is the top row.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

}  // namespace

win::UniqueBitmap MakeBitmap(int width, int height, const PixelRule& rule, bool withAlpha) {
  BITMAPINFO info = TopDown32(width, height);
  void* bits = nullptr;
  win::UniqueBitmap bitmap(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap || !bits) return {};
  auto* pixels = static_cast<uint32_t*>(bits);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::optional<COLORREF> colour = rule(x, y);
      // In memory each pixel is 0xAARRGGBB: RGB(255, 0, 0) with alpha becomes 0xFFFF0000, and a
      // transparent pixel stays 0.
      uint32_t value = 0;
      if (colour)
        value = (withAlpha ? 0xFF000000u : 0) | (uint32_t{GetRValue(*colour)} << 16) |
                (uint32_t{GetGValue(*colour)} << 8) | GetBValue(*colour);
      pixels[y * width + x] = value;
    }
  }
  ::GdiFlush();
  return bitmap;
}

win::UniqueIcon MakeIcon(int size, const PixelRule& rule, bool withAlpha) {
  win::UniqueBitmap colour = MakeBitmap(size, size, rule, withAlpha);
  // Rows of a monochrome bitmap are padded to 16 bits: size 20 gives (20 + 15) / 16 * 2 = 4 bytes
  // per row.
  const int rowBytes = (size + 15) / 16 * 2;
  std::vector<BYTE> maskBits(static_cast<size_t>(rowBytes) * size, 0);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      if (!rule(x, y)) maskBits[y * rowBytes + x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
  win::UniqueBitmap mask(::CreateBitmap(size, size, 1, 1, maskBits.data()));
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmMask = mask.get();
  info.hbmColor = colour.get();
  // CreateIconIndirect copies both bitmaps, so they may be deleted when this function returns.
  return win::UniqueIcon(::CreateIconIndirect(&info));
}

std::optional<COLORREF> Quadrants(int x, int y, int size) {
  // The transparent corner is 4 by 4 whatever the size.
  if (x < 4 && y < 4) return std::nullopt;
  // With size 16, (8, 3) is top right, lime, and (3, 12) is bottom left, blue.
  const bool right = x >= size / 2, bottom = y >= size / 2;
  if (!bottom) return right ? RGB(0, 255, 0) : RGB(255, 0, 0);
  return right ? RGB(255, 255, 255) : RGB(0, 0, 255);
}

uint32_t Decoded::At(int x, int y) const {
  // Four bytes per pixel in R, G, B, A order, packed with red in the top byte.
  const size_t at = (static_cast<size_t>(y) * width + x) * 4;
  return (uint32_t{rgba[at]} << 24) | (uint32_t{rgba[at + 1]} << 16) |
         (uint32_t{rgba[at + 2]} << 8) | rgba[at + 3];
}

uint32_t Opaque(COLORREF colour) {
  return (uint32_t{GetRValue(colour)} << 24) | (uint32_t{GetGValue(colour)} << 16) |
         (uint32_t{GetBValue(colour)} << 8) | 0xFF;
}

std::optional<Decoded> DecodeWithImageMagick(const std::wstring& file) {
  const std::string path = UnixPath(file);
  // identify prints "width height"; the path is single-quoted for the shell.
  const std::optional<std::string> size = RunUnixCommand("identify -format '%w %h' '" + path + "'");
  if (!size) return std::nullopt;
  Decoded decoded;
  std::istringstream(*size) >> decoded.width >> decoded.height;
  const std::optional<std::string> pixels =
      RunUnixCommand("convert '" + path + "' -depth 8 rgba:-");
  // A byte count other than width times height times 4 is refused: a 16 by 16 picture needs 1024
  // bytes.
  if (!pixels || decoded.width <= 0 ||
      pixels->size() != static_cast<size_t>(decoded.width) * decoded.height * 4)
    return std::nullopt;
  decoded.rgba.assign(pixels->begin(), pixels->end());
  return decoded;
}

std::vector<COLORREF> BitmapPixels(HBITMAP bitmap, int& width, int& height) {
  BITMAP facts{};
  width = height = 0;
  if (!::GetObjectW(bitmap, sizeof facts, &facts)) return {};
  width = facts.bmWidth;
  height = facts.bmHeight;
  // GetDIBits converts to this 32-bit top-down layout whatever the bitmap's own format.
  BITMAPINFO info = TopDown32(width, height);
  std::vector<uint32_t> raw(static_cast<size_t>(width) * height);
  win::WindowDc screen(nullptr);
  if (!::GetDIBits(screen.get(), bitmap, 0, static_cast<UINT>(height), raw.data(), &info,
                   DIB_RGB_COLORS))
    return {};
  std::vector<COLORREF> pixels;
  pixels.reserve(raw.size());
  // Alpha is dropped; the 0xAARRGGBB value becomes a COLORREF.
  for (uint32_t p : raw) pixels.push_back(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
  return pixels;
}

std::optional<Decoded> ImportScreenArea(const RECT& area) {
  const std::wstring file = TempFile(L"import.png");
  // ImageMagick geometry width x height + left + top: RECT {10, 20, 110, 70} gives "100x50+10+20";
  // +repage drops the offset from the saved file.
  const std::string crop = std::to_string(area.right - area.left) + "x" +
                           std::to_string(area.bottom - area.top) + "+" +
                           std::to_string(area.left) + "+" + std::to_string(area.top);
  if (!RunUnixCommand("import -window root -crop " + crop + " +repage '" + UnixPath(file) + "'"))
    return std::nullopt;
  return DecodeWithImageMagick(file);
}

long DifferingPixels(const std::vector<COLORREF>& pixels, int width, int height,
                     const Decoded& picture) {
  if (width != picture.width || height != picture.height ||
      pixels.size() != static_cast<size_t>(width) * height)
    return -1;
  long differing = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (Opaque(pixels[static_cast<size_t>(y) * width + x]) != (picture.At(x, y) | 0xFF))
        ++differing;
  return differing;
}

std::vector<COLORREF> ClipboardPixels(int& width, int& height) {
  width = height = 0;
  if (!::OpenClipboard(nullptr)) return {};
  // The clipboard owns this bitmap; it is read while the clipboard is open and never deleted here.
  const HBITMAP shared = static_cast<HBITMAP>(::GetClipboardData(CF_BITMAP));
  std::vector<COLORREF> pixels;
  if (shared) pixels = BitmapPixels(shared, width, height);
  ::CloseClipboard();
  return pixels;
}

}  // namespace quilbo::test

namespace quilbo::test {

namespace {

// The stripe vector comes from GWLP_USERDATA, which holds null before the constructor sets it and
// after the destructor clears it; then nothing is painted.
LRESULT CALLBACK PaintedWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    win::PaintGuard paint(hwnd);
    const auto* stripes =
        reinterpret_cast<const std::vector<COLORREF>*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    RECT client{};
    ::GetClientRect(hwnd, &client);
    if (stripes && !stripes->empty()) {
      const int count = static_cast<int>(stripes->size());
      for (int i = 0; i < count; ++i) {
        // Integer division splits the width: 100 pixels in 3 stripes gives 0-33, 33-66 and 66-100,
        // with no gap.
        RECT stripe{client.right * i / count, 0, client.right * (i + 1) / count, client.bottom};
        win::UniqueBrush brush(::CreateSolidBrush((*stripes)[i]));
        ::FillRect(paint.dc(), &stripe, brush.get());
      }
    }
    return 0;
  }
  // The background is never erased, so painting does not flicker through a default fill.
  if (message == WM_ERASEBKGND) return 1;
  return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

PaintedWindow::PaintedWindow(RECT bounds, std::vector<COLORREF> stripes, bool caption, HWND parent)
    : stripes_(std::move(stripes)) {
  // The static initialiser registers the class once per process, however many windows are made.
  static const ATOM registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = PaintedWindowProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = L"QuilboTestPainted";
    return ::RegisterClassExW(&wc);
  }();
  (void)registered;
  const DWORD style = caption ? WS_OVERLAPPEDWINDOW : WS_CHILD;
  // Only a window without caption gets `parent`, as a child.
  hwnd_ =
      ::CreateWindowExW(0, L"QuilboTestPainted", L"Painted", style | WS_VISIBLE, bounds.left,
                        bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top,
                        caption ? nullptr : parent, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&stripes_));
  ::InvalidateRect(hwnd_, nullptr, TRUE);
  ::UpdateWindow(hwnd_);
}

// The pointer is cleared first so that messages sent while the window is destroyed do not read the
// stripes.
PaintedWindow::~PaintedWindow() {
  if (hwnd_) {
    ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    ::DestroyWindow(hwnd_);
  }
}

POINT PaintedWindow::StripeCentre(size_t index) const {
  RECT client{};
  ::GetClientRect(hwnd_, &client);
  const int count = static_cast<int>(stripes_.size());
  const int i = static_cast<int>(index);
  // The same division as painting: width 100, 3 stripes, index 1 gives (33 + 66) / 2 = 49.
  POINT centre{(client.right * i / count + client.right * (i + 1) / count) / 2, client.bottom / 2};
  ::ClientToScreen(hwnd_, &centre);
  return centre;
}

}  // namespace quilbo::test

namespace quilbo::test {

// The class is registered with the class icons and DefWindowProcW; the window is made without
// WS_VISIBLE and gets window icons only for non-null handles.
IconWindow::IconWindow(const wchar_t* className, HICON classBig, HICON classSmall, HICON big,
                       HICON small) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = ::DefWindowProcW;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.hIcon = classBig;
  wc.hIconSm = classSmall;
  wc.lpszClassName = className;
  ::RegisterClassExW(&wc);
  hwnd_ = ::CreateWindowExW(0, className, L"Icons", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                            nullptr, ::GetModuleHandleW(nullptr), nullptr);
  if (big) ::SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
  if (small) ::SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
}

IconWindow::~IconWindow() { ::DestroyWindow(hwnd_); }

}  // namespace quilbo::test
