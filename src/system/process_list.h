#pragma once
// The running processes with their executable paths and priority classes.
#include <cstdint>
#include <string>
#include <vector>

#include "system/system_list_row.h"

namespace quilbo::system {

struct RunningProcess {
  std::wstring path;           // the executable's full path
  uint32_t priorityClass = 0;  // 0 when it could not be read
  uint32_t processId = 0;
};

// Every process whose executable path can be read, in the system's order.
// Processes that refuse the query-and-read rights are still asked with the
// limited query right; only those whose path cannot be read at all (the idle
// and system processes among them) are left out. There is no limit on the
// number of processes.
std::vector<RunningProcess> ListProcessEntries();

// The entry line: path, " |", priority name.
std::wstring ProcessEntryLine(const RunningProcess& process);

// The rows of the process list: the path (without the first "\??\", with the
// space before the line's "|") and the priority name, icon 28; "Datei
// lokalisieren..." shows the path itself.
std::vector<SystemListRow> ProcessListRows(const std::vector<RunningProcess>& processes);

}  // namespace quilbo::system
