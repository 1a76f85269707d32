#pragma once
// The names of window messages and of what their parameters hold: the
// system's messages (WM_*), the standard controls' own messages by the
// control's class, notification codes, and the small name tables decoding
// needs (SC_, HT_, SWP_, virtual keys). Values as every Windows version uses
// them, so no windows.h is needed.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quilbo::messages {

// The standard controls whose messages and notifications have names.
enum class ControlFamily {
  None,
  Button,
  Edit,
  Static,
  ListBox,
  ComboBox,
  ScrollBar,
  ListView,
  TreeView,
  Tab,
  Header,
  StatusBar,
  ToolBar,
  Rebar,
  ToolTip,
  Progress,
  UpDown,
  TrackBar,
};

// By the window's class name (letter case ignored; rich edits count as edits,
// the combo box's list as a list box).
ControlFamily FamilyOfClass(std::string_view className);

struct NamedValue {
  uint32_t value;
  std::string_view name;
};

// The message's own name: a system message's, a control message's for the
// family, the registered name (given by the caller, who asked the system for
// it) for 0xC000 to 0xFFFF, else "WM_USER+n", "WM_APP+n" or "0x%04X".
std::string MessageName(uint32_t message, ControlFamily family = ControlFamily::None,
                        std::string_view registeredName = {});

// Every number that a name stands for: "WM_SIZE", "LVM_GETITEMCOUNT",
// "WM_USER+5", "WM_APP+0x10", "0x0113", "275" (letter case of the name
// ignored). A control message's name gives its number whatever the class.
// Empty for an unknown name (a registered name is the caller's to look up).
std::optional<uint32_t> MessageNumber(std::string_view name);

// The notification code of WM_COMMAND (BN_, EN_, LBN_, CBN_, STN_) and of
// WM_NOTIFY (NM_ for any sender, LVN_, TVN_, TCN_, HDN_, TTN_, TBN_, RBN_ by
// the sender's family); empty when the family has no name for it.
std::string_view CommandCodeName(uint32_t code, ControlFamily family);
std::string_view NotifyCodeName(int32_t code, ControlFamily family);

std::string_view SystemCommandName(uint32_t command);    // SC_ (the low four bits ignored)
std::string_view HitTestName(int32_t code);              // HT
std::string_view VirtualKeyName(uint32_t key);           // VK_ (letters and digits as they are)
std::string_view SizeTypeName(uint32_t type);            // SIZE_
std::string_view ActivateStateName(uint32_t state);      // WA_
std::string_view ShowWindowStatusName(uint32_t status);  // SW_PARENTCLOSING, …

// Flag words named by a table: "SWP_NOSIZE | SWP_NOMOVE | 0x10000"; "0" for none.
std::string FlagNames(std::span<const NamedValue> flags, uint32_t word);
std::span<const NamedValue> WindowPosFlags();  // SWP_
std::span<const NamedValue> MouseKeyFlags();   // MK_

}  // namespace quilbo::messages
