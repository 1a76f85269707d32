/*
 * Setters of MainWindowState each store their value and then report it through Tell, which calls
 * onChange when it is set. Several share one Change kind: dragging reports as ViewMode, and
 * opacity, its mark and the switches report as Option.
 */
#include "app/main_state.h"

namespace quilbo {

bool IsPickMode(TViewMode mode) {
  return mode == TViewMode::vmPickWindow || mode == TViewMode::vmForeground ||
         mode == TViewMode::vmFollowFocus || mode == TViewMode::vmUnderMouse;
}

void MainWindowState::SetViewMode(TViewMode mode) {
  viewMode_ = mode;
  Tell(Change::ViewMode);
}

void MainWindowState::SetCurrentHandle(HWND window) {
  currentHandle_ = window;
  // A null window clears the choice, so commands waiting on WindowChosen stay off.
  windowChosen_ = window != nullptr;
  Tell(Change::CurrentWindow);
}

void MainWindowState::SetDragging(bool dragging) {
  dragging_ = dragging;
  Tell(Change::ViewMode);
}

void MainWindowState::StartView() {
  windowChosen_ = false;
  viewStarted_ = true;
  lastHandle_ = nullptr;
  Tell(Change::Reset);
}

void MainWindowState::SetOption(ViewOption option, bool on) {
  // Each option is one bit of options_.
  options_ = on ? (options_ | Bit(option)) : (options_ & ~Bit(option));
  Tell(Change::Option);
}

void MainWindowState::SetOpacity(int percent) {
  opacity_ = percent;
  Tell(Change::Option);
}

void MainWindowState::SetOpacityMarked(bool marked) {
  opacityMarked_ = marked;
  Tell(Change::Option);
}

}  // namespace quilbo
