// Menus, keys and bars built from the command tables.
#include <algorithm>
#include <string>
#include <vector>

#include "app/commands.h"
#include "portable/texts/texts.h"
#include "win/unicode.h"

namespace quilbo {

namespace {

// One entry of a submenu while it is being built: a command or a submenu.
struct MenuChild {
  int order;
  unsigned flags;
  const Command* command;
  const MenuPopup* popup;
};

// Two null keys match and a null key never matches a string; otherwise the texts are compared, so
// equal keys held at different addresses still match.
bool SameKey(const char* a, const char* b) {
  if (!a || !b) return a == b;
  return std::string_view(a) == b;
}

// Commands come first in table order, then submenus; stable_sort keeps that order for equal
// `order` values, so a command and a submenu both at 10 list the command first. Rows whose
// present() returns false are left out.
std::vector<MenuChild> ChildrenOf(MenuId menu, const char* popup) {
  std::vector<MenuChild> children;
  for (std::span<const Command> table : CommandTables())
    for (const Command& command : table)
      if (command.menu.menu == menu && SameKey(command.menu.popup, popup) &&
          (!command.present || command.present()))
        children.push_back({command.menu.order, command.menu.flags, &command, nullptr});
  for (const MenuPopup& sub : MenuPopups())
    if (sub.menu == menu && SameKey(sub.parent, popup))
      children.push_back({sub.order, sub.flags, nullptr, &sub});
  std::stable_sort(children.begin(), children.end(),
                   [](const MenuChild& a, const MenuChild& b) { return a.order < b.order; });
  return children;
}

// fixedText wins over textKey; with a key shown in the menu the caption gains a tab and the
// shortcut, as in "Find\tCtrl+F".
std::wstring CommandCaption(const Command& command) {
  std::wstring text = command.fixedText ? win::Widen(command.fixedText)
                                        : win::Widen(texts::kMainWindow.Text(command.textKey));
  if (command.key.key && command.key.shownInMenu) text += L"\t" + ShortcutText(command.key);
  return text;
}

void AddSeparator(HMENU menu) {
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_FTYPE;
  info.fType = MFT_SEPARATOR;
  ::InsertMenuItemW(menu, ::GetMenuItemCount(menu), TRUE, &info);
}

// Submenus nest as deep as the popup table says, never deeper than this.
constexpr int kMaxMenuDepth = 4;

// A submenu's textKey is also the popup key its own children name, so captions double as keys. At
// kMaxMenuDepth a submenu is still inserted but left empty.
void Fill(HMENU menu, MenuId id, const char* popup, int depth) {
  for (const MenuChild& child : ChildrenOf(id, popup)) {
    if (child.flags & kSeparatorBefore) AddSeparator(menu);
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING | MIIM_DATA;
    std::wstring caption;
    if (child.command) {
      caption = CommandCaption(*child.command);
      info.wID = child.command->id;
      info.fType = (child.flags & kRadio) ? MFT_RADIOCHECK : 0;
      // Commands are found again by their ID; submenus by their row.
      info.dwItemData = 0;
    } else {
      caption = win::Widen(texts::kMainWindow.Text(child.popup->textKey));
      // Relabel reads this pointer back to find the submenu's caption; command entries keep 0 and
      // are found by wID instead.
      info.dwItemData = reinterpret_cast<ULONG_PTR>(child.popup);
      HMENU sub = ::CreatePopupMenu();
      if (depth < kMaxMenuDepth) Fill(sub, id, child.popup->textKey, depth + 1);
      info.fMask |= MIIM_SUBMENU;
      info.hSubMenu = sub;
    }
    info.dwTypeData = caption.data();
    ::InsertMenuItemW(menu, ::GetMenuItemCount(menu), TRUE, &info);
    // FALSE makes the item argument a command ID rather than a position.
    if (child.command && (child.flags & kDefaultEntry))
      ::SetMenuDefaultItem(menu, child.command->id, FALSE);
    if (child.flags & kSeparatorAfter) AddSeparator(menu);
  }
}

// Walks the entries by position and rewrites only their text, so IDs, checks and enabled states
// stay; submenus are relabelled before their own caption.
void Relabel(HMENU menu, int depth) {
  const int count = ::GetMenuItemCount(menu);
  for (int k = 0; k < count; ++k) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_DATA | MIIM_SUBMENU | MIIM_FTYPE | MIIM_ID;
    if (!::GetMenuItemInfoW(menu, k, TRUE, &info) || (info.fType & MFT_SEPARATOR)) continue;
    std::wstring caption;
    if (info.hSubMenu) {
      if (depth < kMaxMenuDepth) Relabel(info.hSubMenu, depth + 1);
      const auto* popup = reinterpret_cast<const MenuPopup*>(info.dwItemData);
      if (!popup) continue;  // a submenu someone else added keeps its caption
      caption = win::Widen(texts::kMainWindow.Text(popup->textKey));
    } else if (const Command* command = CommandRow(info.wID)) {
      caption = CommandCaption(*command);
    } else {
      continue;
    }
    MENUITEMINFOW text{};
    text.cbSize = sizeof text;
    text.fMask = MIIM_STRING;
    text.dwTypeData = caption.data();
    ::SetMenuItemInfoW(menu, k, TRUE, &text);
  }
}

}  // namespace

