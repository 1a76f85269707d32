/*
 * Copies text, with its terminating NUL, into movable global memory and places it on the clipboard
 * as CF_UNICODETEXT, retrying while the clipboard is busy.
 */
#include "win/clipboard.h"

#include <cstring>

#include "win/handles.h"

namespace quilbo::win {

bool PutTextOnClipboard(HWND owner, const std::wstring& text) {
  // Counts the NUL that c_str supplies: "abc" needs 8 bytes.
  size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  Unique<GlobalMemoryTraits> memory(::GlobalAlloc(GMEM_MOVEABLE, bytes));
  if (!memory) return false;
  void* target = ::GlobalLock(memory.get());
  if (!target) return false;
  std::memcpy(target, text.c_str(), bytes);
  ::GlobalUnlock(memory.get());
  // Another program may hold the clipboard for a moment.
  bool opened = false;
  // At most 10 tries, 20 ms apart.
  for (int attempt = 0; attempt < 10 && !opened; ++attempt) {
    opened = ::OpenClipboard(owner) != FALSE;
    if (!opened) ::Sleep(20);
  }
  if (!opened) return false;
  ::EmptyClipboard();
  bool placed = ::SetClipboardData(CF_UNICODETEXT, memory.get()) != nullptr;
  // If SetClipboardData fails, `memory` still owns the block and frees it.
  if (placed) memory.release();  // the clipboard owns it now
  ::CloseClipboard();
  return placed;
}

}  // namespace quilbo::win
