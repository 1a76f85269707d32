#pragma once
// Finding and marking the window a user points at.
#include <windows.h>

namespace quilbo {

// Shows a 3-pixel frame just inside the window's outer border, a window of
// our own laid over it; drawing it a second time takes the frame away again.
void DrawWindowFrame(HWND hwnd);

// The deepest visible child window at the screen point, disabled ones
// included (WindowFromPoint passes over disabled windows; this does not).
HWND ChildWindowAt(POINT screenPoint);

// The window that holds the keyboard focus anywhere on the desktop.
HWND GetSystemFocus();

}  // namespace quilbo
