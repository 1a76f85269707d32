#pragma once
// The operations that change another program's window or end its process.
#include <windows.h>

#include <string>

namespace quilbo {

// Asks the window to close (WM_CLOSE, 1000 ms); a window still there after
// that costs its process. True only when the process had to be ended and was.
bool CloseWindowOrProcess(HWND hwnd);

// Ends every running process whose executable file name is `name`, or the
// file-name part of `name`, compared whole and ignoring case. Quilbo's own
// process is never ended. True when the last matching process was ended.
bool TerminateProcessByName(const std::wstring& name);

// Frames the window four times (shown, removed, shown, removed), keeping
// this program's own window responsive in between.
void FlashWindowPosition(HWND hwnd);

// The tree's flash: four frames 150 ms apart, the program waiting meanwhile.
void FlashControl(HWND hwnd);

// WM_CLOSE with the 1000 ms time-out, nothing more.
void CloseControl(HWND hwnd);
void ToggleEnabled(HWND hwnd);
void ToggleVisible(HWND hwnd);
void ToggleTopMost(HWND hwnd);

}  // namespace quilbo
