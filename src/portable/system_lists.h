#pragma once
// The text rules of the process, driver and service lists, apart from the
// system calls that gather their entries: entry lines, row columns, priority
// and state names, the file a "locate" command shows, and the layout of the
// kernel's module table. Each rule works on UTF-8 (the core) and on wide
// text (the Win32 side) alike.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "portable/language.h"

namespace quilbo {

// Texts compare as the program's lists always have: ASCII letters folded, the
// rest by code unit, so "100" sorts before "20". Negative, 0 or positive.
template <typename Char>
int CompareListText(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  auto fold = [](Char c) -> unsigned {
    const unsigned u = static_cast<std::make_unsigned_t<Char>>(c);
    return (u >= 'a' && u <= 'z') ? u - 32 : u;
  };
  for (size_t i = 0; i < n; ++i) {
    const unsigned x = fold(a[i]), y = fold(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// ---- Processes ---------------------------------------------------------------

// "Normal", "Idle", "High", "RealTime" for those four priority classes;
// every other class (above or below normal included) has no name.
std::string_view PriorityName(uint32_t priorityClass);

// A process as the process list shows it.
template <typename Char>
struct ProcessRowOf {
  std::basic_string<Char> name;      // the path, without the first "\??\"
  std::basic_string<Char> priority;  // the priority name, or empty
};

// The entry line: the path, " |", the priority name.
template <typename Char>
std::basic_string<Char> ProcessEntryLine(std::basic_string_view<Char> path,
                                         std::string_view priorityName);

// Splits an entry line at its first "|" (a line without one is all name) and
// drops the first "\??\" of the name. The name keeps the space that stood
// before the "|".
template <typename Char>
ProcessRowOf<Char> ProcessRowFromLine(std::basic_string_view<Char> line);

// ---- Drivers -----------------------------------------------------------------

// "$" and the address in upper-case hexadecimal, 8 digits for a 32-bit
// system, 16 for a 64-bit one.
template <typename Char>
std::basic_string<Char> DriverAddressText(uint64_t address, int digits);

template <typename Char>
struct DriverRowOf {
  std::basic_string<Char> path;     // without its double quotes and its first "\??\"
  std::basic_string<Char> address;  // "$" and the hexadecimal digits
};

// The entry line: the address text, "|", the path in double quotes.
template <typename Char>
std::basic_string<Char> DriverEntryLine(uint64_t address, int digits,
                                        std::basic_string_view<Char> path);

// Splits an entry line at its first "|" into address and path, and drops the
// path's enclosing double quotes and its first "\??\": the list shows a path
// as a user types it, the same in the window and on the command line.
template <typename Char>
DriverRowOf<Char> DriverRowFromLine(std::basic_string_view<Char> line);

// The file behind a driver row's path: the double quotes removed and the
// first "\SystemRoot", in any letter case, replaced by the Windows folder.
template <typename Char>
std::basic_string<Char> DriverFilePath(std::basic_string_view<Char> listedPath,
                                       std::basic_string_view<Char> windowsDir);

// One module of the kernel's module table.
struct SystemModule {
  uint64_t imageBase = 0;
  std::string path;  // 8-bit as the kernel stores it, up to its first zero byte
};

// Reads the table the kernel returns for its module list. Its records hold
// three pointers, so their layout follows the reader's bitness: 4-byte
// pointers give a 4-byte count and 284-byte records; 8-byte pointers give a
// count padded to 8 bytes and 296-byte records. Records that the buffer does
// not hold completely are not read, whatever count the table claims.
std::vector<SystemModule> ParseSystemModules(std::span<const std::byte> table, int pointerBytes);
size_t SystemModuleRecordSize(int pointerBytes);

// ---- Services ----------------------------------------------------------------

// The state values of the service control manager, and the one value that
// none of them uses: the start or stop request itself was refused.
enum ServiceState : uint8_t {
  kServiceStateUnknown = 0,
  kServiceStopped = 1,
  kServiceStartPending = 2,
  kServiceStopPending = 3,
  kServiceRunning = 4,
  kServiceContinuePending = 5,
  kServicePausePending = 6,
  kServicePaused = 7,
  kServiceRequestRefused = 8,
};

// The German state text, whatever the interface language; a stopped
// service's is empty, an unknown value gives "?".
std::string_view ServiceStateText(uint32_t state);

template <typename Char>
struct ServiceRowOf {
  std::basic_string<Char> displayName;
  std::basic_string<Char> serviceName;
  std::basic_string<Char> stateText;
};

// The entry line: display name, "|", service name, "|", state text. Only for
// showing or saving: a display name may itself hold "|", so rows are made
// from the fields, never by splitting this line again.
template <typename Char>
std::basic_string<Char> ServiceEntryLine(const ServiceRowOf<Char>& row);

enum class ServiceRequest { Start, Stop };

// The state a request waits for: running after a start, stopped after a stop.
ServiceState ServiceTargetState(ServiceRequest request);

// The state that lets a request be sent: stopped for a start, running for a
// stop. Any other state is the request's result without asking the system.
ServiceState ServiceRequiredState(ServiceRequest request);

// The message shown when a service did not reach the state it was asked for:
// IDS_131 (stop) or IDS_132 (start) with the system's reason.
std::string ServiceFailureMessage(ServiceRequest request, std::string_view reason,
                                  Language language);

// ---- The lists' columns ---------------------------------------------------------

struct ListColumn {
  const char* captionKey;  // in the main window's translation table
  int width;               // at 96 DPI
};

enum class SystemList { Processes, Drivers, Services };

// Each list's columns, in order, and its row icon in the main window's image
// list. A driver address of 16 digits gets a wider column than one of 8.
std::vector<ListColumn> SystemListColumns(SystemList list, int addressDigits = 8);
int SystemListIcon(SystemList list);
inline constexpr int kProcessRowIcon = 28;
inline constexpr int kDriverRowIcon = 27;

// ---- The file manager ------------------------------------------------------------

// Explorer's arguments to open the folder of `path` with the file selected.
// Quoted, so that a path with a comma selects the right file.
template <typename Char>
std::basic_string<Char> FileManagerSelectArguments(std::basic_string_view<Char> path);

}  // namespace quilbo
