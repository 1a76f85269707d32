#include "core/window_picking.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "win/screen_frame.h"

namespace quilbo {

namespace {

struct FramedWindow {
  HWND Target;
  std::unique_ptr<win::ScreenFrame> Frame;
};

// Each thread's frames are its own windows: a window belongs to the thread
// that made it and goes with it. The pick code keeps one frame at a time and
// a flash one; the bound only guards against callers that never erase.
constexpr std::size_t kMaxFrames = 16;
thread_local std::vector<FramedWindow> t_frames;

}  // namespace

void DrawWindowFrame(HWND hwnd) {
  auto framed = std::find_if(t_frames.begin(), t_frames.end(),
                             [hwnd](const FramedWindow& f) { return f.Target == hwnd; });
  // The second drawing removes the frame, even when the window has gone.
  if (framed != t_frames.end()) {
    t_frames.erase(framed);
    return;
  }
  RECT r{};
  if (!hwnd || !::GetWindowRect(hwnd, &r) || t_frames.size() >= kMaxFrames) return;
  auto frame = std::make_unique<win::ScreenFrame>();
  if (frame->ShowAround(r)) t_frames.push_back({hwnd, std::move(frame)});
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
