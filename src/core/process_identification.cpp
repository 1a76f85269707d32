/*
 * Names the executable behind a process ID or a window. Where the process can be opened, it gives
 * a full path or a base name read from the process itself; otherwise it falls back to the file
 * name in a Toolhelp process snapshot, which needs no access to the process. ListProcesses builds
 * its whole table from one snapshot in this way, and GetWindowProcessPath gives the same answer
 * for one window's process without listing every process. ID 0 always gets kSystemIdleProcess.
 */
#include "core/process_identification.h"

#include <psapi.h>
#include <tlhelp32.h>

#include "core/system_facts.h"
#include "win/handles.h"

namespace quilbo {

namespace {

bool ListBySnapshot(ProcessTable& table, bool fullPaths) {
  win::UniqueFileHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return false;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more;
       more = ::Process32NextW(snapshot.get(), &entry)) {
    std::wstring text;
    // Each entry takes the first of these it gets: the idle name for ID 0, the path read from the
    // process, then the snapshot's file name.
    if (entry.th32ProcessID == 0) {
      text = kSystemIdleProcess;
    } else {
      text = GetProcessImagePath(entry.th32ProcessID, fullPaths);
      if (text.empty()) text = entry.szExeFile;
    }
    table.push_back({std::move(text), entry.th32ProcessID});
  }
  return true;
}

}  // namespace

std::wstring SnapshotExeFile(uint32_t processId) {
  win::UniqueFileHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return {};
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more;
       more = ::Process32NextW(snapshot.get(), &entry)) {
    // A process that exited after the snapshot was taken is still found by its ID here.
    if (entry.th32ProcessID == processId) return entry.szExeFile;
  }
  return {};
}

std::wstring GetProcessImagePath(uint32_t processId, bool fullPaths) {
  // The limited right is granted for far more processes (services, elevated
  // programs) than the right to read their memory.
  if (fullPaths) {
    win::UniqueHandle limited(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (limited) {
      wchar_t path[MAX_PATH * 4] = {};
      DWORD size = static_cast<DWORD>(std::size(path));
      // size goes in as the buffer's length and comes back as the number of characters written.
      if (::QueryFullProcessImageNameW(limited.get(), 0, path, &size) && size > 0)
        return std::wstring(path, size);
    }
  }
  // Reached when fullPaths is false, or when the limited right gave no path; a base name needs the
  // wider right.
  win::UniqueHandle process(
      ::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId));
  if (!process) return {};
  wchar_t buffer[MAX_PATH] = {};
  DWORD n = fullPaths ? ::GetModuleFileNameExW(process.get(), nullptr, buffer, MAX_PATH)
                      : ::GetModuleBaseNameW(process.get(), nullptr, buffer, MAX_PATH);
  if (n == 0) return {};
  return std::wstring(buffer);
}

bool ListProcesses(ProcessTable& table, bool fullPaths) {
  return ListBySnapshot(table, fullPaths);
}

std::wstring GetWindowProcessPath(HWND hwnd) {
  if (!::IsWindow(hwnd)) return {};
  // Starts at a value no call writes, so an unchanged value means no process ID was returned.
  DWORD processId = 0xFFFFFFFF;
  ::GetWindowThreadProcessId(hwnd, &processId);
  if (processId == 0xFFFFFFFF) return {};
  // Only this one process is asked, not every process on the machine; the
  // answers are those the whole table would give for it.
  if (processId == 0) return kSystemIdleProcess;
  std::wstring path = GetProcessImagePath(processId, true);
  if (!path.empty()) return path;
  return SnapshotExeFile(processId);
}

}  // namespace quilbo
