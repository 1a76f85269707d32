/*
 * Shows a magnified picture of the screen around the pointer. Refresh captures an area of the
 * screen, sized from the client size and the level, into a memory DC that is kept between calls.
 * It then draws the crosshair arms, outside the pointer's cell, and invalidates the window.
 * OnPaint only blits that cached picture. While the magnifier is active, a 100 ms timer drives
 * Refresh. On WM_DESTROY the DC gets back its original bitmap before the members release their
 * handles.
 */
#include "tools/magnifier.h"

#include "portable/colours.h"

namespace quilbo::tools {

namespace {

constexpr wchar_t kMagnifierClass[] = L"QuilboMagnifier";
constexpr UINT_PTR kRefreshTimer = 1;
constexpr UINT kRefreshMs = 100;

}  // namespace

bool Magnifier::Create(HWND parent, RECT bounds) {
  // The function-static registers the class on the first call only; a failed registration stays
  // failed for every later call.
  static const ATOM registered =
      RegisterWindowClass(kMagnifierClass, nullptr, nullptr, ::GetSysColorBrush(COLOR_BTNFACE), 0);
  if (!registered) return false;
  return CreateWindowObject(WS_EX_CLIENTEDGE, kMagnifierClass, L"", WS_CHILD, bounds.left,
                            bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top,
                            parent, nullptr) != nullptr;
}

SIZE Magnifier::ClientSize() const {
  RECT client{};
  ::GetClientRect(hwnd(), &client);
  return {client.right, client.bottom};
}

SIZE Magnifier::AreaSize() const {
  const SIZE client = ClientSize();
  return {ZoomedExtent(client.cx, level_), ZoomedExtent(client.cy, level_)};
}

void Magnifier::SetActive(bool active) {
  active_ = active;
  if (active) {
    ::SetTimer(hwnd(), kRefreshTimer, kRefreshMs, nullptr);
    // Refreshes at once so the picture does not wait for the first timer tick; SetTimer with the
    // same id replaces an earlier timer.
    Refresh();
  } else {
    ::KillTimer(hwnd(), kRefreshTimer);
  }
}

void Magnifier::SetLevel(int level) {
  level_ = level;
  if (active_) Refresh();
}

RECT Magnifier::CentreCell() const {
  const SIZE client = ClientSize(), area = AreaSize();
  // StretchBlt maps screen column c of the area onto [c * W / a, (c + 1) * W / a).
  const int column = area.cx / 2, row = area.cy / 2;
  // With client width 200 and area width 100, column 50 maps to [50 * 200 / 100, 51 * 200 / 100) =
  // [100, 102).
  return RECT{column * client.cx / area.cx, row * client.cy / area.cy,
              (column + 1) * client.cx / area.cx, (row + 1) * client.cy / area.cy};
}

void Magnifier::Refresh() {
  const SIZE client = ClientSize(), area = AreaSize();
  if (client.cx <= 0 || client.cy <= 0) return;
  POINT pointer{};
  ::GetCursorPos(&pointer);
  win::WindowDc screen(nullptr);
  if (!screen) return;
  // The DC is created once and reused, but a new bitmap is made on every refresh, so the picture
  // follows changes of the client size.
  if (!pictureDc_) {
    pictureDc_.reset(::CreateCompatibleDC(screen.get()));
    if (!pictureDc_) return;
  }
  win::UniqueBitmap fresh(::CreateCompatibleBitmap(screen.get(), client.cx, client.cy));
  if (!fresh) return;
  // The first selection returns the DC's own default bitmap, which WM_DESTROY selects back in.
  // Later selections return the previous picture, which is already out of the DC when assigning to
  // picture_ deletes it.
  const HGDIOBJ previous = ::SelectObject(pictureDc_.get(), fresh.get());
  if (!pictureDcDefault_) pictureDcDefault_ = previous;
  picture_ = std::move(fresh);
  const HDC dc = pictureDc_.get();
  ::SetStretchBltMode(dc, COLORONCOLOR);
  ::StretchBlt(dc, 0, 0, client.cx, client.cy, screen.get(), pointer.x - area.cx / 2,
               pointer.y - area.cy / 2, area.cx, area.cy, SRCCOPY | CAPTUREBLT);
  // The crosshair runs through the pointer's pixel but leaves it open, so the
  // colour being picked stays visible.
  const RECT cell = CentreCell();
  const int middleX = (cell.left + cell.right) / 2, middleY = (cell.top + cell.bottom) / 2;
  const HBRUSH black = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
  // Each arm stops one pixel short of the cell, leaving a gap around it; an arm that comes out
  // empty, with the cell at the edge, is skipped.
  const RECT arms[] = {
      {0, middleY, cell.left - 1, middleY + 1},
      {cell.right + 1, middleY, client.cx, middleY + 1},
      {middleX, 0, middleX + 1, cell.top - 1},
      {middleX, cell.bottom + 1, middleX + 1, client.cy},
  };
  for (const RECT& arm : arms)
    if (arm.right > arm.left && arm.bottom > arm.top) ::FillRect(dc, &arm, black);
  ::InvalidateRect(hwnd(), nullptr, FALSE);
}

COLORREF Magnifier::ShownColourAt(POINT client) const {
  // GetPixel itself returns CLR_INVALID for a point outside the bitmap.
  if (!picture_) return CLR_INVALID;
  return ::GetPixel(pictureDc_.get(), client.x, client.y);
}

void Magnifier::OnPaint() {
  win::PaintGuard paint(hwnd());
  const SIZE client = ClientSize();
  if (picture_)
    ::BitBlt(paint.dc(), 0, 0, client.cx, client.cy, pictureDc_.get(), 0, 0, SRCCOPY);
  else
    ::FillRect(paint.dc(), &paint.paint().rcPaint, ::GetSysColorBrush(COLOR_BTNFACE));
}

LRESULT Magnifier::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      if (wParam == kRefreshTimer) Refresh();
      return 0;
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_ERASEBKGND:
      // Reporting the background as erased keeps it from being painted over the picture before the
      // blit.
      return 1;
    case WM_DESTROY:
      ::KillTimer(hwnd(), kRefreshTimer);
      // The picture leaves the DC before either is deleted.
      if (pictureDc_ && pictureDcDefault_) ::SelectObject(pictureDc_.get(), pictureDcDefault_);
      return 0;
    default:
      return Default(message, wParam, lParam);
  }
}

}  // namespace quilbo::tools
