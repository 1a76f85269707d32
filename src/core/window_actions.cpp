/*
 * Closes windows, ends processes by window or by executable name, flashes window frames, and
 * toggles a window's enabled, visible and topmost states. Every path that may end a process checks
 * IsProtectedProcess first. Handles of the ended processes are gathered and passed to AwaitEnd,
 * which waits on all of them under one shared deadline. The toggles call Settled before acting, so
 * a vanished or hung window is reported rather than touched, and the asynchronous changes are
 * probed again afterwards.
 */
#include "core/window_actions.h"

#include <tlhelp32.h>

#include <algorithm>
#include <cwctype>
#include <iterator>
#include <utility>
#include <vector>

#include "core/process_identification.h"
#include "core/window_data.h"
#include "core/window_picking.h"
#include "core/window_system.h"
#include "win/handles.h"
#include "win/modal_loop.h"

namespace quilbo {

namespace {

// Trims whitespace at both ends and upper-cases, so " lsass.exe " and "LSASS.EXE" compare equal;
// on all-space text the first erase already empties it.
std::wstring TrimUpper(std::wstring text) {
  auto notSpace = [](wchar_t c) { return !std::iswspace(c); };
  text.erase(text.begin(), std::find_if(text.begin(), text.end(), notSpace));
  text.erase(std::find_if(text.rbegin(), text.rend(), notSpace).base(), text.end());
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towupper(c));
  return text;
}

// How long the end of the processes just ended is awaited, all together.
constexpr DWORD kProcessEndWaitMs = 1000;

// TerminateProcess only starts the end: until the processes are gone, a list
// read now would still show them. One wait for all of them, however many.
void AwaitEnd(const std::vector<win::UniqueHandle>& processes) {
  // All the waits share one deadline: if the first process takes 700 ms to end, the next gets at
  // most 300 ms, and the rest are not waited for at all.
  const ULONGLONG deadline = ::GetTickCount64() + kProcessEndWaitMs;
  for (const win::UniqueHandle& process : processes) {
    const ULONGLONG now = ::GetTickCount64();
    if (now >= deadline) return;
    ::WaitForSingleObject(process.get(), static_cast<DWORD>(deadline - now));
  }
}

void ProcessPendingMessages() {
  // The active dialog of this program gets its keyboard messages through IsDialogMessage, so
  // pausing between flashes does not freeze its navigation.
  win::PumpWaitingMessages([](MSG& message) {
    HWND active = ::GetActiveWindow();
    return active && ::IsDialogMessageW(active, &message);
  });
}

}  // namespace

bool IsProtectedProcess(DWORD processId, const std::wstring& exeName) {
  // Ids 0 and 4 are the idle and System processes on every Windows.
  if (processId == 0 || processId == 4 || processId == ::GetCurrentProcessId()) return true;
  static const wchar_t* const kEssential[] = {L"CSRSS.EXE", L"WININIT.EXE",  L"WINLOGON.EXE",
                                              L"SMSS.EXE",  L"SERVICES.EXE", L"LSASS.EXE",
                                              L"SYSTEM"};
  // The directory part is cut off, so "C:\Windows\lsass.exe" is compared as "LSASS.EXE".
  std::wstring file = exeName;
  const auto slash = file.find_last_of(L"\\/");
  if (slash != std::wstring::npos) file.erase(0, slash + 1);
  file = TrimUpper(file);
  return std::find(std::begin(kEssential), std::end(kEssential), file) != std::end(kEssential);
}

bool CloseWindowOrProcess(HWND hwnd) {
  // The close request is bounded by kCloseTimeoutMs; a window gone afterwards returns false,
  // because no process was ended.
  TrySendMessage(hwnd, WM_CLOSE, 0, 0, kCloseTimeoutMs, nullptr);
  if (!::IsWindow(hwnd)) return false;
  DWORD processId = 0;
  ::GetWindowThreadProcessId(hwnd, &processId);
  if (IsProtectedProcess(processId, SnapshotExeFile(processId))) return false;
  std::vector<win::UniqueHandle> process;
  // A vector of one lets AwaitEnd serve here too; SYNCHRONIZE is what lets that wait use the
  // handle.
  process.emplace_back(
      ::OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_INFORMATION | SYNCHRONIZE, FALSE, processId));
  if (!process.front() || !::TerminateProcess(process.front().get(), 0)) return false;
  AwaitEnd(process);
  return true;
}