// The table order decides which row CommandRow returns for a repeated ID and how ties in menu and
// bar order fall.
std::vector<std::span<const Command>> CommandTables() {
  return {SettingCommands(), ViewCommands(), ExportCommands(), ToolCommands(), ActionCommands()};
}

// A linear search; the first row with the ID wins, and an unknown ID gives nullptr.
const Command* CommandRow(unsigned id) {
  for (std::span<const Command> table : CommandTables())
    for (const Command& command : table)
      if (command.id == id) return &command;
  return nullptr;
}

// Modifiers are always written in the order Ctrl, Shift, Alt. {0, VK_F3} gives "F3"; any other key
// is shown as the character of its virtual-key code, so {FALT, 'T'} gives "Alt+T".
std::wstring ShortcutText(const KeyBinding& key) {
  if (!key.key) return {};
  std::wstring text;
  if (key.modifiers & FCONTROL) text += L"Ctrl+";
  if (key.modifiers & FSHIFT) text += L"Shift+";
  if (key.modifiers & FALT) text += L"Alt+";
  if (key.key >= VK_F1 && key.key <= VK_F24)
    text += L"F" + std::to_wstring(key.key - VK_F1 + 1);
  else
    text += static_cast<wchar_t>(key.key);
  return text;
}

// Only the main menu is a menu bar; every other MenuId is built as a popup for context or
// drop-down use.
HMENU BuildMenu(MenuId menu) {
  HMENU built = menu == MenuId::Main ? ::CreateMenu() : ::CreatePopupMenu();
  Fill(built, menu, nullptr, 0);
  return built;
}

void ApplyMenuTexts(HMENU menu) { Relabel(menu, 0); }

// Every row with a key becomes an entry, including rows with no menu entry or button, such as the
// Ctrl+F and F3 rows.
HACCEL BuildAccelerators() {
  std::vector<ACCEL> keys;
  for (std::span<const Command> table : CommandTables())
    for (const Command& command : table)
      if (command.key.key)
        keys.push_back({static_cast<BYTE>(FVIRTKEY | command.key.modifiers), command.key.key,
                        static_cast<WORD>(command.id)});
  return ::CreateAcceleratorTableW(keys.data(), static_cast<int>(keys.size()));
}

// stable_sort keeps table order for buttons with equal order.
std::vector<const Command*> BarCommands(BarId bar) {
  std::vector<const Command*> buttons;
  for (std::span<const Command> table : CommandTables())
    for (const Command& command : table)
      if (command.button.bar == bar) buttons.push_back(&command);
  std::stable_sort(buttons.begin(), buttons.end(), [](const Command* a, const Command* b) {
    return a->button.order < b->button.order;
  });
  return buttons;
}

}  // namespace quilbo
