/*
 * Lists the loaded kernel modules by asking ntdll's NtQuerySystemInformation for the module table,
 * parsing it with ParseSystemModules and turning each record into a path and load address.
 * DriverListRows builds each row by parsing the entry line that DriverEntryLine formats, so the
 * window's columns follow the line format, then sorts the rows by path. LocateDriverFile opens the
 * row's file in the file manager only when that file exists.
 */
#include "system/driver_list.h"

#include <windows.h>

#include <algorithm>
#include <cstddef>

#include "core/system_facts.h"
#include "portable/system_lists.h"
#include "win/file_manager.h"

namespace quilbo::system {

namespace {

constexpr ULONG kSystemModuleInformation = 11;
constexpr LONG kStatusInfoLengthMismatch = static_cast<LONG>(0xC0000004);
using QuerySystemInformation = LONG(WINAPI*)(ULONG, void*, ULONG, ULONG*);

QuerySystemInformation QueryEntryPoint() {
  // Resolved once per process by the thread-safe local static; nullptr when ntdll is not loaded or
  // lacks the export, and then ModuleTable gives an empty table.
  static const QuerySystemInformation query = [] {
    HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll ? reinterpret_cast<QuerySystemInformation>(
                       reinterpret_cast<void*>(::GetProcAddress(ntdll, "NtQuerySystemInformation")))
                 : nullptr;
  }();
  return query;
}

// The module table, or empty when the call fails. Drivers may load between
// two calls, so a table that grew is asked for again, a few times at most.
std::vector<std::byte> ModuleTable() {
  QuerySystemInformation query = QueryEntryPoint();
  if (!query) return {};
  constexpr ULONG kLargest = 64u << 20;
  // Starts at 64 KiB and grows on each length mismatch. For example, needed 100000 at size 65536
  // gives max(131072, 125000) = 131072. There are at most six attempts, none above 64 MiB.
  ULONG size = 64u << 10;
  for (int attempt = 0; attempt < 6 && size <= kLargest; ++attempt) {
    std::vector<std::byte> table(size);
    ULONG needed = 0;
    const LONG status = query(kSystemModuleInformation, table.data(), size, &needed);
    if (status >= 0) {
      // Trims to the reported length when it is smaller; otherwise the whole buffer is kept.
      table.resize(needed > 0 && needed < size ? needed : size);
      return table;
    }
    if (status != kStatusInfoLengthMismatch) return {};
    // The extra quarter leaves room for drivers loaded before the next call.
    size = std::max(size * 2, needed + (needed / 4));
  }
  return {};
}

std::wstring FromAnsi(const std::string& text) {
  if (text.empty()) return {};
  const int length =
      ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  // A failed conversion reports length 0, which gives an empty string.
  std::wstring wide(static_cast<size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

}  // namespace

std::vector<LoadedDriver> ListDriverEntries() {
  std::vector<LoadedDriver> drivers;
  const std::vector<std::byte> table = ModuleTable();
  // Passes this build's pointer size to the parser; an empty table yields no drivers.
  for (const SystemModule& module : ParseSystemModules(table, sizeof(void*)))
    drivers.push_back({FromAnsi(module.path), module.imageBase});
  return drivers;
}

std::wstring DriverEntryLine(const LoadedDriver& driver) {
  return quilbo::DriverEntryLine<wchar_t>(driver.address, kDriverAddressDigits, driver.path);
}

std::vector<SystemListRow> DriverListRows(const std::vector<LoadedDriver>& drivers) {
  std::vector<SystemListRow> rows;
  rows.reserve(drivers.size());
  const std::wstring windowsDir = GetWindowsDir();
  for (const LoadedDriver& driver : drivers) {
    DriverRowOf<wchar_t> row = DriverRowFromLine<wchar_t>(DriverEntryLine(driver));
    SystemListRow listRow;
    listRow.file = DriverFilePath<wchar_t>(row.path, windowsDir);
    listRow.columns = {std::move(row.path), std::move(row.address)};
    listRow.icon = kDriverRowIcon;
    rows.push_back(std::move(listRow));
  }
  // In the order of their paths, as the list shows them at first, so the
  // window and the command line agree.
  std::stable_sort(rows.begin(), rows.end(), [](const SystemListRow& a, const SystemListRow& b) {
    return CompareListText<wchar_t>(a.columns[0], b.columns[0]) < 0;
  });
  return rows;
}

bool LocateDriverFile(const SystemListRow& row, const win::FileManagerLauncher& launcher) {
  if (!IsExistingFile(row.file)) return false;
  win::ShowFileInFileManager(row.file, launcher);
  return true;
}

}  // namespace quilbo::system
