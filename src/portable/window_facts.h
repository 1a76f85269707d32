#pragma once
// What the inspector's Styles, Class and Process pages show about a window,
// as data read once, and the rows (name, value) the pages and quilbo-cli make
// of it in the interface language.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "portable/language.h"
#include "portable/window_styles.h"

namespace quilbo {

// A fact read from another program; nullopt where the system does not give it.
template <typename T>
using Fact = std::optional<T>;

struct StyleFacts {
  std::string className;  // UTF-8
  uint32_t style = 0;
  uint32_t exStyle = 0;
  Fact<uint32_t> controlExStyle;  // list views only, when the control answers
};

struct WindowProperty {
  std::string name;  // the string, or "#atom" for an integer atom
  uint64_t value = 0;
};

struct ClassFacts {
  std::string className;
  uint32_t atom = 0;
  uint32_t style = 0;
  int32_t classExtraBytes = 0;
  int32_t windowExtraBytes = 0;
  Fact<uint64_t> windowProcedure;
  Fact<uint64_t> classProcedure;
  uint64_t instance = 0;
  Fact<std::string> instanceModule;  // the module file the instance handle names
  Fact<uint64_t> icon;
  Fact<uint64_t> smallIcon;
  Fact<uint64_t> cursor;
  std::string cursorName;  // "IDC_ARROW" for a system cursor, else empty
  Fact<uint64_t> background;
  Fact<std::string> menuName;  // "" for none, "#12" for a resource number
  std::vector<WindowProperty> properties;
  bool propertiesCut = false;  // more than the reader takes
};

enum class DpiAwareness { Unknown, Unaware, System, PerMonitor, PerMonitorV2 };

struct ProcessFacts {
  uint32_t processId = 0;
  uint32_t threadId = 0;
  std::string openError;  // why the process could not be opened, or ""
  Fact<std::string> path;
  Fact<std::string> fileDescription;
  Fact<std::string> companyName;
  Fact<std::string> productVersion;
  Fact<std::string> commandLine;
  Fact<uint32_t> parentId;
  std::string parentPath;  // empty when the parent is gone or closed to us
  Fact<std::string> user;  // "DOMAIN\name"
  Fact<uint32_t> session;
  Fact<bool> is64Bit;
  Fact<bool> elevated;
  Fact<uint32_t> integrityLevel;  // the mandatory label's RID (0x2000 medium)
  Fact<uint32_t> priorityClass;   // GetPriorityClass's value
  Fact<std::string> startTime;    // local time "YYYY-MM-DD hh:mm:ss"
  Fact<uint64_t> cpuTime100ns;    // kernel and user time together
  Fact<uint64_t> workingSetBytes;
  Fact<uint64_t> privateBytes;
  Fact<uint32_t> handleCount;
  Fact<uint32_t> gdiObjects;
  Fact<uint32_t> userObjects;
  DpiAwareness dpiAwareness = DpiAwareness::Unknown;
  Fact<uint32_t> dpi;
};

// One row of a page. Style flag rows carry the flag behind their check box.
struct FactRow {
  std::string name;
  std::string value;
  const styles::StyleFlag* flag = nullptr;
  styles::StyleWord word = styles::StyleWord::Window;
  bool checked = false;
};

std::vector<FactRow> StyleRows(const StyleFacts& facts, Language language);
std::vector<FactRow> ClassRows(const ClassFacts& facts, Language language);
std::vector<FactRow> ProcessRows(const ProcessFacts& facts, Language language);

// A page as text: one "name<TAB>value" line per row, lines ended by CR LF;
// check box rows begin with "[x] " or "[ ] ".
std::string PageText(const std::vector<FactRow>& rows);
std::string RowText(const FactRow& row);

// Value forms shared by the pages and quilbo-cli's JSON.
std::string HexHandle(uint64_t value);  // "0x00007FF6A0B1C000" when above 32 bits, else 8 digits
std::string PriorityClassName(uint32_t priorityClass, Language language);
std::string IntegrityLevelName(uint32_t rid, Language language);
std::string DpiAwarenessName(DpiAwareness awareness, Language language);
std::string ClassKindName(styles::ClassKind kind, Language language);
// "0:01:02.345" from 100-nanosecond units.
std::string CpuTimeText(uint64_t time100ns);
// "12,345 KB"
std::string KilobytesText(uint64_t bytes);

}  // namespace quilbo
