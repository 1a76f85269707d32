#pragma once
// Names the executable behind a window or a process ID.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace quilbo {

struct ProcessEntry {
  std::wstring Text;  // full path, file name, or a special name
  uint32_t ProcessID = 0;
};
using ProcessTable = std::vector<ProcessEntry>;

inline constexpr wchar_t kSystemIdleProcess[] = L"System Idle Process";

// The executable path of the window's process, or empty.
std::wstring GetWindowProcessPath(HWND hwnd);
// Every running process in enumeration order; false when enumeration failed.
bool ListProcesses(ProcessTable& table, bool fullPaths);
// The file name the process snapshot reports for one process, without
// opening it; empty when there is no such process.
std::wstring SnapshotExeFile(uint32_t processId);
// Path (or base name) of one process; empty when it cannot be opened.
std::wstring GetProcessImagePath(uint32_t processId, bool fullPaths);

}  // namespace quilbo
