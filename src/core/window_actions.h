#pragma once
// The operations that change another program's window or end its process.
#include <windows.h>

#include <string>
#include <vector>

namespace quilbo {

// Asks the window to close (WM_CLOSE, 1000 ms); a window still there after
// that costs its process, unless that process is one Windows cannot do
// without or this program. True only when the process had to be ended and
// was; it is then gone (after a second at most).
bool CloseWindowOrProcess(HWND hwnd);

// Processes whose end stops Windows (csrss, wininit, winlogon, smss,
// services, lsass, the System process) and this program itself: never ended.
bool IsProtectedProcess(DWORD processId, const std::wstring& exeName);

struct TerminationReport {
  bool Ended = false;                   // the last matching process was ended
  std::vector<std::wstring> LeftAlone;  // protected matches, "name (id)"
};

// Ends every running process whose executable file name is `name`, or the
// file-name part of `name`, compared whole and ignoring case. Protected
// processes are left alone and named in the report. Returns once the ended
// processes are gone (a second at most), so a list read then lacks them.
TerminationReport TerminateProcessesByName(const std::wstring& name);
// The same; true when the last matching process was ended.
bool TerminateProcessByName(const std::wstring& name);

// Frames the window four times (shown, removed, shown, removed), keeping
// this program's own window responsive in between.
void FlashWindowPosition(HWND hwnd);

// The tree's flash: four frames 150 ms apart, the program waiting meanwhile.
void FlashControl(HWND hwnd);

// WM_CLOSE with the 1000 ms time-out, nothing more.
void CloseControl(HWND hwnd);

// How an action on another program's window ended. The actions never wait
// on the window's thread beyond one bounded probe: a hung window is reported,
// not waited for.
// NotInFront: the window was shown, but the system kept another in front.
enum class ActionResult { Done, NotAnswering, Gone, NotInFront };

ActionResult ToggleEnabled(HWND hwnd);
ActionResult ToggleVisible(HWND hwnd);
ActionResult SetVisible(HWND hwnd, bool visible);
ActionResult ToggleTopMost(HWND hwnd);
// Shows the window and brings it to the front (a hidden or minimised one
// too), within the bound of BringToFront.
ActionResult ShowInFront(HWND hwnd);

}  // namespace quilbo
