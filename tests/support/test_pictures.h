#pragma once
// Icons, bitmaps and windows of known pixels for the tests of the picture tools.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "win/handles.h"

namespace quilbo::test {

// The colour of a pixel, or nothing for a transparent one.
using PixelRule = std::function<std::optional<COLORREF>(int x, int y)>;

// A 32-bit DIB section, top-down; transparent pixels are 0 with alpha 0. With
// `withAlpha` false every alpha byte is 0, as in a bitmap drawn without alpha.
win::UniqueBitmap MakeBitmap(int width, int height, const PixelRule& rule, bool withAlpha = true);
// An icon of those pixels whose AND mask marks the transparent ones.
win::UniqueIcon MakeIcon(int size, const PixelRule& rule, bool withAlpha = true);

// Four quadrants red, lime, blue and white, with a transparent 4 x 4 corner
// at the top left.
std::optional<COLORREF> Quadrants(int x, int y, int size);

// A picture decoded by ImageMagick: its size and its RGBA bytes, top-down.
struct Decoded {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
  uint32_t At(int x, int y) const;  // 0xRRGGBBAA
};
std::optional<Decoded> DecodeWithImageMagick(const std::wstring& file);

// The screen rectangle as the X server shows it (ImageMagick's import of the
// root window): the independent judge of the program's own captures.
std::optional<Decoded> ImportScreenArea(const RECT& area);

// How many of the pixels (top-down, `width` by `height`) differ from the
// picture; -1 when the sizes differ.
long DifferingPixels(const std::vector<COLORREF>& pixels, int width, int height,
                     const Decoded& picture);

// 0xRRGGBBAA of an opaque colour.
uint32_t Opaque(COLORREF colour);

// The bitmap's pixels as COLORREFs, top-down.
std::vector<COLORREF> BitmapPixels(HBITMAP bitmap, int& width, int& height);
// The pixels of the clipboard's bitmap, top-down; empty when it holds none.
std::vector<COLORREF> ClipboardPixels(int& width, int& height);

}  // namespace quilbo::test

namespace quilbo::test {

// A top-level window of a class of its own with the class icons and window
// icons asked for (null: none); the class is registered on first use.
class IconWindow {
 public:
  IconWindow(const wchar_t* className, HICON classBig, HICON classSmall, HICON big, HICON small);
  ~IconWindow();
  IconWindow(const IconWindow&) = delete;
  IconWindow& operator=(const IconWindow&) = delete;
  HWND hwnd() const { return hwnd_; }

 private:
  HWND hwnd_ = nullptr;
};

// A window of this process painted in vertical stripes of the given colours
// (equal widths), at a fixed place; with `caption` a top-level window with
// frame and caption, else a borderless child of `parent`.
class PaintedWindow {
 public:
  PaintedWindow(RECT bounds, std::vector<COLORREF> stripes, bool caption, HWND parent = nullptr);
  ~PaintedWindow();
  PaintedWindow(const PaintedWindow&) = delete;
  PaintedWindow& operator=(const PaintedWindow&) = delete;
  HWND hwnd() const { return hwnd_; }
  // The centre of stripe `index` in screen coordinates.
  POINT StripeCentre(size_t index) const;

 private:
  HWND hwnd_ = nullptr;
  std::vector<COLORREF> stripes_;
};

}  // namespace quilbo::test
