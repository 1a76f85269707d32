#pragma once
// The kernel modules (drivers) loaded in the system, with their paths and
// load addresses.
#include <cstdint>
#include <string>
#include <vector>

#include "system/system_list_row.h"
#include "win/file_manager.h"

namespace quilbo::system {

struct LoadedDriver {
  std::wstring path;  // as the kernel names it ("\SystemRoot\...", "\??\C:\...")
  uint64_t address = 0;
};

// Every loaded kernel module in the kernel's order; empty when the system
// does not say (no records are ever read from a buffer the call did not fill).
std::vector<LoadedDriver> ListDriverEntries();

// Hexadecimal digits of an address: 16 in the 64-bit build, 8 in the 32-bit one.
inline constexpr int kDriverAddressDigits = sizeof(void*) * 2;

// The entry line: "$" and the address, "|", the path in double quotes.
std::wstring DriverEntryLine(const LoadedDriver& driver);

// The rows of the driver list in the order of their paths: the path (without
// quotes and without its first "\??\") and the address, icon 27; "Datei
// lokalisieren..." shows the file with "\SystemRoot" replaced by the Windows
// folder. The main window and quilbo-cli both show these rows.
std::vector<SystemListRow> DriverListRows(const std::vector<LoadedDriver>& drivers);

// Shows the driver row's file in Explorer when that file exists; false (and
// nothing started) when it does not.
bool LocateDriverFile(const SystemListRow& row, const win::FileManagerLauncher& launcher = {});

}  // namespace quilbo::system
