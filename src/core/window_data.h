#pragma once
// What the window system knows about one window, read so that a hung or vanished
// window never blocks or breaks the caller: it gives empty texts, zeros and false.
#include <windows.h>

#include <cstdint>
#include <string>

#include "portable/text_forms.h"

namespace quilbo {

// The properties of one window at one moment; filled once, never refreshed.
struct TWindowData {
  uint32_t Handle = 0;
  uint32_t ParentHandle = 0;
  std::wstring Caption;  // GetWindowText, at most 999 characters
  std::wstring ClassName;
  uint32_t ProcessID = 0;
  uint32_t ThreadID = 0;
  Rect ScreenRect;  // screen pixels
  Rect ParentRect;  // ScreenRect in the parent's client coordinates
  bool Visible = false;
  bool Enabled = false;
  bool Unicode = false;
};

TWindowData GetWindowData(HWND hwnd);

// The most of one window's text the tree, the inspector and scripts take: a
// multi-megabyte edit control is read once, cut here, and not carried (or
// drawn) in full.
inline constexpr size_t kWindowTextMaxChars = 1u << 20;

// The text the window itself reports (WM_GETTEXT), each of the two messages
// bounded by 200 ms, at most kWindowTextMaxChars characters; empty for a hung,
// vanished or silent window.
std::wstring ReadWindowText(HWND hwnd);
// The same, telling whether one of the two messages ran out of time (the
// window's thread is busy), so a caller can leave that thread alone.
std::wstring ReadWindowText(HWND hwnd, bool& timedOut);
// At most `maxChars` characters; `cut` tells whether the window held more.
std::wstring ReadWindowText(HWND hwnd, bool& timedOut, size_t maxChars, bool& cut);

std::wstring GetClassNameWide(HWND hwnd);

// Text by the A and W messages; both bounded like ReadWindowText.
std::string GetWindowTextAnsi(HWND hwnd);
std::wstring GetWindowTextWide(HWND hwnd);

uint32_t GetWindowProcessID(HWND hwnd);

// How bringing a window to the front ended.
enum class FrontResult {
  InFront,       // the window is the foreground window
  NotInFront,    // asked, but the system kept another window in front
  NotAnswering,  // the window's program did not answer; nothing was asked of it
  Gone,          // no window
};

// The most one bringing to the front may take, probes and waits included.
inline constexpr DWORD kBringToFrontBudgetMs = 2000;

// Brings the window to the front (restoring it when minimised) even when
// another program holds the foreground, without waiting on any program: the
// window's thread and the foreground window's are each asked a bounded probe
// first; input is shared only with a foreground thread that answered it, and
// every request to another thread is one that does not wait for it. Ends
// within kBringToFrontBudgetMs whatever the other programs do.
// `show`: a hidden window is shown first.
FrontResult BringToFront(HWND hwnd, bool show = false);
// The same; true when the window is the foreground window afterwards.
bool ForceForegroundWindow(HWND hwnd);

// The Ctrl state of this thread as its messages have been processed.
bool IsCtrlKeyDown();

Rect ToRect(const RECT& r);

}  // namespace quilbo
