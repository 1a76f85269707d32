#pragma once
// Finding and marking the window a user points at.
#include <windows.h>

namespace quilbo {

// Draws an inverted 3-pixel frame just inside the window's outer border;
// drawing it a second time leaves the screen as it was.
void DrawWindowFrame(HWND hwnd);

// The deepest visible child window at the screen point, disabled ones
// included (WindowFromPoint passes over disabled windows; this does not).
HWND ChildWindowAt(POINT screenPoint);

// The window that holds the keyboard focus anywhere on the desktop.
HWND GetSystemFocus();

}  // namespace quilbo
