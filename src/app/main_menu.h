#pragma once
// The main menu and the keyboard shortcuts, as data: adding an entry is adding a row.
#include <windows.h>

#include <span>

#include "win/handles.h"

namespace quilbo {

enum MenuFlags : unsigned {
  kNone = 0,
  kPopup = 1,       // opens a submenu: the rows below it with a deeper level
  kSeparator = 2,
  kCheck = 4,       // a check item
  kRadio = 8,       // a radio item (drawn with a bullet)
  kChecked = 16,    // checked at start
  kDisabled = 32,   // disabled at start
};

struct MenuRow {
  int level;              // 0 = menu bar
  const char* name;       // key in the main window's translation table; nullptr for a separator
  unsigned id;            // command ID (0 for popups and separators)
  unsigned flags;
  const char* shortcut;   // shown after a tab: "F4", "Ctrl+G"; nullptr for none
  const char* fixedText;  // caption that needs no translation ("90%"), else nullptr
};

std::span<const MenuRow> MainMenuRows();
std::span<const MenuRow> TreeMenuRows();
std::span<const MenuRow> WindowListMenuRows();

// A context menu from its rows; captions follow CurrentLanguage().
win::UniqueMenu BuildPopupMenu(std::span<const MenuRow> rows);
void ApplyMenuTexts(std::span<const MenuRow> rows, HMENU menu);

// Builds the menu bar; captions follow CurrentLanguage().
win::UniqueMenu BuildMainMenu();
// Re-labels every entry of a menu built by BuildMainMenu.
void ApplyMainMenuTexts(HMENU menu);

// The keys of the main window (menu shortcuts and actions without an entry).
HACCEL CreateMainAccelerators();

}  // namespace quilbo
