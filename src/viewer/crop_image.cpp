/*
 * A scrollable child window that shows a bitmap at one-to-one scale and lets the user drag a
 * rectangular frame over it, which Crop turns into a new bitmap. The picture, scroll offset and
 * frame (kept in picture pixels) are shared by every handler: SetPicture resets frame and offset,
 * UpdateScrollBars clamps the offset whenever the picture or client size changes, and painting and
 * mouse input convert between client and picture coordinates by that offset alone.
 */
#include "viewer/crop_image.h"

#include <windowsx.h>

#include <algorithm>

#include "viewer/image_files.h"

namespace quilbo::viewer {

namespace {
constexpr wchar_t kCropImageClass[] = L"QuilboCropImage";
}

bool TCropImage::Create(HWND parent) {
  // The static makes registration happen once, on the first Create.
  static const ATOM atom =
      RegisterWindowClass(kCropImageClass, nullptr, nullptr, ::GetSysColorBrush(COLOR_BTNFACE));
  (void)atom;
  return CreateWindowObject(0, kCropImageClass, L"", WS_CHILD | WS_HSCROLL | WS_VSCROLL, 0, 0, 10,
                            10, parent, nullptr) != nullptr;
}

void TCropImage::SetPicture(HBITMAP bitmap) {
  picture_.reset(bitmap);
  // The old frame and offset could lie outside the new picture, so both start over.
  crop_ = {};
  scroll_ = {0, 0};
  UpdateScrollBars();
  ::InvalidateRect(hwnd(), nullptr, TRUE);
}

void TCropImage::SetFrameColour(COLORREF colour) {
  frameColour_ = colour;
  ::InvalidateRect(hwnd(), nullptr, FALSE);
}

bool TCropImage::Crop() {
  // A click without a drag leaves left equal to right, so the picture stays unchanged and false is
  // returned.
  if (crop_.right <= crop_.left || crop_.bottom <= crop_.top) return false;
  HBITMAP part = CopyBitmapArea(picture_.get(), crop_);
  if (!part) return false;
  // SetPicture clears the frame, so a second Crop without a new drag returns false.
  SetPicture(part);
  return true;
}

SIZE TCropImage::PictureSize() const {
  BITMAP info{};
  if (!picture_ || !::GetObjectW(picture_.get(), sizeof info, &info)) return {0, 0};
  return {info.bmWidth, info.bmHeight};
}

// The picture is shown at its own scale, so client pixels map back to picture
// pixels by the scroll position alone.
POINT TCropImage::ToPicture(LPARAM clientPoint) const {
  const SIZE size = PictureSize();
  // The range is inclusive of the size so the last column and row can be framed: a picture 200
  // wide, offset 50, client x 170 gives 220, clamped to 200.
  return {std::clamp<LONG>(GET_X_LPARAM(clientPoint) + scroll_.x, 0, size.cx),
          std::clamp<LONG>(GET_Y_LPARAM(clientPoint) + scroll_.y, 0, size.cy)};
}

void TCropImage::UpdateScrollBars() {
  RECT client{};
  ::GetClientRect(hwnd(), &client);
  const SIZE size = PictureSize();
  // Picture 300 wide in a client 200 wide allows offsets 0 to 100; a client wider than the picture
  // forces 0.
  scroll_.x = std::clamp<LONG>(scroll_.x, 0, std::max<LONG>(0, size.cx - client.right));
  scroll_.y = std::clamp<LONG>(scroll_.y, 0, std::max<LONG>(0, size.cy - client.bottom));
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  // When the picture fits, the bars stay shown but disabled instead of vanishing.
  info.fMask = SIF_ALL | SIF_DISABLENOSCROLL;
  // The range runs 0 to size minus 1, with one page being the client size.
  info.nMax = std::max<LONG>(size.cx - 1, 0);
  info.nPage = static_cast<UINT>(client.right);
  info.nPos = scroll_.x;
  ::SetScrollInfo(hwnd(), SB_HORZ, &info, TRUE);
  info.nMax = std::max<LONG>(size.cy - 1, 0);
  info.nPage = static_cast<UINT>(client.bottom);
  info.nPos = scroll_.y;
  ::SetScrollInfo(hwnd(), SB_VERT, &info, TRUE);
}

void TCropImage::OnScroll(int bar, WORD request) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  ::GetScrollInfo(hwnd(), bar, &info);
  int position = info.nPos;
  switch (request) {
    case SB_LINEUP:
      // One line step is 16 pixels, which the mouse wheel also uses.
      position -= 16;
      break;
    case SB_LINEDOWN:
      position += 16;
      break;
    case SB_PAGEUP:
      position -= static_cast<int>(info.nPage);
      break;
    case SB_PAGEDOWN:
      position += static_cast<int>(info.nPage);
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      position = info.nTrackPos;
      break;
    case SB_TOP:
      position = 0;
      break;
    case SB_BOTTOM:
      position = info.nMax;
      break;
  }
  (bar == SB_HORZ ? scroll_.x : scroll_.y) = position;
  UpdateScrollBars();
  ::InvalidateRect(hwnd(), nullptr, FALSE);
}

