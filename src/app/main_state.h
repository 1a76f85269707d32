#pragma once
// What the main window is showing and working on: the view, the chosen
// window, the pick bookkeeping and the View menu's options. One object, one
// setter per change; whoever listens (the main window) passes each change on
// to the inspector, the buttons and the menus.
#include <windows.h>

#include <cstdint>
#include <functional>

namespace quilbo {

// What the client area shows; refresh, save, copy and search go by it.
enum class TViewMode {
  vmProcesses,
  vmDrivers,
  vmServices,
  vmWindowList,
  vmWindowTree,
  // The tree's top-level windows grouped under their process and thread.
  vmProcessTree,
  vmPickWindow,
  vmForeground,
  vmFollowFocus,
  vmUnderMouse,
};

bool IsPickMode(TViewMode mode);

// The View menu's switches, each shown by a check mark.
enum class ViewOption {
  StandardToolbar,
  ListToolbar,
  StatusBar,
  MouseCoordinates,
  SmallToolbarIcons,
  InfoInCaption,
  TreeInColumns,
  // The icon bar beside the tree ("Fenster Icons Bar"); the bar shows with
  // the next chosen window while this is on.
  IconBar,
  // The window list, the tree and the inspector follow the desktop as it changes.
  LiveDesktop,
};

class MainWindowState {
 public:
  enum class Change { ViewMode, CurrentWindow, Reset, Option };
  // Told after every change, with what changed.
  std::function<void(Change)> onChange;

  TViewMode ViewMode() const { return viewMode_; }
  void SetViewMode(TViewMode mode);

  // The window the inspector, the actions and the tree menu work on.
  HWND CurrentHandle() const { return currentHandle_; }
  void SetCurrentHandle(HWND window);
  // A window was chosen since the last view started: the code generator and
  // the topmost and close commands wait for one.
  bool WindowChosen() const { return windowChosen_; }

  // The window last shown by a pick mode; a mode skips work while it stays.
  HWND LastHandle() const { return lastHandle_; }
  void SetLastHandle(HWND window) { lastHandle_ = window; }
  // The cursor position at the under-mouse mode's last tick.
  POINT LastMousePos() const { return lastMousePos_; }
  void SetLastMousePos(POINT position) { lastMousePos_ = position; }

  // The finder is being dragged.
  bool Dragging() const { return dragging_; }
  void SetDragging(bool dragging);

  // A list or pick mode started: the chosen window is forgotten for the
  // commands, copy and search are offered, the last handle is cleared.
  void StartView();
  // Copy and search wait for the first view the user starts.
  bool ViewStarted() const { return viewStarted_; }

  bool Option(ViewOption option) const { return (options_ & Bit(option)) != 0; }
  void SetOption(ViewOption option, bool on);
  // Opacity of the main window in percent (100: opaque).
  int Opacity() const { return opacity_; }
  void SetOpacity(int percent);
  // The Transparency menu shows the opacity's entry checked; a second click
  // on it takes the mark away, the opacity staying.
  bool OpacityMarked() const { return opacityMarked_; }
  void SetOpacityMarked(bool marked);

  uint32_t OwnProcessId() const { return ownProcessId_; }
  void SetOwnProcessId(uint32_t id) { ownProcessId_ = id; }

 private:
  static unsigned Bit(ViewOption option) { return 1u << static_cast<unsigned>(option); }
  void Tell(Change change) const {
    if (onChange) onChange(change);
  }

  TViewMode viewMode_ = TViewMode::vmWindowList;
  HWND currentHandle_ = nullptr;
  HWND lastHandle_ = reinterpret_cast<HWND>(1);
  POINT lastMousePos_{-1, -1};
  uint32_t ownProcessId_ = 0;
  bool dragging_ = false;
  bool windowChosen_ = false;
  bool viewStarted_ = false;
  unsigned options_ = Bit(ViewOption::StandardToolbar) | Bit(ViewOption::StatusBar) |
                      Bit(ViewOption::MouseCoordinates);
  int opacity_ = 100;
  bool opacityMarked_ = true;
};

}  // namespace quilbo
