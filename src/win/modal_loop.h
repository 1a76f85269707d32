#pragma once
// The nested message loops of the program, written once: each hands a quit
// request on to the outer loop (posts it again) and ends at once.
#include <windows.h>

#include <functional>

namespace quilbo::win {

// Sees each message before it is translated and dispatched; true when it
// took the message itself.
using MessageFilter = std::function<bool(MSG&)>;

// Waits for and handles messages while `keepRunning()` holds. False when a
// quit request (or a failing GetMessage) ended it.
bool RunMessagesWhile(const std::function<bool()>& keepRunning, const MessageFilter& filter = {});

// The loop of a window shown modally: it runs until the window is hidden or
// destroyed and gives the window its dialog keys (Tab, Enter, Escape).
void RunModalLoop(HWND window);

// Handles the messages waiting now and returns; a sender that keeps posting
// cannot hold the caller longer than a short while. False when a quit
// request came.
bool PumpWaitingMessages(const MessageFilter& filter = {});

// Lets `milliseconds` pass while this thread's windows keep painting and
// answering. False when a quit request came meanwhile: the wait ends at once.
bool WaitHandlingMessages(DWORD milliseconds);

}  // namespace quilbo::win
