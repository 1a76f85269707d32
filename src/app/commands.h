#pragma once
// The main window's commands as data. Each kind of command has one table in
// the file that holds its handlers (view_commands.cpp, action_commands.cpp,
// export_commands.cpp, tool_commands.cpp, setting_commands.cpp); menus, tool
// buttons, keys and the menus' shortcut texts are all built from the rows,
// and UpdateCommandStates is the one place that enables and checks them.
#include <windows.h>

#include <span>
#include <string>
#include <vector>

#include "win/glyph_bitmaps.h"

namespace quilbo {

class TfrmQuilbo;

// The menus a command can sit in.
enum class MenuId { None, Main, Tree, WindowList, Screenshot, ProcessList, DriverList, ServiceList };
// The tool bars a command can sit on.
enum class BarId { None, Standard, Lists, Pick };

enum MenuFlags : unsigned {
  kPlain = 0,
  kCheckMark = 1,  // a check item
  kRadio = 2,      // a radio item (drawn with a bullet)
  kSeparatorBefore = 4,
  kSeparatorAfter = 8,
  kDefaultEntry = 16,  // drawn bold, the entry a double click would choose
};

// Where an entry sits: its menu, the key of the submenu it opens in (nullptr:
// the menu itself) and its order there; entries and submenus of one submenu
// are sorted by `order`.
struct MenuPlace {
  MenuId menu = MenuId::None;
  const char* popup = nullptr;
  int order = 0;
  unsigned flags = kPlain;
};

struct ButtonPlace {
  BarId bar = BarId::None;
  int order = 0;  // left to right
  Glyph glyph = Glyph::Save;
  BYTE style = BTNS_BUTTON;
  const char* captionKey = nullptr;  // nullptr: glyph only
  const char* hintKey = nullptr;
  bool hasImage = true;
  // A drop-down button's menu (its arrow opens it); None: no arrow menu.
  MenuId dropDown = MenuId::None;
};

struct KeyBinding {
  BYTE modifiers = 0;  // FCONTROL, FALT, FSHIFT
  WORD key = 0;        // virtual key; 0: none
  bool shownInMenu = true;
};

using CommandPredicate = bool (*)(const TfrmQuilbo&);
using CommandHandler = void (*)(TfrmQuilbo&, unsigned id);
using PresencePredicate = bool (*)();

struct Command {
  unsigned id = 0;
  const char* textKey = nullptr;    // the menu caption's translation key
  const char* fixedText = nullptr;  // a caption that needs no translation ("90%")
  MenuPlace menu{};
  ButtonPlace button{};
  KeyBinding key{};
  // nullptr: always enabled, never checked, always present.
  CommandPredicate enabled = nullptr;
  CommandPredicate checked = nullptr;
  // Absent commands get neither an entry nor a button (the tray icons without a tray).
  PresencePredicate present = nullptr;
  // nullptr: its work does not exist yet, so it stays disabled.
  CommandHandler handler = nullptr;
};

// A submenu: its caption, the menu and submenu it opens from, its order there.
struct MenuPopup {
  const char* textKey;
  MenuId menu;
  const char* parent;  // nullptr: the menu bar (or the context menu itself)
  int order;
  unsigned flags = kPlain;
};

// The tables, one per kind.
std::span<const Command> SettingCommands();
std::span<const Command> ViewCommands();
std::span<const Command> ExportCommands();
std::span<const Command> ToolCommands();
std::span<const Command> ActionCommands();
std::span<const MenuPopup> MenuPopups();

std::vector<std::span<const Command>> CommandTables();
// The row of a command ID, nullptr for none.
const Command* CommandRow(unsigned id);

// "Ctrl+G", "F4", "Alt+I"; empty without a key.
std::wstring ShortcutText(const KeyBinding& key);

// A menu from its rows; captions follow CurrentLanguage(), states are set by
// UpdateCommandStates.
HMENU BuildMenu(MenuId menu);
// Re-labels every entry of a menu built by BuildMenu.
void ApplyMenuTexts(HMENU menu);
// Every command's key.
HACCEL BuildAccelerators();
// The rows of one bar, left to right.
std::vector<const Command*> BarCommands(BarId bar);

}  // namespace quilbo
