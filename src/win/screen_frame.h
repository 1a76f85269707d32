#pragma once
// A black 3-pixel frame around a rectangle of the screen, drawn by a window of
// our own: topmost, layered and click-through, so it shows over any program's
// windows and controls (drawing into another program's window DC shows
// nothing under Wine and is unreliable under desktop composition).
#include <windows.h>

#include "win/window_base.h"

namespace quilbo::win {

class ScreenFrame : public Window {
 public:
  static constexpr int kThickness = 3;

  ~ScreenFrame() override = default;

  // Places the frame just inside `area` (screen coordinates) and shows it
  // without taking the focus; false when the window cannot be made.
  bool ShowAround(const RECT& area);
  void Hide();

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
};

}  // namespace quilbo::win
