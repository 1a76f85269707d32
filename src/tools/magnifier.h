#pragma once
// The colour picker's magnifier: the screen around the mouse pointer,
// stretched over the control, with a crosshair that leaves the pointer's own
// pixel open. While active it follows the pointer every 100 ms; inactive, it
// keeps its last picture.
#include <windows.h>

#include "win/handles.h"
#include "win/window_base.h"

namespace quilbo::tools {

class Magnifier : public win::Window {
 public:
  bool Create(HWND parent, RECT bounds);

  void SetActive(bool active);
  bool Active() const { return active_; }
  // The share of its own size, in percent, that it shows of the screen.
  int Level() const { return level_; }
  void SetLevel(int level);
  // Takes a picture around the pointer now.
  void Refresh();

  // Where the pointer's own pixel is drawn, in client coordinates, and the
  // colour drawn at a client point of the last picture (CLR_INVALID outside).
  RECT CentreCell() const;
  COLORREF ShownColourAt(POINT client) const;

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  SIZE ClientSize() const;
  SIZE AreaSize() const;
  void OnPaint();

  win::UniqueBitmap picture_;
  win::UniqueMemoryDc pictureDc_;
  HGDIOBJ pictureDcDefault_ = nullptr;
  int level_ = 50;
  bool active_ = false;
};

}  // namespace quilbo::tools
