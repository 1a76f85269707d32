#pragma once
// The About box: version, operating system, memory and a slowly scrolling
// list of what the program is built from, drawn in the current skin.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "win/handles.h"
#include "win/skin_switch.h"
#include "win/window_base.h"

namespace quilbo::settings {

class AboutBox : public win::Window, public win::SkinAware {
 public:
  static constexpr UINT kScrollTimer = 1;
  static constexpr UINT kScrollIntervalMs = 100;
  static constexpr int kScrollStep = 2;

  // Created hidden, centred on the owner; ShowAboutBox shows it modally.
  static std::unique_ptr<AboutBox> Create(HWND owner, HICON programIcon);

  void ApplySkin() override;
  // Pixels the list has moved since it started.
  int ScrollOffset() const { return scrollOffset_; }
  // The lines above the list, top to bottom, and the list's lines.
  std::vector<std::wstring> ShownLines() const {
    return {title_, freeware_, purpose_, osVersion_, memory_};
  }
  const std::vector<std::wstring>& ListLines() const { return names_; }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  AboutBox() = default;
  void FillTexts();
  void Layout();
  void PaintContent(HDC dc);
  void OnTimer();
  int Scale(int pixels) const;

  HICON icon_ = nullptr;
  HWND okButton_ = nullptr;
  win::Unique<win::GdiObjectTraits<HFONT>> font_;
  win::Unique<win::GdiObjectTraits<HFONT>> titleFont_;
  std::wstring title_, freeware_, purpose_, osVersion_, memory_;
  std::vector<std::wstring> names_;
  RECT listRect_{};
  int scrollOffset_ = 0;
};

// Shows the About box modally over the owner and returns when it is closed
// (OK, Escape or its close box).
void ShowAboutBox(HWND owner, HICON programIcon);

// "1.234.567,5" in the user's number format: thousands separators, at most two
// decimals, no trailing zeros.
std::wstring FormatKilobytes(double kilobytes);

}  // namespace quilbo::settings
