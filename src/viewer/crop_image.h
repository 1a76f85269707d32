#pragma once
// The image page's picture: shown at its own size in a scrollable window, with
// a crop frame the user drags over it in the crop colour. Crop replaces the
// picture with exactly the framed pixels.
#include <windows.h>

#include "win/handles.h"
#include "win/window_base.h"

namespace quilbo::viewer {

class TCropImage : public win::Window {
 public:
  bool Create(HWND parent);

  // Takes ownership; the frame is cleared.
  void SetPicture(HBITMAP bitmap);
  HBITMAP Picture() const { return picture_.get(); }

  void SetFrameColour(COLORREF colour);
  // The framed area in picture pixels; empty when nothing is framed.
  RECT CropRect() const { return crop_; }
  // Replaces the picture by the framed pixels; false when nothing is framed.
  bool Crop();

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void OnPaint();
  void OnScroll(int bar, WORD request);
  void UpdateScrollBars();
  POINT ToPicture(LPARAM clientPoint) const;
  SIZE PictureSize() const;

  win::UniqueBitmap picture_;
  COLORREF frameColour_ = RGB(0, 0, 0);
  POINT scroll_{0, 0};
  RECT crop_{0, 0, 0, 0};
  POINT anchor_{0, 0};
  bool dragging_ = false;
};

}  // namespace quilbo::viewer
