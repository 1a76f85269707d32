#pragma once
// Reads a window's styles, its class and its process for the inspector's
// pages and quilbo-cli, and changes single style flags. Whatever the other
// program answers is bounded: messages by time-outs, strings and property
// lists by caps.
#include <windows.h>

#include <cstdint>

#include "core/window_system.h"
#include "portable/window_facts.h"

namespace quilbo {

inline constexpr size_t kMaxWindowProperties = 256;
inline constexpr size_t kMaxFactTextLength = 32 * 1024;  // command lines, names

StyleFacts ReadStyleFacts(HWND hwnd);
ClassFacts ReadClassFacts(HWND hwnd);
// The facts of the window's process; the DPI rows are the window's own.
ProcessFacts ReadProcessFacts(HWND hwnd);
// The same for a process by ID, with no window (DPI facts stay unknown).
ProcessFacts ReadProcessFactsById(uint32_t processId);

// Sets or clears one flag of the window's word: GWL_STYLE / GWL_EXSTYLE by
// SetWindowLongPtr and a frame change, a list view's extended styles by its
// message. A window that does not answer a harmless message within the query
// time-out is left alone (TimedOut); Failed when the window is gone or the
// word cannot be changed.
SendOutcome SetStyleFlag(HWND hwnd, styles::StyleWord word, const styles::StyleFlag& flag, bool on);

}  // namespace quilbo
