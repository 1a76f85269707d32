/*
 * Builds the main menu bar, the tree and window list context menus and the main accelerator table
 * from flat MenuRow tables. Each table lists rows in display order with a nesting level, so a
 * popup row is followed by its deeper rows; BuildLevel turns that into nested Win32 menus and
 * stores each item's row index as its item data. After a language switch, Relabel walks a built
 * menu, finds each item's row through that index and sets its caption again, leaving checks and
 * enabled states as they are. Shortcut strings in rows only appear in captions; the keys
 * themselves come from CreateMainAccelerators.
 */
#include "app/main_menu.h"

#include <string>
#include <vector>

#include "app/main_window_ids.h"
#include "portable/texts/texts.h"
#include "win/unicode.h"

namespace quilbo {

namespace {

using namespace ids;

// Entries whose commands arrive with later work are disabled here, and enabled
// when they work (their row loses kDisabled).
constexpr unsigned kLater = kDisabled;

// Row order matters: a popup row owns every following row of a deeper level up to the next row of
// its own level or shallower. A row's id is the command its entry sends, and its index becomes the
// item data.
constexpr MenuRow kRows[] = {
    {0, "Datei1", 0, kPopup, nullptr, nullptr},
    {1, "Sprache1", 0, kPopup, nullptr, nullptr},
    {2, "Deutsch1", Deutsch1, kRadio | kChecked, nullptr, nullptr},
    {2, "English1", English1, kRadio, nullptr, nullptr},
    {1, "EinstellungenSpeichern1", 0, kPopup, nullptr, nullptr},
    {2, "aus2", aus2, kRadio | kChecked | kLater, nullptr, nullptr},
    {2, "IniFileSameDir", IniFileSameDir, kRadio | kLater, nullptr, nullptr},
    {2, "MnuIniFileAppData", MnuIniFileAppData, kRadio | kLater, nullptr, nullptr},
    {1, nullptr, 0, kSeparator, nullptr, nullptr},
    {1, "Beenden1", Beenden1, kNone, nullptr, nullptr},

    {0, "Suchen1", 0, kPopup, nullptr, nullptr},
    {1, "Listedurchsuchen1", Listedurchsuchen1, kDisabled, nullptr, nullptr},
    {1, "Fenstersuchen1", Fenstersuchen1, kDisabled, nullptr, nullptr},

    {0, "Anzeigen1", 0, kPopup, nullptr, nullptr},
    {1, "Fenster1", Fenster1, kNone, "F4", nullptr},
    {1, "FensterControls1", FensterControls1, kNone, "F6", nullptr},
    {1, "mnuProcesses", mnuProcesses, kLater, "F7", nullptr},
    {1, "mnuDrivers", mnuDrivers, kLater, "F8", nullptr},
    {1, "mnuServices", mnuServices, kLater, "F9", nullptr},
    // Only where a notification area exists, and never enabled: there is no
    // list of tray icons.
    {1, "TrayIcons1", TrayIcons1, kDisabled, nullptr, nullptr},

    {0, "ools1", 0, kPopup, nullptr, nullptr},
    {1, "tlbGenCode", tlbGenCode, kDisabled, "Ctrl+G", nullptr},
    {1, "ColorPicker1", ColorPicker1, kLater, nullptr, nullptr},
    {1, "SystemInformationSpy1", SystemInformationSpy1, 0, nullptr, nullptr},

    {0, "Aktionen1", 0, kPopup, nullptr, nullptr},
    {1, "MenFensterSchliessen", MenFensterSchliessen, kDisabled, nullptr, nullptr},
    {1, "MenProzessbeenden", MenProzessbeenden, kDisabled, nullptr, nullptr},

    {0, "Ansicht1", 0, kPopup, nullptr, nullptr},
    {1, "ObjektInfos1", ObjektInfos1, kNone, "F11", nullptr},
    {1, "SkinItem1", 0, kPopup, nullptr, nullptr},
    {2, "keinSkin1", keinSkin1, kRadio | kChecked | kLater, nullptr, nullptr},
    {2, nullptr, 0, kSeparator, nullptr, nullptr},
    {1, "ranspparenz1", 0, kPopup, nullptr, nullptr},
    {2, "aus1", aus1, kRadio | kChecked, nullptr, nullptr},
    {2, "N901", N901, kRadio, nullptr, "90%"},
    {2, "N801", N801, kRadio, nullptr, "80%"},
    {2, "N501", N501, kRadio, nullptr, "50%"},
    {2, "N401", N401, kRadio, nullptr, "40%"},
    {1, "Symbolleisten1", 0, kPopup, nullptr, nullptr},
    {2, "mnuToolbarStandard", mnuToolbarStandard, kCheck | kChecked, nullptr, nullptr},
    {2, "ListenToolbar1", ListenToolbar1, kCheck, nullptr, nullptr},
    {1, "mnuWinIconsBar", mnuWinIconsBar, kCheck | kLater, "Alt+I", nullptr},
    {1, "mnuTreeInColumns", mnuTreeInColumns, kCheck, "Alt+C", nullptr},
    {1, "Statusbar1", Statusbar1, kCheck | kChecked, "Alt+S", nullptr},
    {1, "Mauspostionanzeigen1", Mauspostionanzeigen1, kCheck | kChecked, nullptr, nullptr},
    {1, "mnuSmallToolbarIcons", mnuSmallToolbarIcons, kCheck, nullptr, nullptr},
    {1, "mnuMiniInfo", mnuMiniInfo, kCheck, nullptr, nullptr},

    {0, "N4", 0, kPopup, nullptr, nullptr},
    {1, "ber1", ber1, kLater, nullptr, nullptr},
};

// The tree's context menu; its actions arrive with the window actions and the
// control readers, the copy commands work now.
constexpr MenuRow kTreeRows[] = {
    {0, "Kopieren1", 0, kPopup, nullptr, nullptr},
    {1, "itleCaption1", itleCaption1, kNone, nullptr, nullptr},
    {1, "Klassenname1", Klassenname1, kNone, nullptr, nullptr},
    {1, "Handle1", Handle1, kNone, nullptr, nullptr},
    {0, "selektieren1", selektieren1, kNone, nullptr, nullptr},
    {0, "ControlEnabled1", ControlEnabled1, kNone, nullptr, nullptr},
    {0, "Controlversteckenanzeigen1", Controlversteckenanzeigen1, kNone, nullptr, nullptr},
    {0, "Controlschliessen1", Controlschliessen1, kNone, nullptr, nullptr},
    {0, nullptr, 0, kSeparator, nullptr, nullptr},
    {0, "ControlText1", 0, kPopup, nullptr, nullptr},
    {1, "automatisch1", automatisch1, kNone, nullptr, nullptr},
    {1, "MemoClass1", MemoClass1, kNone, nullptr, nullptr},
    {1, "ListboxClass1", ListboxClass1, kNone, nullptr, nullptr},
    {1, "ListViewClass1", ListViewClass1, kNone, nullptr, nullptr},
    {1, "reeViewClass1", reeViewClass1, kNone, nullptr, nullptr},
};

// The window list's context menu.
constexpr MenuRow kWindowListRows[] = {
    {0, "Kopieren1", 0, kPopup, nullptr, nullptr},
    {1, "itleCaption1", itleCaption2, kNone, nullptr, nullptr},
    {1, "Klassenname1", Klassenname2, kNone, nullptr, nullptr},
    {1, "Handle1", Handle2, kNone, nullptr, nullptr},
    {0, "Fensteranzeigen1", Fensteranzeigen1, kNone, nullptr, nullptr},
    {0, "MenFensterSchliessen", Fensterschliessen1, kNone, nullptr, nullptr},
    {0, nullptr, 0, kSeparator, nullptr, nullptr},
    {0, "ChildFensteranzeigen1", ChildFensteranzeigen1, kNone, nullptr, nullptr},
};

// fixedText wins over the translated name, for either menu kind, from the main window's texts; a
// shortcut follows a tab, which menus show right-aligned, so a row with shortcut "F4" becomes its
// text, a tab and "F4".
std::wstring Caption(const MenuRow& row) {
  std::wstring text = row.fixedText ? win::Widen(row.fixedText)
                                    : win::Widen(texts::kMainWindow.Text(row.name));
  if (row.shortcut) text += L"\t" + win::Widen(row.shortcut);
  return text;
}

// Builds the rows from `begin` on of one level into `menu`; returns the first row not used.
size_t BuildLevel(std::span<const MenuRow> rows, HMENU menu, size_t begin, int level) {
  // Trace for kRows from row 0: row 0 is a level-0 popup, so a level-1 call starts at row 1; its
  // popup at row 1 recurses at level 2 for rows 2 and 3 and gets back 4; the level-1 call goes on
  // to row 9 and returns 10, the next level-0 row, where this loop continues.
  size_t i = begin;
  // The loop ends at the first row shallower than level, which belongs to an enclosing menu.
  while (i < rows.size() && rows[i].level >= level) {
    const MenuRow& row = rows[i];
    if (row.level > level) {  // malformed table: skip deeper rows without a parent
      ++i;
      continue;
    }
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    // Separators get an ID and item data too, so Relabel can read them and skip them.
    info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_DATA;
    // The row's index lets a re-label find the row from the entry.
    info.dwItemData = i;
    info.wID = row.id;
    if (row.flags & kSeparator) {
      info.fType = MFT_SEPARATOR;
      ::InsertMenuItemW(menu, ::GetMenuItemCount(menu), TRUE, &info);
      ++i;
      continue;
    }
    // The caption lives until the insert below, which copies the text into the menu.
    std::wstring caption = Caption(row);
    info.fMask |= MIIM_STRING;
    info.dwTypeData = caption.data();
    // kRadio shows a bullet instead of a tick when the entry is checked.
    info.fType = (row.flags & kRadio) ? MFT_RADIOCHECK : 0;
    info.fState = ((row.flags & kChecked) ? MFS_CHECKED : 0) | ((row.flags & kDisabled) ? MFS_DISABLED : 0);
    if (row.flags & kPopup) {
      // The submenu is filled before its parent entry is inserted; the recursion already returns
      // the first row after the children, so no ++i follows.
      HMENU sub = ::CreatePopupMenu();
      i = BuildLevel(rows, sub, i + 1, level + 1);
      info.fMask |= MIIM_SUBMENU;
      info.hSubMenu = sub;
      ::InsertMenuItemW(menu, ::GetMenuItemCount(menu), TRUE, &info);
      continue;
    }
    ::InsertMenuItemW(menu, ::GetMenuItemCount(menu), TRUE, &info);
    ++i;
  }
  return i;
}

void Relabel(std::span<const MenuRow> rows, HMENU menu) {
  int count = ::GetMenuItemCount(menu);
  for (int k = 0; k < count; ++k) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_DATA | MIIM_SUBMENU | MIIM_FTYPE;
    // Entries that cannot be read are skipped.
    if (!::GetMenuItemInfoW(menu, k, TRUE, &info)) continue;
    // A popup's submenu is relabelled first, then the popup's own caption below.
    if (info.hSubMenu) Relabel(rows, info.hSubMenu);
    // Separators and entries whose data lies past the end of rows keep their text.
    if ((info.fType & MFT_SEPARATOR) || info.dwItemData >= rows.size()) continue;
    std::wstring caption = Caption(rows[info.dwItemData]);
    MENUITEMINFOW text{};
    text.cbSize = sizeof text;
    // Only the string is set, so check and disabled states stay as they are.
    text.fMask = MIIM_STRING;
    text.dwTypeData = caption.data();
    ::SetMenuItemInfoW(menu, k, TRUE, &text);
  }
}

}  // namespace

