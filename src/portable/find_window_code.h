#pragma once
// The text of a script that finds one window again: from its top-level window
// down through each parent, then reports the handle found and flashes it.
// The levels are gathered from live windows by script/find_window_code.h.
#include <cstdint>
#include <string>
#include <vector>

namespace quilbo {

// How one level below the top-level window is looked up in its parent.
struct LookupLevel {
  enum class Kind { FindWindowEx, FindWindowEx2, GetDlgItem };
  Kind kind = Kind::FindWindowEx;
  std::string className;   // UTF-8
  uint32_t id = 0;         // GetDlgItem only
  int sameClassIndex = 0;  // FindWindowEx2 only: children of that class before it
};

// The lookup for a window whose parent holds `sameClassIndex` earlier
// children of its class: GetDlgItem when asked for and the control ID is
// usable (not 0, not the window's own handle value), otherwise a class search.
LookupLevel ChooseLookup(const std::string& className, int sameClassIndex, uint32_t id,
                         uint32_t handleValue, bool useGetDlgItem);

// "ID_OK" ... "ID_NO" for 1 ... 7, otherwise the decimal number; an ID with
// its top bit set is written signed (-1), as GetDlgItem's Integer takes it.
std::string DlgItemIdName(uint32_t id);

// The whole script, lines ended by CR LF. `levels` run bottom-up: the target
// first, the child of the top-level window last; empty for a top-level target.
std::string FindWindowScript(const std::string& topClassName, const std::string& topText,
                             const std::vector<LookupLevel>& levels);

}  // namespace quilbo
