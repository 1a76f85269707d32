#include "portable/system_lists.h"

#include <algorithm>
#include <cstring>

#include "portable/texts/texts.h"

namespace quilbo {

namespace {

template <typename Char>
std::basic_string<Char> FromAscii(std::string_view ascii) {
  // Converts each byte to Char one to one; the callers pass ASCII literals.
  return std::basic_string<Char>(ascii.begin(), ascii.end());
}

template <typename Char>
Char AsciiLower(Char c) {
  return c >= Char('A') && c <= Char('Z') ? static_cast<Char>(c - Char('A') + Char('a')) : c;
}

// The kernel's own name for a path ("\??\C:\...") loses its prefix once.
template <typename Char>
void RemoveFirstNtPrefix(std::basic_string<Char>& text) {
  const std::basic_string<Char> prefix = FromAscii<Char>("\\??\\");
  auto at = text.find(prefix);
  // The prefix is removed wherever its first occurrence lies, not only at the start.
  if (at != std::basic_string<Char>::npos) text.erase(at, prefix.size());
}

template <typename Char>
std::pair<std::basic_string_view<Char>, std::basic_string_view<Char>> SplitAtFirstBar(
    std::basic_string_view<Char> line) {
  auto bar = line.find(Char('|'));
  // Without a bar, the whole line is the first part and the second part is empty.
  if (bar == std::basic_string_view<Char>::npos) return {line, {}};
  return {line.substr(0, bar), line.substr(bar + 1)};
}

uint64_t ReadLittleEndian(const std::byte* at, int bytes) {
  uint64_t value = 0;
  // Builds the value from the last byte down, so {0x34, 0x12} with 2 bytes gives 0x1234.
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | std::to_integer<uint64_t>(at[i]);
  return value;
}

// Fixed size of the path field that ends each module record.
constexpr size_t kModulePathBytes = 256;

}  // namespace

std::string_view PriorityName(uint32_t priorityClass) {
  switch (priorityClass) {
    case 0x20:
      return "Normal";
    case 0x40:
      return "Idle";
    case 0x80:
      return "High";
    case 0x100:
      return "RealTime";
    default:
      // Any other class value gives an empty name.
      return {};
  }
}

template <typename Char>
std::basic_string<Char> ProcessEntryLine(std::basic_string_view<Char> path,
                                         std::string_view priorityName) {
  std::basic_string<Char> line(path);
  line += FromAscii<Char>(" |");
  line += FromAscii<Char>(priorityName);
  return line;
}

template <typename Char>
ProcessRowOf<Char> ProcessRowFromLine(std::basic_string_view<Char> line) {
  auto [name, priority] = SplitAtFirstBar(line);
  ProcessRowOf<Char> row{std::basic_string<Char>(name), std::basic_string<Char>(priority)};
  RemoveFirstNtPrefix(row.name);
  return row;
}

template <typename Char>
std::basic_string<Char> DriverAddressText(uint64_t address, int digits) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  digits = std::clamp(digits, 1, 16);
  // The string is pre-filled with '0', digits is clamped to 1..16, and nibbles above the requested
  // digits are dropped: 0x1A2B with 8 digits gives "$00001A2B", and with 2 digits gives "$2B".
  std::basic_string<Char> text(static_cast<size_t>(digits) + 1, Char('0'));
  text[0] = Char('$');
  for (int i = digits; i >= 1; --i, address >>= 4)
    text[static_cast<size_t>(i)] = Char(kHex[address & 0xF]);
  return text;
}

template <typename Char>
std::basic_string<Char> DriverEntryLine(uint64_t address, int digits,
                                        std::basic_string_view<Char> path) {
  std::basic_string<Char> line = DriverAddressText<Char>(address, digits);
  line += Char('|');
  line += Char('"');
  line += path;
  line += Char('"');
  return line;
}

template <typename Char>
DriverRowOf<Char> DriverRowFromLine(std::basic_string_view<Char> line) {
  auto [address, path] = SplitAtFirstBar(line);
  // Surrounding quotes come off only when both are present, matching what DriverEntryLine adds.
  if (path.size() >= 2 && path.front() == Char('"') && path.back() == Char('"'))
    path = path.substr(1, path.size() - 2);
  DriverRowOf<Char> row{std::basic_string<Char>(path), std::basic_string<Char>(address)};
  RemoveFirstNtPrefix(row.path);
  return row;
}

template <typename Char>
std::basic_string<Char> DriverFilePath(std::basic_string_view<Char> listedPath,
                                       std::basic_string_view<Char> windowsDir) {
  std::basic_string<Char> path;
  // Every quote is dropped, then the first case-insensitive occurrence of "\systemroot" anywhere
  // in the path is replaced by windowsDir. For example, "\SystemRoot\system32\x.sys" with
  // "C:\Windows" gives "C:\Windows\system32\x.sys".
  for (Char c : listedPath)
    if (c != Char('"')) path += c;
  const std::string_view root = "\\systemroot";
  auto matchesAt = [&](size_t at) {
    for (size_t i = 0; i < root.size(); ++i)
      if (AsciiLower(path[at + i]) != Char(root[i])) return false;
    return true;
  };
  for (size_t at = 0; at + root.size() <= path.size(); ++at) {
    if (matchesAt(at)) {
      path.replace(at, root.size(), windowsDir);
      break;
    }
  }
  return path;
}

size_t SystemModuleRecordSize(int pointerBytes) {
  // Three pointers (section, mapped base, image base), size and flags, four
  // 16-bit counters, then the path.
  return 3 * static_cast<size_t>(pointerBytes) + 4 + 4 + 4 * 2 + kModulePathBytes;
}

