#pragma once
// A vertical splitter: a thin child window the user drags sideways to share
// its parent's width between the panes on either side. It only reports where
// the drag would put it; the parent decides the panes' sizes and moves it.
#include <windows.h>

#include <functional>

#include "win/window_base.h"

namespace quilbo::win {

class Splitter : public Window {
 public:
  // Hidden at first.
  bool Create(HWND parent);
  // While dragged: the splitter's proposed left edge in the parent's client
  // coordinates, for every move of the mouse.
  void SetMoveHandler(std::function<void(int left)> onMove) { onMove_ = std::move(onMove); }
  bool Dragging() const { return dragging_; }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void OnMouseMove();

  std::function<void(int left)> onMove_;
  bool dragging_ = false;
  int grabOffset_ = 0;  // where in the splitter the mouse took hold
};

}  // namespace quilbo::win
