/*
 * Runs the icon bar, a child window with an "x" button above two stacked slots, each holding an
 * icon, a bitmap or nothing. ShowWindowIcons fills the slots from a window's pictures, and
 * ShowIconInNextSlot places one icon. Paint, hit testing and copying all take each slot's area
 * from SlotRect. A right click on a visible filled slot offers copying to the clipboard or saving
 * through a save dialog, as .ico or .bmp by the filter chosen. SaveSlot returns the saved file's
 * size on success and one of the error codes otherwise; SaveSlotAs reports any result of 0 or
 * below.
 */
#include "tools/icon_bar.h"

#include <commdlg.h>

#include <stdexcept>
#include <vector>

#include "portable/texts/texts.h"
#include "tools/icon_writer.h"
#include "viewer/image_files.h"
#include "win/dpi.h"
#include "win/handles.h"
#include "win/unicode.h"

namespace quilbo::tools {

namespace {

constexpr wchar_t kIconBarClass[] = L"QuilboIconBar";
// The close button's id, checked together with BN_CLICKED in HandleMessage.
constexpr int kCloseButtonId = 1;
constexpr int kSlotWidth = 52;
// Design heights per slot; SlotRect stacks them from kTop downwards in this order.
constexpr int kSlotHeights[IconBar::kSlotCount] = {48, 52};
constexpr int kTop = 20;  // below the "x" button
// Commands start at 1 because TrackPopupMenu with TPM_RETURNCMD returns 0 when the menu is
// dismissed.
enum MenuCommand { kCopyCommand = 1, kSaveCommand };
// nFilterIndex is 1-based; index 2 saves an .ico file, and any other index saves a .bmp file.
constexpr int kIcoFilter = 2;

std::wstring MainText(const char* key) { return win::Widen(texts::kMainWindow.Text(key)); }

SIZE BitmapSize(HBITMAP bitmap) {
  BITMAP facts{};
  // {0, 0} for a null handle or one GetObjectW cannot describe.
  if (!bitmap || !::GetObjectW(bitmap, sizeof facts, &facts)) return {0, 0};
  return {facts.bmWidth, facts.bmHeight};
}

SIZE IconSize(HICON icon) {
  ICONINFO info{};
  // GetIconInfo hands back new mask and colour bitmaps; the wrappers delete them on return.
  if (!::GetIconInfo(icon, &info)) return {0, 0};
  win::UniqueBitmap mask(info.hbmMask), colour(info.hbmColor);
  SIZE size = BitmapSize(mask.get());
  // A monochrome icon's mask stacks the AND and XOR images, so a 32×64 mask means a 32×32 icon.
  if (!colour) size.cy /= 2;  // a monochrome icon's mask holds two images
  return size;
}

// A white bitmap of the given size with the icon drawn at its own size at (0, 0).
win::UniqueBitmap IconOnWhite(HICON icon, SIZE size) {
  win::WindowDc screen(nullptr);
  win::UniqueBitmap bitmap(::CreateCompatibleBitmap(screen.get(), size.cx, size.cy));
  win::UniqueMemoryDc dc(::CreateCompatibleDC(screen.get()));
  // An empty result tells the callers that nothing could be drawn.
  if (!bitmap || !dc) return {};
  win::SelectGuard select(dc.get(), bitmap.get());
  const RECT all{0, 0, size.cx, size.cy};
  ::FillRect(dc.get(), &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  ::DrawIconEx(dc.get(), 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
  return bitmap;
}

// An icon with the bitmap's pixels, every one of them kept by its mask.
win::UniqueIcon IconFromBitmap(HBITMAP bitmap) {
  const SIZE size = BitmapSize(bitmap);
  if (size.cx <= 0 || size.cy <= 0) return {};
  // Monochrome rows are padded to 16 bits: a width of 20 gives (20 + 15) / 16 * 2 = 4 bytes per
  // row. An all-zero AND mask keeps every colour pixel.
  std::vector<BYTE> clear(static_cast<size_t>((size.cx + 15) / 16 * 2) * size.cy, 0);
  win::UniqueBitmap mask(::CreateBitmap(size.cx, size.cy, 1, 1, clear.data()));
  if (!mask) return {};
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmMask = mask.get();
  info.hbmColor = bitmap;
  // The icon receives its own copies of the bitmaps, so the local mask can be freed on return.
  return win::UniqueIcon(::CreateIconIndirect(&info));
}

int FileSize(const std::wstring& fileName) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExW(fileName.c_str(), GetFileExInfoStandard, &data)) return 0;
  // Only the low 32 bits of the size are read, and 0 is returned when the attributes cannot be
  // read.
  return static_cast<int>(data.nFileSizeLow);
}

}  // namespace

// Replaces an extension in the last path part, or appends one: "pic.bmp" with ".ico" gives
// "pic.ico", while "C:\a.b\icon" gives "C:\a.b\icon.ico" because its dot comes before the last
// slash.
std::wstring WithExtension(const std::wstring& fileName, const wchar_t* extension) {
  const size_t slash = fileName.find_last_of(L"\\/");
  const size_t dot = fileName.rfind(L'.');
  const bool hasExtension =
      dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash);
  return (hasExtension ? fileName.substr(0, dot) : fileName) + extension;
}

