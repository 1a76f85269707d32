#pragma once
// Window, extended, class and control styles as tables of names and values,
// and what a style word is made of by those tables. The values are the ones
// every Windows version uses, so the tables need no windows.h.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quilbo::styles {

// Which word of a window a flag lives in.
enum class StyleWord {
  Window,           // GWL_STYLE, high 16 bits (WS_*)
  Control,          // GWL_STYLE, low 16 bits (BS_*, ES_*, …) by the window's class
  Extended,         // GWL_EXSTYLE (WS_EX_*)
  ControlExtended,  // a control's own extended styles (LVS_EX_* by LVM_GETEXTENDEDLISTVIEWSTYLE)
  Class,            // GCL_STYLE (CS_*); shown, not toggled
};

// One named value. A plain flag has mask == value; a value of a multi-bit
// field (BS_TYPEMASK, ES alignment) carries the field's mask, and may be 0.
// A flag whose meaning depends on other bits names them: it applies only
// while all of `whenSet` are set and all of `whenClear` are clear
// (WS_TABSTOP on a child, WS_MAXIMIZEBOX on a top-level window).
struct StyleFlag {
  std::string_view name;
  uint32_t value;
  uint32_t mask;
  uint32_t whenSet = 0;
  uint32_t whenClear = 0;

  bool IsField() const { return mask != value; }
  bool AppliesTo(uint32_t word) const {
    return (word & whenSet) == whenSet && (word & whenClear) == 0;
  }
  bool IsSetIn(uint32_t word) const { return AppliesTo(word) && (word & mask) == value; }
};

// The tables of one word: the flags in the order they are named, and the
// bits they speak for (a remainder is only counted inside these).
struct StyleTable {
  StyleWord word;
  std::span<const StyleFlag> flags;
  uint32_t domain;
};

const StyleTable& WindowStyles();
const StyleTable& ExtendedStyles();
const StyleTable& ClassStyles();

// The control styles of a window class ("Button", "SysListView32", "#32770";
// letter case ignored, RichEdit and VCL wrappers included); nullptr for a
// class without a table.
const StyleTable* ControlStylesFor(std::string_view className);
// The control's own extended styles (list views only); nullptr otherwise.
const StyleTable* ControlExtendedStylesFor(std::string_view className);

// A word taken apart: the names of what is set, in table order, each bit
// named once (WS_CAPTION, not WS_BORDER and WS_DLGFRAME beside it), and the
// bits of the table's domain no set entry covers.
struct DecodedWord {
  std::vector<std::string> names;
  uint32_t remainder = 0;
};
DecodedWord Decode(const StyleTable& table, uint32_t word);

// The word with the flag set or cleared. Clearing a field's value resets the
// whole field to 0; clearing a zero value changes nothing.
uint32_t WithFlag(const StyleFlag& flag, uint32_t word, bool on);

// A flag found by name (letter case ignored) among the tables that apply to
// a window of the class: window, control, extended, control-extended.
struct NamedFlag {
  StyleWord word;
  const StyleFlag* flag;
};
std::optional<NamedFlag> FindFlag(std::string_view className, std::string_view name);

// "0x50010000" and "WS_CHILD | WS_VISIBLE | 0x4": upper-case hex, 8 digits.
std::string HexWord(uint32_t word);
std::string NamesText(const DecodedWord& decoded);

// The system colour index behind a class background of COLOR_x + 1, by name
// ("COLOR_BTNFACE"); empty for any other value.
std::string_view SystemColourName(uint64_t background);

enum class ClassKind { System, Global, Local };
// The classes the system registers for every process count as system
// classes; of the rest, CS_GLOBALCLASS makes a global class.
ClassKind ClassKindOf(std::string_view className, uint32_t classStyle);

}  // namespace quilbo::styles
