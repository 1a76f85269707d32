#pragma once
// The icon bar: a narrow child window beside the main window's tree that
// shows the pictures of the selected window in two slots, with a context
// menu to copy or save each and an "x" button that asks its host to hide it.
#include <windows.h>

#include <functional>
#include <string>

#include "tools/window_icons.h"
#include "win/language_switch.h"
#include "win/window_base.h"

namespace quilbo::tools {

class IconBar : public win::Window, public win::LanguageAware {
 public:
  // Widths in pixels at 96 DPI: the bar starts at kDesignWidth; its host's
  // splitter keeps it between the two limits.
  static constexpr int kDesignWidth = 66;
  static constexpr int kMinimumWidth = 5;
  static constexpr int kMaximumWidth = 450;
  static constexpr int kSlotCount = 2;

  // Hidden at first; the host places and shows it.
  bool Create(HWND parent);
  void ApplyLanguage() override;
  // Run by the "x" button; the host unchecks its menu entry and hides the bar.
  void SetCloseHandler(std::function<void()> onClose) { onClose_ = std::move(onClose); }

  // Clears both slots and fills them for the window (see ReadWindowPictures).
  void ShowWindowIcons(HWND window);
  // The icon goes into the second slot when the first holds one, else into the first.
  void ShowIconInNextSlot(HICON icon);
  void Clear();

  const Picture& SlotPicture(int slot) const { return slots_[slot]; }
  bool SlotVisible(int slot) const { return slots_[slot].kind != PictureKind::None; }
  // The slot's area in client coordinates (52 x 48 and 52 x 52 at 96 DPI).
  RECT SlotRect(int slot) const;

  // "Icon Kopieren": an icon drawn on white at the top-left of a bitmap as
  // large as its slot, a bitmap as itself. False when nothing was copied.
  bool CopySlot(int slot);
  // Writes the slot's picture: filter 1 a BMP file, filter 2 an ICO file of
  // 32 bits per pixel; the extension is replaced by the filter's. Returns the
  // icon writer's result (bytes written, or a negative code).
  int SaveSlot(int slot, const std::wstring& fileName, int filterIndex);
  // "Icon Speichern...": asks for the name, saves, and tells the user when
  // the save failed.
  void SaveSlotAs(int slot);

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  int Scaled(int designPixels) const;
  void Place(int slot, Picture picture);
  void OnPaint();
  void OnSize();
  void OnContextMenu(POINT screen);

  Picture slots_[kSlotCount];
  HWND closeButton_ = nullptr;
  UINT dpi_ = 96;
  std::function<void()> onClose_;
};

// The file name with its extension replaced (or added).
std::wstring WithExtension(const std::wstring& fileName, const wchar_t* extension);

}  // namespace quilbo::tools
