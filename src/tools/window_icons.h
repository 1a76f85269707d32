#pragma once
// What pictures a window shows of itself: a button's or a static's image, or
// its own and its class's icons. The handles belong to the window (or its
// class); nothing here frees them.
#include <windows.h>

#include <vector>

namespace quilbo::tools {

enum class PictureKind { None, Bitmap, Icon };

struct Picture {
  PictureKind kind = PictureKind::None;
  HANDLE handle = nullptr;  // HBITMAP or HICON after the kind
};

// One of the window's icons and where it came from.
struct WindowIcon {
  const char* source;  // "big", "small", "class", "class-small"
  HICON icon;
};

// The window's big and small icons (WM_GETICON) and its class's icons, in
// that order, those that are there. Each message waits at most the query
// time-out, and a window that lets one time out is asked nothing more.
std::vector<WindowIcon> ReadWindowIcons(HWND window);

// The icon bar's two slots for the window: a picture button's or picture
// control's bitmap (or a static's cursor) alone in the first; otherwise the
// first icon found and, in the second, the last one found after it.
struct WindowPictures {
  Picture first;
  Picture second;
};
WindowPictures ReadWindowPictures(HWND window);

}  // namespace quilbo::tools