bool IconBar::Create(HWND parent) {
  // The static registers the class once per process; a failed registration stays failed.
  static const ATOM registered =
      RegisterWindowClass(kIconBarClass, nullptr, nullptr, ::GetSysColorBrush(COLOR_BTNFACE));
  if (!registered) return false;
  dpi_ = win::WindowDpi(parent);
  if (!CreateWindowObject(0, kIconBarClass, L"", WS_CHILD | WS_CLIPCHILDREN, 0, 0,
                          Scaled(kDesignWidth), Scaled(200), parent, nullptr))
    return false;
  closeButton_ =
      ::CreateWindowExW(0, WC_BUTTONW, L"x", WS_CHILD | WS_VISIBLE, 0, 0, Scaled(16), Scaled(16),
                        hwnd(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(kCloseButtonId)),
                        ::GetModuleHandleW(nullptr), nullptr);
  ::SendMessageW(closeButton_, WM_SETFONT,
                 reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  // OnSize places the close button, which is created at (0, 0).
  OnSize();
  ApplyLanguage();
  return true;
}

int IconBar::Scaled(int designPixels) const {
  return ::MulDiv(designPixels, static_cast<int>(dpi_), 96);
}

void IconBar::ApplyLanguage() {
  if (closeButton_) ::SetWindowTextW(closeButton_, MainText("IconBarCloseButton").c_str());
}

// Slots are centred horizontally. Each height is scaled on its own, so at 96 dpi slot 1 starts at
// 20 + 48 = 68.
RECT IconBar::SlotRect(int slot) const {
  RECT client{};
  ::GetClientRect(hwnd(), &client);
  const int width = Scaled(kSlotWidth);
  const int left = (client.right - width) / 2;
  int top = Scaled(kTop);
  for (int i = 0; i < slot; ++i) top += Scaled(kSlotHeights[i]);
  return RECT{left, top, left + width, top + Scaled(kSlotHeights[slot])};
}

void IconBar::Clear() {
  for (Picture& slot : slots_) slot = Picture{};
  ::InvalidateRect(hwnd(), nullptr, TRUE);
}

// Only the changed slot's area is repainted.
void IconBar::Place(int slot, Picture picture) {
  slots_[slot] = picture;
  const RECT area = SlotRect(slot);
  ::InvalidateRect(hwnd(), &area, TRUE);
}

void IconBar::ShowWindowIcons(HWND window) {
  Clear();
  const WindowPictures pictures = ReadWindowPictures(window);
  if (pictures.first.kind != PictureKind::None) Place(0, pictures.first);
  if (pictures.second.kind != PictureKind::None) Place(1, pictures.second);
}

// Slot 1 is used when slot 0 already holds an icon, so each later icon replaces slot 1.
void IconBar::ShowIconInNextSlot(HICON icon) {
  Place(slots_[0].kind == PictureKind::Icon ? 1 : 0, Picture{PictureKind::Icon, icon});
}

bool IconBar::CopySlot(int slot) {
  const Picture& picture = slots_[slot];
  // A bitmap is copied as it is; an icon is first drawn on white at the size of its slot.
  if (picture.kind == PictureKind::Bitmap)
    return viewer::PutBitmapOnClipboard(hwnd(), static_cast<HBITMAP>(picture.handle));
  if (picture.kind != PictureKind::Icon) return false;
  const RECT area = SlotRect(slot);
  win::UniqueBitmap bitmap = IconOnWhite(static_cast<HICON>(picture.handle),
                                         SIZE{area.right - area.left, area.bottom - area.top});
  return bitmap && viewer::PutBitmapOnClipboard(hwnd(), bitmap.get());
}

int IconBar::SaveSlot(int slot, const std::wstring& fileName, int filterIndex) {
  const Picture& picture = slots_[slot];
  // An empty slot gives kIconInfoFailed whatever format was chosen.
  if (picture.kind == PictureKind::None) return kIconInfoFailed;
  if (filterIndex == kIcoFilter) {
    const std::wstring name = WithExtension(fileName, L".ico");
    if (picture.kind == PictureKind::Icon)
      return SaveIconToFile(name, static_cast<HICON>(picture.handle), 4);
    // A picture button's bitmap becomes an icon of the same pixels.
    win::UniqueIcon icon = IconFromBitmap(static_cast<HBITMAP>(picture.handle));
    return icon ? SaveIconToFile(name, icon.get(), 4) : kIconInfoFailed;
  }
  const std::wstring name = WithExtension(fileName, L".bmp");
  if (name.size() <= 3) return kIconNameTooShort;
  win::UniqueBitmap drawn;
  HBITMAP bitmap = static_cast<HBITMAP>(picture.handle);
  if (picture.kind == PictureKind::Icon) {
    const HICON icon = static_cast<HICON>(picture.handle);
    // For a BMP file the icon is drawn on white at its own size, not at the slot's size.
    drawn = IconOnWhite(icon, IconSize(icon));
    bitmap = drawn.get();
  }
  if (!bitmap) return kIconInfoFailed;
  if (!viewer::SaveBitmapToFile(bitmap, name, viewer::ImageFileType::Bmp).Ok)
    return kIconFileNotCreated;
  // On success the result is the file's size, so SaveSlotAs counts a zero-byte file as a failure
  // too.
  return FileSize(name);
}

void IconBar::SaveSlotAs(int slot) {
  std::wstring filter = MainText("SaveIconDialog.Filter");
  // The dialog wants its filter pairs separated by NULs and ended by two, so each '|' becomes a
  // NUL and one more NUL is appended.
  for (wchar_t& c : filter)
    if (c == L'|') c = L'\0';
  filter.push_back(L'\0');
  const std::wstring title = MainText("SaveIconDialog");
  std::vector<wchar_t> name(MAX_PATH * 4, L'\0');
  const std::wstring preset = MainText("SaveIconDialog.FileName");
  // The preset file name is copied so that at least the last character of the buffer stays NUL.
  preset.copy(name.data(), name.size() - 1);
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = hwnd();
  dialog.lpstrFilter = filter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = name.data();
  dialog.nMaxFile = static_cast<DWORD>(name.size());
  dialog.lpstrTitle = title.c_str();
  dialog.Flags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER;
  if (!::GetSaveFileNameW(&dialog)) return;
  int result = 0;
  try {
    result = SaveSlot(slot, name.data(), static_cast<int>(dialog.nFilterIndex));
  } catch (const std::length_error&) {
    result = kIconBufferMissing;  // too large for an icon file
  }
  if (result <= 0)
    ::MessageBoxW(hwnd(), MainText("IconNotSaved").c_str(), L"Quilbo", MB_OK | MB_ICONERROR);
}

void IconBar::OnContextMenu(POINT screen) {
  POINT client = screen;
  ::ScreenToClient(hwnd(), &client);
  int slot = -1;
  // Only visible slots are hit; if slots overlap, the later one wins.
  for (int i = 0; i < kSlotCount; ++i) {
    const RECT area = SlotRect(i);
    if (SlotVisible(i) && ::PtInRect(&area, client)) slot = i;
  }
  if (slot < 0) return;
  win::UniqueMenu menu(::CreatePopupMenu());
  ::AppendMenuW(menu.get(), MF_STRING, kCopyCommand, MainText("CopyIconCommand").c_str());
  ::AppendMenuW(menu.get(), MF_STRING, kSaveCommand, MainText("SaveIconCommand").c_str());
  // TPM_RETURNCMD returns the chosen command instead of posting WM_COMMAND, so the command is
  // handled here and WM_COMMAND sees only the close button.
  const int chosen = ::TrackPopupMenu(menu.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x,
                                      screen.y, 0, hwnd(), nullptr);
  if (chosen == kCopyCommand) CopySlot(slot);
  if (chosen == kSaveCommand) SaveSlotAs(slot);
}

void IconBar::OnSize() {
  RECT client{};
  ::GetClientRect(hwnd(), &client);
  // The close button stays in the top right corner, 2 design pixels from the right and top edges,
  // on every resize.
  if (closeButton_)
    ::MoveWindow(closeButton_, client.right - Scaled(18), Scaled(2), Scaled(16), Scaled(16), TRUE);
  ::InvalidateRect(hwnd(), nullptr, TRUE);
}

void IconBar::OnPaint() {
  win::PaintGuard paint(hwnd());
  for (int slot = 0; slot < kSlotCount; ++slot) {
    const Picture& picture = slots_[slot];
    const RECT area = SlotRect(slot);
    const int centreX = (area.left + area.right) / 2, centreY = (area.top + area.bottom) / 2;
    // Both kinds are drawn centred on their slot at their own size, without scaling, so large
    // pictures spill beyond the slot.
    if (picture.kind == PictureKind::Icon) {
      const HICON icon = static_cast<HICON>(picture.handle);
      const SIZE size = IconSize(icon);
      ::DrawIconEx(paint.dc(), centreX - size.cx / 2, centreY - size.cy / 2, icon, 0, 0, 0, nullptr,
                   DI_NORMAL);
    } else if (picture.kind == PictureKind::Bitmap) {
      const HBITMAP bitmap = static_cast<HBITMAP>(picture.handle);
      const SIZE size = BitmapSize(bitmap);
      win::UniqueMemoryDc source(::CreateCompatibleDC(paint.dc()));
      win::SelectGuard select(source.get(), bitmap);
      ::BitBlt(paint.dc(), centreX - size.cx / 2, centreY - size.cy / 2, size.cx, size.cy,
               source.get(), 0, 0, SRCCOPY);
    }
  }
}

LRESULT IconBar::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_SIZE:
      OnSize();
      return 0;
    case WM_CONTEXTMENU:
      // The coordinates are cast to short so positions on monitors left of or above the primary
      // one stay negative.
      OnContextMenu(POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
      return 0;
    case WM_COMMAND:
      // The close button only calls onClose_ when a handler is set; hiding the bar is left to that
      // handler.
      if (LOWORD(wParam) == kCloseButtonId && HIWORD(wParam) == BN_CLICKED && onClose_) onClose_();
      return 0;
    default:
      return Default(message, wParam, lParam);
  }
}

}  // namespace quilbo::tools
