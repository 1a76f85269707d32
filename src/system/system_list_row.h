#pragma once
// One row of the main window's general list as the process, driver and
// service lists fill it: its column texts, its icon in the main window's
// image list, and what its commands act on.
#include <cstdint>
#include <string>
#include <vector>

namespace quilbo::system {

struct SystemListRow {
  std::vector<std::wstring> columns;  // first column first, in the list's column order
  int icon = -1;
  // The file "Datei lokalisieren..." shows; empty in the service list.
  std::wstring file;
  // The process behind a process row (0 elsewhere); the service name behind a
  // service row (empty elsewhere).
  uint32_t processId = 0;
  std::wstring serviceName;
};

}  // namespace quilbo::system