std::vector<SystemModule> ParseSystemModules(std::span<const std::byte> table, int pointerBytes) {
  std::vector<SystemModule> modules;
  // Any pointer size other than 4 or 8 yields an empty list.
  if (pointerBytes != 4 && pointerBytes != 8) return modules;
  // The records follow the count at the records' own alignment.
  const size_t header = static_cast<size_t>(pointerBytes);
  if (table.size() < header) return modules;
  // The count in the table's first 4 bytes is used only up to the records the table can hold. With
  // 8-byte pointers, 600 bytes fit (600 - 8) / 296 = 2 records, so a claimed 5 reads 2.
  const uint64_t claimed = ReadLittleEndian(table.data(), 4);
  const size_t recordSize = SystemModuleRecordSize(pointerBytes);
  const size_t fits = (table.size() - header) / recordSize;
  const size_t count = static_cast<size_t>(std::min<uint64_t>(claimed, fits));
  const size_t pathOffset = recordSize - kModulePathBytes;
  modules.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const std::byte* record = table.data() + header + i * recordSize;
    SystemModule module;
    // The image base is the third pointer of the record.
    module.imageBase = ReadLittleEndian(record + 2 * pointerBytes, pointerBytes);
    const char* path = reinterpret_cast<const char*>(record + pathOffset);
    // strnlen stops at 256 bytes, so a path without a terminator still ends inside its record.
    module.path.assign(path, strnlen(path, kModulePathBytes));
    modules.push_back(std::move(module));
  }
  return modules;
}

std::string_view ServiceStateText(uint32_t state) {
  switch (state) {
    case kServiceStateUnknown:
      return "Status nicht abfragbar";
    case kServiceStopped:
      // A stopped service shows an empty state; unknown values show "?".
      return "";
    case kServiceStartPending:
      return "Service wird gestartet";
    case kServiceStopPending:
      return "Service wird gestoppt";
    case kServiceRunning:
      return "Gestartet";
    case kServiceContinuePending:
      return "Service wird wieder gestartet";
    case kServicePausePending:
      return "Service wird pausiert";
    case kServicePaused:
      return "Service ist pausiert";
    default:
      return "?";
  }
}

template <typename Char>
std::basic_string<Char> ServiceEntryLine(const ServiceRowOf<Char>& row) {
  std::basic_string<Char> line = row.displayName;
  line += Char('|');
  line += row.serviceName;
  line += Char('|');
  line += row.stateText;
  return line;
}

// Start aims at running and may only begin from stopped; Stop aims at stopped and needs running.
ServiceState ServiceTargetState(ServiceRequest request) {
  return request == ServiceRequest::Start ? kServiceRunning : kServiceStopped;
}

ServiceState ServiceRequiredState(ServiceRequest request) {
  return request == ServiceRequest::Start ? kServiceStopped : kServiceRunning;
}

std::string ServiceFailureMessage(ServiceRequest request, std::string_view reason,
                                  Language language) {
  if (request == ServiceRequest::Stop)
    return texts::kMainWindow.Text("IDS_131", language) + std::string(reason) + ")";
  return texts::kMainWindow.Text("IDS_132", language) + "(" + std::string(reason) + ")";
}

std::vector<ListColumn> SystemListColumns(SystemList list, int addressDigits) {
  switch (list) {
    case SystemList::Processes:
      return {{"ListView.Name", 400}, {"ListView.Priority", 70}};
    case SystemList::Drivers:
      // "$" and 16 digits need more room than the 8 of a 32-bit system.
      return {{"ListView.Name", 400}, {"ListView.Address", addressDigits > 8 ? 150 : 90}};
    case SystemList::Services:
      return {
          {"ListView.DisplayName", 200}, {"ListView.ServiceName", 180}, {"ListView.State", 230}};
  }
  return {};
}

int SystemListIcon(SystemList list) {
  // Only the process list has its own icon; drivers and services share the driver icon.
  return list == SystemList::Processes ? kProcessRowIcon : kDriverRowIcon;
}

template <typename Char>
std::basic_string<Char> FileManagerSelectArguments(std::basic_string_view<Char> path) {
  // The path is quoted after "/select,", so blanks in it stay part of one argument.
  std::basic_string<Char> arguments = FromAscii<Char>("/select,\"");
  arguments += path;
  arguments += Char('"');
  return arguments;
}

// The templates are defined only in this file, so these explicit instantiations are the only
// character types other files can use them with.
#define QUILBO_SYSTEM_LISTS_FOR(Char)                                                            \
  template std::basic_string<Char> ProcessEntryLine(std::basic_string_view<Char>,                \
                                                    std::string_view);                           \
  template ProcessRowOf<Char> ProcessRowFromLine(std::basic_string_view<Char>);                  \
  template std::basic_string<Char> DriverAddressText<Char>(uint64_t, int);                       \
  template std::basic_string<Char> DriverEntryLine(uint64_t, int, std::basic_string_view<Char>); \
  template DriverRowOf<Char> DriverRowFromLine(std::basic_string_view<Char>);                    \
  template std::basic_string<Char> DriverFilePath(std::basic_string_view<Char>,                  \
                                                  std::basic_string_view<Char>);                 \
  template std::basic_string<Char> ServiceEntryLine(const ServiceRowOf<Char>&);                  \
  template std::basic_string<Char> FileManagerSelectArguments(std::basic_string_view<Char>);

QUILBO_SYSTEM_LISTS_FOR(char)
QUILBO_SYSTEM_LISTS_FOR(wchar_t)

#undef QUILBO_SYSTEM_LISTS_FOR

}  // namespace quilbo