TerminationReport TerminateProcessesByName(const std::wstring& name) {
  TerminationReport report;
  std::wstring wanted = TrimUpper(name);
  auto slash = name.find_last_of(L"\\/");
  // For "C:\x\app.exe", entries named "C:\X\APP.EXE" or "APP.EXE" both match.
  std::wstring wantedFile = TrimUpper(slash == std::wstring::npos ? name : name.substr(slash + 1));
  if (wanted.empty()) return report;

  win::UniqueFileHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return report;
  std::vector<win::UniqueHandle> ended;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more;
       more = ::Process32NextW(snapshot.get(), &entry)) {
    std::wstring exe = TrimUpper(entry.szExeFile);
    if (exe != wanted && exe != wantedFile) continue;
    // The untrimmed snapshot name is checked and recorded, as in "lsass.exe (612)".
    if (IsProtectedProcess(entry.th32ProcessID, entry.szExeFile)) {
      report.LeftAlone.push_back(std::wstring(entry.szExeFile) + L" (" +
                                 std::to_wstring(entry.th32ProcessID) + L")");
      continue;
    }
    win::UniqueHandle process(
        ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, entry.th32ProcessID));
    // Overwritten on each match, so a later match that fails to end resets Ended to false even if
    // an earlier one ended.
    report.Ended = process && ::TerminateProcess(process.get(), 0) != FALSE;
    if (report.Ended) ended.push_back(std::move(process));
  }
  // One wait after the loop, so ten ended processes still cost at most kProcessEndWaitMs.
  AwaitEnd(ended);
  return report;
}

bool TerminateProcessByName(const std::wstring& name) {
  return TerminateProcessesByName(name).Ended;
}

void FlashWindowPosition(HWND hwnd) {
  for (int pass = 0; pass < 4; ++pass) {
    DrawWindowFrame(hwnd);
    // Pumping between frames keeps this program's own windows drawn during the roughly 360 ms.
    ProcessPendingMessages();
    ::Sleep(90);
  }
}

void FlashControl(HWND hwnd) {
  // No pumping here: this thread is blocked for about 600 ms.
  for (int pass = 0; pass < 4; ++pass) {
    DrawWindowFrame(hwnd);
    ::Sleep(150);
  }
}

void CloseControl(HWND hwnd) { TrySendMessage(hwnd, WM_CLOSE, 0, 0, kCloseTimeoutMs, nullptr); }

namespace {

// One bounded probe before an action that would wait on the window's thread,
// and one after an action handed to that thread, so that the state read
// afterwards is the new one.
ActionResult Settled(HWND hwnd) {
  if (!::IsWindow(hwnd)) return ActionResult::Gone;
  return WindowAnswers(hwnd) ? ActionResult::Done : ActionResult::NotAnswering;
}

}  // namespace

ActionResult ToggleEnabled(HWND hwnd) {
  // A hung or vanished window is reported before anything is asked of it.
  const ActionResult probe = Settled(hwnd);
  if (probe != ActionResult::Done) return probe;
  ::EnableWindow(hwnd, !::IsWindowEnabled(hwnd));
  return ActionResult::Done;
}

ActionResult SetVisible(HWND hwnd, bool visible) {
  const ActionResult probe = Settled(hwnd);
  if (probe != ActionResult::Done) return probe;
  ::ShowWindowAsync(hwnd, visible ? SW_SHOWNORMAL : SW_HIDE);
  return Settled(hwnd);
}

// Visibility is read before SetVisible probes the window.
ActionResult ToggleVisible(HWND hwnd) { return SetVisible(hwnd, !::IsWindowVisible(hwnd)); }

ActionResult ToggleTopMost(HWND hwnd) {
  const ActionResult probe = Settled(hwnd);
  if (probe != ActionResult::Done) return probe;
  // The current WS_EX_TOPMOST bit decides which way the toggle goes.
  bool topmost = (::GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
  ::SetWindowPos(hwnd, topmost ? HWND_NOTOPMOST : HWND_TOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS);
  return Settled(hwnd);
}

ActionResult ShowInFront(HWND hwnd) {
  switch (BringToFront(hwnd, true)) {
    case FrontResult::InFront:
      return ActionResult::Done;
    case FrontResult::NotInFront:
      return ActionResult::NotInFront;
    case FrontResult::NotAnswering:
      return ActionResult::NotAnswering;
    case FrontResult::Gone:
      // Gone falls through to the return after the switch, which also covers any value outside the
      // four cases.
      break;
  }
  return ActionResult::Gone;
}

}  // namespace quilbo
