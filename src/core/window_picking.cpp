#include "core/window_picking.h"

#include "win/handles.h"

namespace quilbo {

void DrawWindowFrame(HWND hwnd) {
  RECT r{};
  if (!::GetWindowRect(hwnd, &r)) return;
  win::WindowDc dc(hwnd, true);
  if (!dc) return;
  int oldRop = ::SetROP2(dc.get(), R2_NOTXORPEN);
  win::UniquePen pen(::CreatePen(PS_SOLID, 3, RGB(0, 0, 0)));
  {
    win::SelectGuard brush(dc.get(), ::GetStockObject(NULL_BRUSH));
    win::SelectGuard penGuard(dc.get(), pen.get());
    ::Rectangle(dc.get(), 1, 1, (r.right - r.left) - 1, (r.bottom - r.top) - 1);
  }
  ::SetROP2(dc.get(), oldRop);
}

HWND ChildWindowAt(POINT screenPoint) {
  HWND window = ::WindowFromPoint(screenPoint);
  if (!window) return nullptr;
  // Bounded: a window system in flux must not keep us here.
  for (int depth = 0; depth < 256; ++depth) {
    POINT client = screenPoint;
    ::ScreenToClient(window, &client);
    HWND child = ::ChildWindowFromPointEx(window, client, CWP_SKIPINVISIBLE);
    if (!child || child == window) return window;
    window = child;
  }
  return window;
}

HWND GetSystemFocus() {
  DWORD foregroundThread = ::GetWindowThreadProcessId(::GetForegroundWindow(), nullptr);
  // Asking the thread's input state needs no attach: attaching and detaching
  // input every 40 ms can disturb the foreground (Wine drops it on detach).
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (foregroundThread && ::GetGUIThreadInfo(foregroundThread, &info)) return info.hwndFocus;
  DWORD ownThread = ::GetCurrentThreadId();
  if (foregroundThread && foregroundThread != ownThread &&
      ::AttachThreadInput(ownThread, foregroundThread, TRUE)) {
    HWND focus = ::GetFocus();
    ::AttachThreadInput(ownThread, foregroundThread, FALSE);
    return focus;
  }
  return ::GetFocus();
}

}  // namespace quilbo
