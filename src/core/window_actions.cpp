#include "core/window_actions.h"

#include <tlhelp32.h>

#include <algorithm>
#include <cwctype>

#include "core/window_data.h"
#include "core/window_picking.h"
#include "core/window_system.h"
#include "win/handles.h"

namespace quilbo {

namespace {

std::wstring TrimUpper(std::wstring text) {
  auto notSpace = [](wchar_t c) { return !std::iswspace(c); };
  text.erase(text.begin(), std::find_if(text.begin(), text.end(), notSpace));
  text.erase(std::find_if(text.rbegin(), text.rend(), notSpace).base(), text.end());
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towupper(c));
  return text;
}

void ProcessPendingMessages() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    HWND active = ::GetActiveWindow();
    if (active && ::IsDialogMessageW(active, &msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

}  // namespace

bool CloseWindowOrProcess(HWND hwnd) {
  TrySendMessage(hwnd, WM_CLOSE, 0, 0, kCloseTimeoutMs, nullptr);
  if (!::IsWindow(hwnd)) return false;
  DWORD processId = 0;
  ::GetWindowThreadProcessId(hwnd, &processId);
  if (processId == 0 || processId == ::GetCurrentProcessId()) return false;
  win::UniqueHandle process(
      ::OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_INFORMATION, FALSE, processId));
  if (!process) return false;
  return ::TerminateProcess(process.get(), 0) != FALSE;
}

bool TerminateProcessByName(const std::wstring& name) {
  std::wstring wanted = TrimUpper(name);
  auto slash = name.find_last_of(L"\\/");
  std::wstring wantedFile = TrimUpper(slash == std::wstring::npos ? name : name.substr(slash + 1));
  if (wanted.empty()) return false;

  win::UniqueFileHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return false;
  bool result = false;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more;
       more = ::Process32NextW(snapshot.get(), &entry)) {
    std::wstring exe = TrimUpper(entry.szExeFile);
    if (exe != wanted && exe != wantedFile) continue;
    // Ending ourselves would end the command that asked for it.
    if (entry.th32ProcessID == ::GetCurrentProcessId()) continue;
    win::UniqueHandle process(::OpenProcess(PROCESS_TERMINATE, FALSE, entry.th32ProcessID));
    result = process && ::TerminateProcess(process.get(), 0) != FALSE;
  }
  return result;
}

void FlashWindowPosition(HWND hwnd) {
  for (int pass = 0; pass < 4; ++pass) {
    DrawWindowFrame(hwnd);
    ProcessPendingMessages();
    ::Sleep(90);
  }
}

void FlashControl(HWND hwnd) {
  for (int pass = 0; pass < 4; ++pass) {
    DrawWindowFrame(hwnd);
    ::Sleep(150);
  }
}

void CloseControl(HWND hwnd) { TrySendMessage(hwnd, WM_CLOSE, 0, 0, kCloseTimeoutMs, nullptr); }

void ToggleEnabled(HWND hwnd) {
  if (::IsWindow(hwnd)) ::EnableWindow(hwnd, !::IsWindowEnabled(hwnd));
}

void ToggleVisible(HWND hwnd) {
  if (::IsWindow(hwnd)) ::ShowWindow(hwnd, ::IsWindowVisible(hwnd) ? SW_HIDE : SW_SHOWNORMAL);
}

void ToggleTopMost(HWND hwnd) {
  if (!::IsWindow(hwnd)) return;
  bool topmost = (::GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
  ::SetWindowPos(hwnd, topmost ? HWND_NOTOPMOST : HWND_TOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

}  // namespace quilbo
