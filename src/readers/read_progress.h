#pragma once
// A long read of another program's control, with a small window that shows
// how far it got and a Cancel button (Escape does the same). The owner is
// disabled meanwhile and keeps painting; a cancelled read keeps what it read
// and is marked cut short.
#include <windows.h>

#include <string>

#include "readers/control_readers.h"

namespace quilbo::readers {

// Control ID of the progress window's Cancel button, and its window class.
inline constexpr int kReadProgressCancelId = IDCANCEL;
inline constexpr wchar_t kReadProgressClass[] = L"TfrmReadProgress";

// ReadControl with progress: the window appears once the read has taken
// kReadProgressIntervalMs and goes when it ends.
ControlContent ReadControlWithProgress(HWND owner, HWND window, ReadAs as,
                                       const std::wstring& className, ReadLimits limits = {});

}  // namespace quilbo::readers
