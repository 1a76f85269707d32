#include "system/process_list.h"

#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include "core/process_identification.h"
#include "portable/system_lists.h"
#include "win/handles.h"
#include "win/unicode.h"

namespace quilbo::system {

namespace {

// EnumProcesses cannot say how many IDs there are; a buffer it fills
// completely may have been too small, so it grows until one is left over.
std::vector<DWORD> ProcessIds() {
  constexpr size_t kMostIds = size_t{1} << 20;
  std::vector<DWORD> ids(1024);
  for (;;) {
    DWORD bytes = 0;
    const DWORD capacity = static_cast<DWORD>(ids.size() * sizeof(DWORD));
    if (!::EnumProcesses(ids.data(), capacity, &bytes)) return {};
    if (bytes < capacity || ids.size() >= kMostIds) {
      ids.resize(bytes / sizeof(DWORD));
      return ids;
    }
    ids.resize(ids.size() * 2);
  }
}

uint32_t PriorityClassOf(DWORD processId) {
  // The limited right suffices for GetPriorityClass and is granted for far
  // more processes than the query-and-read rights.
  win::UniqueHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
  return process ? ::GetPriorityClass(process.get()) : 0;
}

}  // namespace

std::vector<RunningProcess> ListProcessEntries() {
  std::vector<RunningProcess> processes;
  for (DWORD id : ProcessIds()) {
    std::wstring path = GetProcessImagePath(id, true);
    if (path.empty()) continue;
    processes.push_back({std::move(path), PriorityClassOf(id), id});
  }
  return processes;
}

std::wstring ProcessEntryLine(const RunningProcess& process) {
  return quilbo::ProcessEntryLine<wchar_t>(process.path, PriorityName(process.priorityClass));
}

std::vector<SystemListRow> ProcessListRows(const std::vector<RunningProcess>& processes) {
  std::vector<SystemListRow> rows;
  rows.reserve(processes.size());
  for (const RunningProcess& process : processes) {
    ProcessRowOf<wchar_t> row = ProcessRowFromLine<wchar_t>(ProcessEntryLine(process));
    SystemListRow listRow;
    listRow.file = ProcessRowFromLine<wchar_t>(process.path).name;
    listRow.columns = {std::move(row.name), std::move(row.priority)};
    listRow.icon = kProcessRowIcon;
    listRow.processId = process.processId;
    rows.push_back(std::move(listRow));
  }
  return rows;
}

}  // namespace quilbo::system