// The tables go out as spans, so callers can pass them to BuildPopupMenu and ApplyMenuTexts.
std::span<const MenuRow> MainMenuRows() { return kRows; }

std::span<const MenuRow> TreeMenuRows() { return kTreeRows; }
std::span<const MenuRow> WindowListMenuRows() { return kWindowListRows; }

win::UniqueMenu BuildMainMenu() {
  // CreateMenu makes a menu bar; every level below it is a popup made in BuildLevel.
  win::UniqueMenu bar(::CreateMenu());
  BuildLevel(kRows, bar.get(), 0, 0);
  return bar;
}

// Must be given the menu built by BuildMainMenu, since item data indexes kRows.
void ApplyMainMenuTexts(HMENU menu) { Relabel(kRows, menu); }

win::UniqueMenu BuildPopupMenu(std::span<const MenuRow> rows) {
  win::UniqueMenu popup(::CreatePopupMenu());
  BuildLevel(rows, popup.get(), 0, 0);
  return popup;
}

// rows must be the same table the popup was built from, or captions land on the wrong entries.
void ApplyMenuTexts(std::span<const MenuRow> rows, HMENU menu) { Relabel(rows, menu); }

HACCEL CreateMainAccelerators() {
  // An entry whose row shows a key sends that row's ID; Ctrl+F, F3, F5, Ctrl+S, Alt+T and Shift+F9
  // send IDs that no row here carries.
  const ACCEL keys[] = {
      {FVIRTKEY, VK_F4, Fenster1},
      {FVIRTKEY, VK_F6, FensterControls1},
      {FVIRTKEY, VK_F7, mnuProcesses},
      {FVIRTKEY, VK_F8, mnuDrivers},
      {FVIRTKEY, VK_F9, mnuServices},
      {FVIRTKEY, VK_F11, ObjektInfos1},
      {FVIRTKEY | FCONTROL, 'G', tlbGenCode},
      {FVIRTKEY | FALT, 'I', mnuWinIconsBar},
      {FVIRTKEY | FALT, 'C', mnuTreeInColumns},
      {FVIRTKEY | FALT, 'S', Statusbar1},
      {FVIRTKEY | FCONTROL, 'F', Action1},
      {FVIRTKEY, VK_F3, Action2},
      {FVIRTKEY, VK_F5, acRefresh},
      {FVIRTKEY | FCONTROL, 'S', acSave},
      {FVIRTKEY | FALT, 'T', acTopMost},
      // F9 itself lists the services; the next pick mode is one Shift away.
      {FVIRTKEY | FSHIFT, VK_F9, NextPickMode},
  };
  // The API takes a non-const pointer, hence the const_cast; the caller owns the returned table,
  // which Win32 frees with DestroyAcceleratorTable, and gets null on failure.
  return ::CreateAcceleratorTableW(const_cast<ACCEL*>(keys), static_cast<int>(std::size(keys)));
}

}  // namespace quilbo