void TCropImage::OnPaint() {
  win::PaintGuard paint(hwnd());
  RECT client{};
  ::GetClientRect(hwnd(), &client);
  const SIZE size = PictureSize();
  if (picture_) {
    win::UniqueMemoryDc source(::CreateCompatibleDC(paint.dc()));
    win::SelectGuard select(source.get(), picture_.get());
    ::BitBlt(paint.dc(), 0, 0, size.cx - scroll_.x, size.cy - scroll_.y, source.get(), scroll_.x,
             scroll_.y, SRCCOPY);
  }
  // The page's colour beyond the picture.
  RECT right{size.cx - scroll_.x, 0, client.right, client.bottom};
  RECT below{0, size.cy - scroll_.y, client.right, client.bottom};
  // WM_ERASEBKGND does no erasing, so the area outside the picture is filled here.
  if (right.left < right.right) ::FillRect(paint.dc(), &right, ::GetSysColorBrush(COLOR_BTNFACE));
  if (below.top < below.bottom) ::FillRect(paint.dc(), &below, ::GetSysColorBrush(COLOR_BTNFACE));
  if (crop_.right > crop_.left && crop_.bottom > crop_.top) {
    win::UniqueBrush brush(::CreateSolidBrush(frameColour_));
    RECT frame{crop_.left - scroll_.x, crop_.top - scroll_.y, crop_.right - scroll_.x,
               crop_.bottom - scroll_.y};
    ::FrameRect(paint.dc(), &frame, brush.get());
  }
}

LRESULT TCropImage::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_ERASEBKGND:
      // OnPaint covers the whole client area itself, so skipping the erase avoids flicker.
      return 1;
    case WM_SIZE:
      UpdateScrollBars();
      return 0;
    case WM_HSCROLL:
      OnScroll(SB_HORZ, LOWORD(wParam));
      return 0;
    case WM_VSCROLL:
      OnScroll(SB_VERT, LOWORD(wParam));
      return 0;
    case WM_MOUSEWHEEL:
      // Each wheel message moves one 16-pixel step, however large its delta.
      OnScroll(SB_VERT, GET_WHEEL_DELTA_WPARAM(wParam) > 0 ? SB_LINEUP : SB_LINEDOWN);
      return 0;
    case WM_LBUTTONDOWN:
      // Without a picture no frame can be started.
      if (!picture_) return 0;
      ::SetFocus(hwnd());
      ::SetCapture(hwnd());
      dragging_ = true;
      // The anchor is the frame's fixed corner; the frame starts empty at it.
      anchor_ = ToPicture(lParam);
      crop_ = {anchor_.x, anchor_.y, anchor_.x, anchor_.y};
      ::InvalidateRect(hwnd(), nullptr, FALSE);
      return 0;
    case WM_MOUSEMOVE:
      if (dragging_) {
        const POINT point = ToPicture(lParam);
        // Normalised so left and top are the smaller values whichever way the user drags.
        crop_ = {std::min(anchor_.x, point.x), std::min(anchor_.y, point.y),
                 std::max(anchor_.x, point.x), std::max(anchor_.y, point.y)};
        ::InvalidateRect(hwnd(), nullptr, FALSE);
      }
      return 0;
    case WM_LBUTTONUP:
      if (dragging_) {
        // The release point is applied to the frame before the drag ends.
        HandleMessage(WM_MOUSEMOVE, wParam, lParam);
        dragging_ = false;
        ::ReleaseCapture();
      }
      return 0;
    case WM_CAPTURECHANGED:
      // When capture is lost to another window the drag ends, keeping the frame as last drawn.
      dragging_ = false;
      return 0;
  }
  return Default(message, wParam, lParam);
}

}  // namespace quilbo::viewer
