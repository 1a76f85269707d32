/*
 * Takes a screenshot of a chosen window. ScreenshotTarget decides which window from the main
 * window's state. TakeScreenshot then checks that the window still exists and hides the main
 * window. It brings the target's top-level window to the front, waits, reads the rectangle and
 * captures it, then shows the main window again. The bitmap goes to the content viewer in both
 * cases; for the clipboard destination the same handle is also put on the clipboard, otherwise the
 * viewer's image page is opened.
 */
#include "tools/screenshot.h"

#include <vector>

#include "core/window_data.h"
#include "core/window_system.h"
#include "portable/text_forms.h"
#include "portable/texts/texts.h"
#include "viewer/content_viewer.h"
#include "viewer/image_files.h"
#include "win/unicode.h"

namespace quilbo::tools {

namespace {

// Pauses that let the screen settle: before the capture starts, after the
// target came to the front, and before the main window returns.
constexpr DWORD kSettleMs = 200;
constexpr DWORD kRestoreMs = 100;

// Looks the key up in the main window's text table and widens the result for the wide API.
std::wstring MainText(const char* key) { return win::Widen(texts::kMainWindow.Text(key)); }

}  // namespace

std::optional<HWND> ScreenshotTarget(const ScreenshotChoice& choice) {
  if (!choice.listPageShown) return choice.currentHandle;
  if (!choice.rowSelected) return ::GetDesktopWindow();
  uint32_t value = 0;
  // A handle column whose text does not parse gives nullopt rather than a window.
  if (!ParseHandleText(win::Narrow(choice.rowHandleText), value)) return std::nullopt;
  return HandleFromValue(value);
}

RECT ScreenshotRect(HWND target) {
  RECT rect{};
  const auto style = static_cast<DWORD>(::GetWindowLongPtrW(target, GWL_STYLE));
  // WS_CAPTION is WS_BORDER together with WS_DLGFRAME, so both bits must be set to count as a
  // caption.
  if ((style & WS_CAPTION) == WS_CAPTION) {
    ::GetWindowRect(target, &rect);
    return rect;
  }
  ::GetClientRect(target, &rect);
  // The client rectangle starts at 0,0, so converting its two corners gives the client area in
  // screen coordinates.
  POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
  ::ClientToScreen(target, &corners[0]);
  ::ClientToScreen(target, &corners[1]);
  return RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

win::UniqueBitmap CaptureScreenArea(int left, int top, int width, int height) {
  if (width <= 0 || height <= 0) return {};
  win::WindowDc screen(nullptr);
  if (!screen) return {};
  win::UniqueBitmap bitmap(::CreateCompatibleBitmap(screen.get(), width, height));
  win::UniqueMemoryDc memory(::CreateCompatibleDC(screen.get()));
  if (!bitmap || !memory) return {};
  win::Unique<win::GdiObjectTraits<HPALETTE>> palette;
  if (::GetDeviceCaps(screen.get(), RASTERCAPS) & RC_PALETTE) {
    // A palette display: the picture keeps the colours the screen uses now.
    std::vector<BYTE> buffer(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY), 0);
    auto* logical = reinterpret_cast<LOGPALETTE*>(buffer.data());
    logical->palVersion = 0x300;
    logical->palNumEntries =
        static_cast<WORD>(::GetSystemPaletteEntries(screen.get(), 0, 256, logical->palPalEntry));
    // When the system palette reports no entries, no palette is created and the capture goes ahead
    // without one.
    if (logical->palNumEntries) palette.reset(::CreatePalette(logical));
  }
  // The guard, declared after the bitmap and the DC, releases the selection before either is
  // destroyed, so the returned bitmap is not left selected.
  win::SelectGuard select(memory.get(), bitmap.get());
  if (palette) {
    ::SelectPalette(memory.get(), palette.get(), FALSE);
    ::RealizePalette(memory.get());
  }
  if (!::BitBlt(memory.get(), 0, 0, width, height, screen.get(), left, top, SRCCOPY | CAPTUREBLT))
    return {};
  return bitmap;
}

std::wstring WindowGoneMessage() { return MainText("IDS_99") + L"\r\n" + MainText("IDS_100"); }

std::wstring NotInFrontMessage() { return MainText("ScreenshotNotInFront"); }

FrontResult BringScreenshotTargetToFront(HWND target) {
  // The desktop counts as in front without any call.
  if (target == ::GetDesktopWindow()) return FrontResult::InFront;
  const HWND root = ::GetAncestor(target, GA_ROOT);
  return BringToFront(root ? root : target);
}

ScreenshotResult TakeScreenshot(HWND mainWindow, HWND target, ScreenshotDestination destination) {
  if (!::IsWindow(target)) {
    ::MessageBoxW(mainWindow, WindowGoneMessage().c_str(), L"Quilbo", MB_OK | MB_ICONINFORMATION);
    return ScreenshotResult::WindowGone;
  }
  ::Sleep(kSettleMs);
  viewer::TfrmInfo2& shown = viewer::frmInfo2(mainWindow);
  shown.SetImage(nullptr);
  const bool mainWasVisible = mainWindow && ::IsWindowVisible(mainWindow);
  // The main window is hidden so it does not cover the target in the capture.
  if (mainWasVisible) ::ShowWindow(mainWindow, SW_HIDE);
  const FrontResult front = BringScreenshotTargetToFront(target);
  ::Sleep(kSettleMs);
  // Read the rectangle once the target is in front: a minimized window has
  // its real size only after it was restored.
  const RECT area = ScreenshotRect(target);
  win::UniqueBitmap picture =
      CaptureScreenArea(area.left, area.top, area.right - area.left, area.bottom - area.top);
  ::Sleep(kRestoreMs);
  if (mainWasVisible) ::ShowWindow(mainWindow, SW_SHOW);
  // A target that vanished during the capture is counted as in front, so no not-in-front message
  // is shown.
  const bool inFront = front == FrontResult::InFront || !::IsWindow(target);
  if (!inFront)
    ::MessageBoxW(mainWindow, NotInFrontMessage().c_str(), L"Quilbo", MB_OK | MB_ICONINFORMATION);

  // The handle is kept before ownership passes to the viewer, so the clipboard call can still use
  // it.
  const HBITMAP captured = picture.get();
  shown.SetImage(picture.release());
  shown.SetCaption(MainText("IDS_101"));
  shown.EnableImageTools();
  if (destination == ScreenshotDestination::Clipboard) {
    if (captured) viewer::PutBitmapOnClipboard(mainWindow, captured);
  } else {
    shown.Open(viewer::ViewerPage::Image, true);
  }
  return inFront ? ScreenshotResult::Taken : ScreenshotResult::TakenNotInFront;
}

}  // namespace quilbo::tools
