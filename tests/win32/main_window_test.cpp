// The main window built in this process, so its menus can be read (Wine does
// not let another process read them), checked against the program's design.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <cwctype>
#include <set>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/commands.h"
#include "app/find_dialog.h"
#include "app/main_window_ids.h"
#include "app/window_views.h"
#include "core/system_facts.h"
#include "core/window_system.h"
#include "inspector/object_inspector.h"
#include "portable/texts/texts.h"
#include "win/dpi.h"
#include "support/fixture_process.h"
#include "support/input.h"
#include "win/language_switch.h"
#include "win/skin_switch.h"
#include "win/unicode.h"

namespace quilbo {
namespace {

// One expected menu entry, in the order Walk reads them: its depth (0 for the menu bar), its
// German and English captions in UTF-8, the shortcut text shown after a tab, and its check and
// radio marks at start.
struct Expected {
  int level;
  const char* german;  // nullptr: separator
  const char* english;
  const char* shortcut;
  bool checked;
  bool radio;
};

// German and English captions, nesting, shortcuts and check marks at start.
const Expected kMenu[] = {
    {0, "&Datei", "&File", nullptr, false, false},
    {1, "Sprache", "Language", nullptr, false, false},
    {2, "Deutsch", "German", nullptr, true, true},
    {2, "Englisch (not yet finished)", "English (not yet finished)", nullptr, false, true},
    {1, "Einstellungen Speichern", "Save Settings", nullptr, false, false},
    {2, "Einstellungen nicht speichern / entfernen", "Don't save Settings / Remove Settings", nullptr, true, true},
    {2, "INI-Datei (Im Quilbo Verzeichnis)", "INI-File (Quilbo Directory)", nullptr, false, true},
    {2, "INI-Datei (Anwendungsdaten Verzeichnis)", "INI-File (Application Data Directory)", nullptr, false, true},
    {1, nullptr, nullptr, nullptr, false, false},
    {1, "&Beenden", "&Quit", nullptr, false, false},
    {0, "&Bearbeiten", "&Edit", nullptr, false, false},
    {1, "&Suchen...", "&Search...", nullptr, false, false},
    {1, "Fenster suchen...", "Find Window...", "Ctrl+F3", false, false},
    {0, "&Anzeigen", "&Show", nullptr, false, false},
    {1, "Fenster", "Windows", "F4", false, false},
    {1, "Fenster && &Controls", "Windows && &Controls", "F6", false, false},
    {1, "Nach Prozessen", "By Process", "Shift+F6", false, false},
    {1, "&Prozesse", "&Processes", "F7", false, false},
    {1, "&Treiber", "&Drivers", "F8", false, false},
    {1, "&Dienste", "&Services", "F9", false, false},
    {0, "&Tools", "&Tools", nullptr, false, false},
    {1, "Code Generator...", "Code Generator...", "Ctrl+G", false, false},
    {1, "Color Picker...", "Color Picker...", nullptr, false, false},
    {1, "System Informationen...", "System Information...", nullptr, false, false},
    {1, nullptr, nullptr, nullptr, false, false},
    {1, "Nachrichten protokollieren", "Log Messages", "Ctrl+M", false, false},
    {1, "Nachricht senden...", "Send Message...", nullptr, false, false},
    {0, "&Aktionen", "&Actions", nullptr, false, false},
    {1, "Fenster schlie\xC3\x9F" "en", "Close Window", nullptr, false, false},
    {1, "Prozess beenden", "Terminate Process", nullptr, false, false},
    {0, "Ansicht", "&View", nullptr, false, false},
    {1, "Objekt Inspector", "Object Inspector", "F11", false, false},
    {1, "Skin", "Skin", nullptr, false, false},
    {2, "Standard", "Standard", nullptr, true, true},
    {2, nullptr, nullptr, nullptr, false, false},
    {2, "Ocean", "Ocean", nullptr, false, true},
    {2, "Sand", "Sand", nullptr, false, true},
    {2, "Forest", "Forest", nullptr, false, true},
    {2, "Graphite", "Graphite", nullptr, false, true},
    {2, "Midnight", "Midnight", nullptr, false, true},
    {2, "Ember", "Ember", nullptr, false, true},
    {1, "Transparenz", "Transparency", nullptr, false, false},
    {2, "Aus", "Off", nullptr, true, true},
    {2, "90%", "90%", nullptr, false, true},
    {2, "80%", "80%", nullptr, false, true},
    {2, "50%", "50%", nullptr, false, true},
    {2, "40%", "40%", nullptr, false, true},
    {1, "Symbolleisten", "Toolbars", nullptr, false, false},
    {2, "Standardschaltfl\xC3\xA4" "chen", "Standard Toolbar", nullptr, true, false},
    {2, "Toolbar \"Anzeigen\"", "Toolbar \"Show\"", nullptr, false, false},
    {1, "Fenster Icons Bar", "Window Icon Bar", "Alt+I", false, false},
    {1, "Live", "Live", nullptr, false, false},
    {1, "Baumstruktur in Spalten", "Treestructure in Columns", "Alt+C", false, false},
    {1, "Statusbar", "Statusbar", "Alt+S", true, false},
    {1, "Maus Koordination", "Mouse Coordinates", nullptr, true, false},
    {1, "Kleine Toolbar-Icons", "Small Tooblar-Icons", nullptr, false, false},
    {1, "Info in Titelleiste beim Fenster ausw\xC3\xA4hlen", "Infos in Titlebar while picking a Window", nullptr, false, false},
    {0, "?", "?", nullptr, false, false},
    {1, "Info", "Information...", nullptr, false, false},
};

// What Walk reads from one menu item: the caption narrowed to a std::string so it compares with
// Expected's captions, the type and state flags, and the command id. Enabled means MFS_DISABLED is
// not set.
struct Entry {
  int level;
  std::string caption;
  bool separator, checked, radio, enabled;
  unsigned id;
};

// Reads a menu depth first: each item is appended before the items of its submenu at level + 1, so
// the list follows kMenu's order, where each entry is followed by its children.
void Walk(HMENU menu, int level, std::vector<Entry>& out) {
  // The count is read again on every pass; the menu does not change while it is walked.
  for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
    wchar_t text[256] = {};
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_STRING | MIIM_SUBMENU | MIIM_ID;
    info.dwTypeData = text;
    // cch counts characters, not bytes; the buffer holds 255 of them plus the terminator.
    info.cch = 256;
    // TRUE asks for the item by position. A failing ASSERT returns from Walk only, leaving the
    // list short, so the caller's size check fails too.
    ASSERT_TRUE(::GetMenuItemInfoW(menu, i, TRUE, &info));
    out.push_back({level, win::Narrow(text), (info.fType & MFT_SEPARATOR) != 0,
                   (info.fState & MFS_CHECKED) != 0, (info.fType & MFT_RADIOCHECK) != 0,
                   (info.fState & MFS_DISABLED) == 0, info.wID});
    // Items without a submenu end the descent here.
    if (info.hSubMenu) Walk(info.hSubMenu, level + 1, out);
  }
}

// Each test gets a new German main window. TearDown restores German and the standard skin because
// tests switch both.
class MainWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    win::SwitchLanguage(Language::German);
    TfrmQuilbo::RegisterClass();
    ASSERT_TRUE(window_.Create());
  }
  void TearDown() override {
    win::SwitchLanguage(Language::German);
    win::SwitchSkin(kStandardSkin);
  }

  // Walks the whole menu bar and compares every entry with kMenu by index: depth, separator type,
  // caption with any shortcut appended after a tab, radio style and check mark.
  void CheckMenu(bool german) {
    std::vector<Entry> entries;
    Walk(::GetMenu(window_.hwnd()), 0, entries);
    // Sizes are compared first, as one missing or extra entry would shift every index after it.
    ASSERT_EQ(entries.size(), std::size(kMenu));
    for (size_t i = 0; i < entries.size(); ++i) {
      const Expected& want = kMenu[i];
      const Entry& got = entries[i];
      // Failures name the kMenu index.
      SCOPED_TRACE(i);
      EXPECT_EQ(got.level, want.level);
      // Separators carry no caption, so only their type is checked.
      if (!want.german) {
        EXPECT_TRUE(got.separator);
        continue;
      }
      std::string caption = german ? want.german : want.english;
      // The shortcut follows a tab inside the caption, as in "Fenster suchen...\tCtrl+F3".
      if (want.shortcut) caption += std::string("\t") + want.shortcut;
      EXPECT_EQ(got.caption, caption);
      EXPECT_EQ(got.radio, want.radio) << caption;
      // The language entries' marks follow the language; the rest keep their start state.
      bool checked = want.checked;
      // Entries 2 and 3 are "Deutsch" and "Englisch", whose check marks follow the active language
      // rather than the start state.
      if (i == 2) checked = german;
      if (i == 3) checked = !german;
      EXPECT_EQ(got.checked, checked) << caption;
    }
  }

  TfrmQuilbo window_;
};

// Switches languages through WM_COMMAND, as a menu click does, and back again, checking the whole
// menu each time.
TEST_F(MainWindow, MenuInBothLanguages) {
  CheckMenu(true);
  ::SendMessageW(window_.hwnd(), WM_COMMAND, ids::EnglishCommand, 0);
  EXPECT_EQ(CurrentLanguage(), Language::English);
  CheckMenu(false);
  ::SendMessageW(window_.hwnd(), WM_COMMAND, ids::GermanCommand, 0);
  CheckMenu(true);
}

// Checks by command id which entries are enabled at start, against the menu as Walk reads it.
TEST_F(MainWindow, EntriesWithoutTheirWorkYetAreDisabled) {
  std::vector<Entry> entries;
  Walk(::GetMenu(window_.hwnd()), 0, entries);
  // Returns the state of the first non-separator entry with that id, so a separator never answers
  // for a command.
  auto enabled = [&](unsigned id) {
    for (const auto& e : entries)
      if (e.id == id && !e.separator) return e.enabled;
    // An id not found adds a failure and returns false, so an EXPECT_TRUE on it fails as well.
    ADD_FAILURE() << "no entry " << id;
    return false;
  };
  // Disabled at start by design.
  for (unsigned id : {ids::FindCommand, ids::CloseWindowCommand,
                      ids::TerminateProcessCommand})
    EXPECT_FALSE(enabled(id)) << id;
  // What works already.
  for (unsigned id : {ids::GermanCommand, ids::EnglishCommand, ids::QuitCommand, ids::ObjectInspectorCommand,
                      ids::StandardToolbarCommand, ids::ListToolbarCommand, ids::StatusBarCommand, ids::OpaqueCommand,
                      ids::FindWindowCommand, ids::NoSkinCommand, ids::LastSkinCommand, ids::AboutCommand})
    EXPECT_TRUE(enabled(id)) << id;
}

// Checks the window class, caption and topmost style, the toolbars and their buttons, the status
// bar's check boxes and the initial state. It does so first in German, then after a switch to
// English.
TEST_F(MainWindow, WindowToolbarsAndStatusBarAtStart) {
  HWND h = window_.hwnd();
  wchar_t cls[32] = {};
  ::GetClassNameW(h, cls, 32);
  EXPECT_STREQ(cls, L"TfrmQuilbo");
  wchar_t caption[32] = {};
  ::GetWindowTextW(h, caption, 32);
  EXPECT_STREQ(caption, L" Quilbo 2008");
  EXPECT_TRUE(::GetWindowLongW(h, GWL_EXSTYLE) & WS_EX_TOPMOST);

  // Four pick-mode buttons with captions, one radio group.
  HWND pick = window_.PickToolbar();
  // The pick toolbar holds exactly four buttons.
  ASSERT_EQ(::SendMessageW(pick, TB_BUTTONCOUNT, 0, 0), 4);
  // The captions are compared with their padding spaces, which are part of the button texts.
  const wchar_t* pickCaptions[] = {L"Fenster ausw\u00e4hlen", L"Vordergrund Fenster",
                                   L"   Fokus folgen  ", L"Unter der Maus"};
  for (int i = 0; i < 4; ++i) {
    TBBUTTON b{};
    ::SendMessageW(pick, TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&b));
    // BTNS_CHECKGROUP makes the four buttons one group, in which checking one unchecks the others.
    EXPECT_TRUE(b.fsStyle & BTNS_CHECKGROUP);
    wchar_t text[64] = {};
    ::SendMessageW(pick, TB_GETBUTTONTEXTW, b.idCommand, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, pickCaptions[i]);
  }
  // TB_BUTTONCOUNT counts every button the bar holds, separators included.
  EXPECT_EQ(::SendMessageW(window_.StandardToolbar(), TB_BUTTONCOUNT, 0, 0), 9);
  EXPECT_EQ(::SendMessageW(window_.ListToolbar(), TB_BUTTONCOUNT, 0, 0), 5);
  // "Tray Icons" shows only with a notification area (the test desk has none) and is never enabled.
  EXPECT_FALSE(::SendMessageW(window_.ListToolbar(), TB_ISBUTTONENABLED, ids::TrayIconsCommand, 0));
  // The tray button is hidden exactly when no notification area is present.
  EXPECT_EQ(::SendMessageW(window_.ListToolbar(), TB_ISBUTTONHIDDEN, ids::TrayIconsCommand, 0) != 0,
            !IsTrayPresent());
  // GetMenuState returns 0xFFFFFFFF for a command not in the menu, so the menu entry exists
  // exactly when a tray does.
  EXPECT_EQ(::GetMenuState(::GetMenu(window_.hwnd()), ids::TrayIconsCommand, MF_BYCOMMAND) != 0xFFFFFFFF,
            IsTrayPresent());
  EXPECT_FALSE(::IsWindowVisible(window_.ListToolbar())) << "the list toolbar is hidden at start";
  EXPECT_FALSE(::SendMessageW(window_.StandardToolbar(), TB_ISBUTTONENABLED, ids::ScreenshotCommand, 0));
  for (unsigned id : {ids::PickWindowCommand, ids::ForegroundModeCommand, ids::FollowFocusCommand, ids::UnderMouseCommand})
    EXPECT_TRUE(::SendMessageW(pick, TB_ISBUTTONENABLED, id, 0)) << id;

  // The window list shows at start, and with it its invisible-windows check
  // box; "alles ausklappen" belongs to the tree and is hidden, but checked.
  HWND invisible = ::GetDlgItem(window_.StatusBar(), ids::InvisibleWindowsCheck);
  // Both check boxes are children of the status bar, found by control id.
  HWND expandAll = ::GetDlgItem(window_.StatusBar(), ids::ExpandAllCheck);
  // The style bit is read rather than IsWindowVisible, because the main window is not shown in
  // this test and IsWindowVisible would report every child as hidden.
  EXPECT_TRUE(::GetWindowLongW(invisible, GWL_STYLE) & WS_VISIBLE);
  EXPECT_FALSE(::GetWindowLongW(expandAll, GWL_STYLE) & WS_VISIBLE);
  EXPECT_EQ(::SendMessageW(expandAll, BM_GETCHECK, 0, 0), BST_CHECKED);
  wchar_t label[64] = {};
  ::GetWindowTextW(expandAll, label, 64);
  // The label is German at start although its box is hidden.
  EXPECT_STREQ(label, L"alles ausklappen");

  ::SendMessageW(h, WM_COMMAND, ids::EnglishCommand, 0);
  ::GetWindowTextW(expandAll, label, 64);
  // The switch relabels the hidden check box and the pick button at once; the English pick caption
  // keeps its leading space.
  EXPECT_STREQ(label, L"Expand All");
  wchar_t text[64] = {};
  ::SendMessageW(pick, TB_GETBUTTONTEXTW, ids::FollowFocusCommand, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, L" Follow Focus");

  // At start: the window list view, no current window, a last handle of 1, and this process's id
  // as the window's own.
  EXPECT_EQ(window_.State().ViewMode(), TViewMode::vmWindowList);
  EXPECT_EQ(window_.State().CurrentHandle(), nullptr);
  EXPECT_EQ(window_.State().LastHandle(), reinterpret_cast<HWND>(1));
  EXPECT_EQ(window_.State().OwnProcessId(), ::GetCurrentProcessId());
}

// Builds each context menu on its own, relabels it in German and then in English, and reads it
// back; separators read as "". The UTF-8 escapes are split from the following letters because a
// hex escape would otherwise absorb them.
TEST_F(MainWindow, ContextMenusInBothLanguages) {
  struct Case {
    MenuId menu;
    std::vector<std::string> german, english;
  };
  const Case cases[] = {
      {MenuId::Tree,
       {"&Kopieren", "Fenster Titel / Text", "Fenster Klasse", "Fenster Handle",
        "&Control Position anzeigen (Flash)", "&Control aktivieren / deaktivieren",
        "Control verstecken / anzeigen", "Control schlie\xC3\x9F" "en", "", "Control &Text auslesen",
        "Automatische Klassenerkennung", "Memo Klasse", "Listbox Klasse", "ListView Klasse", "TreeView Klasse",
        "", "Nachrichten protokollieren", "Nachricht senden..."},
       {"&Copy", "Window Title / Text", "Window Class", "Window Handle", "Show &Control Position (Flash)",
        "&Enable / Disable Control", "Hide / Show Control", "Close Control", "", "Get Control &Text...",
        "Automatic Class Recognition", "Memo Class", "Listbox Class", "ListView Class", "TreeView Class",
        "", "Log Messages", "Send Message..."}},
      {MenuId::WindowList,
       {"&Kopieren", "Fenster Titel / Text", "Fenster Klasse", "Fenster Handle", "&Fenster anzeigen",
        "Fenster schlie\xC3\x9F" "en", "", "Fenster Controls anzeigen", "", "Nachrichten protokollieren"},
       {"&Copy", "Window Title / Text", "Window Class", "Window Handle", "&Show Window", "Close Window", "",
        "Show Window Controls", "", "Log Messages"}},
      {MenuId::ProcessList, {"Prozess beenden", "Datei lokalisieren..."}, {"Terminate Process", "Localize File..."}},
      {MenuId::DriverList, {"Datei lokalisieren..."}, {"Localize File..."}},
      {MenuId::ServiceList, {"Stop Service", "Service starten"}, {"Stop Service", "Start Service"}},
  };
  for (const auto& c : cases) {
    // One menu per case, relabelled for both languages in turn.
    win::UniqueMenu menu(BuildMenu(c.menu));
    for (bool german : {true, false}) {
      win::SwitchLanguage(german ? Language::German : Language::English);
      // Applied after each switch, so the same menu must take the new texts over the old ones.
      ApplyMenuTexts(menu.get());
      std::vector<Entry> entries;
      Walk(menu.get(), 0, entries);
      std::vector<std::string> captions;
      for (const auto& e : entries) captions.push_back(e.caption);
      EXPECT_EQ(captions, german ? c.german : c.english);
    }
  }
}

// A list command switches to the process view and page 1. Filling the general list with rows given
// as c, a, b then shows them as a, b, c with both columns, in each of two rounds.
TEST_F(MainWindow, AListCommandFillsTheGeneralListSorted) {
  window_.StartListCommand(TViewMode::vmProcesses);
  EXPECT_EQ(window_.State().ViewMode(), TViewMode::vmProcesses);
  EXPECT_TRUE(::SendMessageW(window_.ListToolbar(), TB_ISBUTTONCHECKED, ids::ProcessListCommand, 0));
  ASSERT_NE(window_.Views(), nullptr);
  WindowViews& views = *window_.Views();
  EXPECT_EQ(views.ActivePage(), 1);

  const WindowViews::ListColumn columns[] = {{L"Pfad", 200}, {L"ID", 60}};
  // Rows given out of order, each with its id in the second cell.
  const WindowViews::ListRow rows[] = {{{L"c.exe", L"3"}}, {{L"a.exe", L"1"}}, {{L"b.exe", L"2"}}};
  for (int round = 0; round < 2; ++round) {  // a refill replaces, never appends
    views.FillGeneralList(columns, rows);
    HWND list = views.GeneralList();
    ASSERT_EQ(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 3);
    HWND header = reinterpret_cast<HWND>(::SendMessageW(list, LVM_GETHEADER, 0, 0));
    EXPECT_EQ(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 2);
    // Sorted by the first column, with each row's second cell carried along.
    const wchar_t* sorted[][2] = {{L"a.exe", L"1"}, {L"b.exe", L"2"}, {L"c.exe", L"3"}};
    for (int row = 0; row < 3; ++row)
      for (int column = 0; column < 2; ++column) {
        wchar_t text[32] = {};
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = text;
        item.cchTextMax = 32;
        ::SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
        EXPECT_STREQ(text, sorted[row][column]) << row << "," << column;
      }
  }
}

// The window list's copy commands put the current window's title, class and handle on the
// clipboard.
TEST_F(MainWindow, TheWindowListMenuCopiesTheCurrentWindowsFacts) {
  // A hidden popup is enough; the ä checks that the title reaches the clipboard as Unicode.
  HWND target = ::CreateWindowExW(0, L"STATIC", L"copy me \u00e4", WS_POPUP, 0, 0, 10, 10, nullptr,
                                  nullptr, ::GetModuleHandleW(nullptr), nullptr);
  window_.State().SetCurrentHandle(target);
  ::SendMessageW(window_.hwnd(), WM_COMMAND, ids::CopyTitleCommand, 0);
  EXPECT_EQ(test::ClipboardText(), L"copy me \u00e4");
  ::SendMessageW(window_.hwnd(), WM_COMMAND, ids::CopyClassCommand, 0);
  // The class is reported as the system spells it, "Static", not as given at creation.
  EXPECT_EQ(test::ClipboardText(), L"Static");
  ::SendMessageW(window_.hwnd(), WM_COMMAND, ids::CopyHandleCommand, 0);
  // The handle is copied as an unsigned 32-bit decimal: 0x000A0B2C is copied as "658220".
  EXPECT_EQ(test::ClipboardText(), std::to_wstring(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(target))));
  ::DestroyWindow(target);
}

// Each command acts on the window set as current: the enable toggle turns an enabled window off,
// the visibility toggle hides a shown one, and TopMost sets WS_EX_TOPMOST.
TEST_F(MainWindow, TreeMenuActionsWorkOnTheCurrentWindow) {
  HWND target = ::CreateWindowExW(0, L"STATIC", L"target", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10,
                                  nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  window_.State().SetCurrentHandle(target);
  ::SendMessageW(window_.hwnd(), WM_COMMAND, ids::ToggleEnabledCommand, 0);
  EXPECT_FALSE(::IsWindowEnabled(target));
  ::SendMessageW(window_.hwnd(), WM_COMMAND, ids::ToggleVisibleCommand, 0);
  EXPECT_FALSE(::IsWindowVisible(target));
  ::SendMessageW(window_.hwnd(), WM_COMMAND, ids::TopMostCommand, 0);
  EXPECT_TRUE(::GetWindowLongW(target, GWL_EXSTYLE) & WS_EX_TOPMOST);
  ::DestroyWindow(target);
}

// Closing a window from the window list removes its row at once and keeps the kept rows in step
// with the shown ones.
TEST_F(MainWindow, AWindowClosedFromTheListLeavesItAtOnce) {
  test::FixtureProcess fixture;
  const HWND target = fixture.Window("apostrophe");
  ::SendMessageW(window_.hwnd(), WM_COMMAND, ids::WindowListCommand, 0);
  window_.Views()->FinishWindowList();
  const HWND list = window_.Views()->WindowList();
  // The list's third column shows handles in decimal, so the row is found by that text.
  const std::wstring handle = std::to_wstring(HandleValue(target));
  // Scans every shown row's third cell for the handle; it reads the list view itself, not the kept
  // rows.
  auto listed = [&] {
    const int rows = static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < rows; ++row) {
      wchar_t text[32] = {};
      LVITEMW item{};
      item.iSubItem = 2;
      item.pszText = text;
      item.cchTextMax = 32;
      ::SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
      if (handle == text) return true;
    }
    return false;
  };
  // The window must be listed before the close, or its later absence would prove nothing.
  ASSERT_TRUE(listed());
  // Selects the target's row, as a user would, so the close command acts on it.
  window_.Views()->SelectRow(list, window_.Views()->WindowListRowOf(target));
  ::SendMessageW(window_.hwnd(), WM_COMMAND, ids::CloseListedWindowCommand, 0);
  EXPECT_FALSE(::IsWindow(target));
  EXPECT_FALSE(listed());
  // The kept rows and the list view's item count must agree after the row is removed.
  EXPECT_EQ(window_.Views()->WindowRows().rows.size(),
            static_cast<size_t>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)))
      << "the rows kept match the rows shown";
}

// A listed top-level window of this thread (WS_SYSMENU, no owner, visible).
HWND ListedWindow(const wchar_t* title) {
  return ::CreateWindowExW(WS_EX_NOACTIVATE, L"STATIC", title,
                           WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, 0, 120, 60, nullptr,
                           nullptr, ::GetModuleHandleW(nullptr), nullptr);
}

// The window list's own entries act on the row the user pointed at: a window
// chosen before (with the finder, say) is never closed or shown by them, and
// without a selected row (a right-click below the last row) they are grey.
TEST_F(MainWindow, TheWindowListsEntriesActOnlyOnTheSelectedRow) {
  // Two listed windows: the first becomes the chosen window, the second is the one a row will
  // point at.
  const HWND chosenBefore = ListedWindow(L"chosen before");
  const HWND pointedAt = ListedWindow(L"pointed at");
  window_.SelectWindow(chosenBefore);
  window_.RunCommand(ids::WindowListCommand);
  WindowViews& views = *window_.Views();
  views.FinishWindowList();
  // Set again after the list command, so a current window exists while no row is selected.
  window_.State().SetCurrentHandle(chosenBefore);
  // No selected row, as after a right-click below the last row.
  views.ClearSelection(views.WindowList());
  // Each entry is grey, and sending its command anyway must close or show nothing.
  for (unsigned id : {ids::CloseListedWindowCommand, ids::ShowWindowCommand}) {
    EXPECT_FALSE(window_.CommandEnabled(id)) << id;
    ::SendMessageW(window_.hwnd(), WM_COMMAND, id, 0);
  }
  EXPECT_TRUE(::IsWindow(chosenBefore)) << "closed without being pointed at";

  // The pointed-at window has its own row in the list.
  const int row = views.WindowListRowOf(pointedAt);
  ASSERT_GE(row, 0);
  views.SelectRow(views.WindowList(), row);
  EXPECT_TRUE(window_.CommandEnabled(ids::ShowWindowCommand));
  ASSERT_TRUE(window_.CommandEnabled(ids::CloseListedWindowCommand));
  ::SendMessageW(window_.hwnd(), WM_COMMAND, ids::CloseListedWindowCommand, 0);
  // Closing the selected row closes that row's window and leaves the chosen one.
  EXPECT_FALSE(::IsWindow(pointedAt)) << "the selected row's window closes";
  EXPECT_TRUE(::IsWindow(chosenBefore));
  ::DestroyWindow(chosenBefore);
}

// After "Fenster Controls anzeigen" the Actions menu's "Fenster schließen"
// closes the control chosen in the tree; a control ignoring WM_CLOSE would
// cost its whole program, so the user is asked first.
TEST_F(MainWindow, ClosingAControlFromTheActionsMenuAsksFirst) {
  // A top-level window with one child control.
  const HWND top = ListedWindow(L"with a control");
  const HWND control = ::CreateWindowExW(0, L"STATIC", L"control", WS_CHILD | WS_VISIBLE, 0, 0, 50,
                                         20, top, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  window_.RunCommand(ids::WindowListCommand);
  WindowViews& views = *window_.Views();
  // The top window's row is selected and the window made current before the child windows are
  // shown.
  views.SelectRow(views.WindowList(), views.WindowListRowOf(top));
  window_.State().SetCurrentHandle(top);
  ASSERT_TRUE(window_.RunCommand(ids::ShowChildWindowsCommand));
  window_.State().SetCurrentHandle(control);  // a click on the control's node
  std::vector<std::wstring> asked;
  bool answer = false;
  // Records each question and answers with the current value of answer, which is false at first.
  window_.SetQuestionSink([&](const std::wstring& question) {
    asked.push_back(question);
    return answer;
  });
  // The first close asks once, with the CloseControlQuestion text, and answered no it leaves the
  // control.
  ASSERT_TRUE(window_.RunCommand(ids::CloseWindowCommand));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(win::Narrow(asked[0]), texts::kMainWindow.Text("CloseControlQuestion"));
  EXPECT_TRUE(::IsWindow(control)) << "\"no\" leaves it alone";
  // Answered yes, the second close asks again and closes the control.
  answer = true;
  ASSERT_TRUE(window_.RunCommand(ids::CloseWindowCommand));
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_FALSE(::IsWindow(control));

  // A top-level window's row closes without a question.
  window_.State().SetCurrentHandle(top);
  // For a top-level window no question is added and the window closes.
  ASSERT_TRUE(window_.RunCommand(ids::CloseWindowCommand));
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_FALSE(::IsWindow(top));
}

// "Kleine Toolbar-Icons": the pick buttons lose their captions and narrow
// from at least 108 to 45 pixels (at 96 dpi), and the bar takes the lower height.
TEST_F(MainWindow, SmallToolbarIconsMakeTheModeButtonsNarrowWithoutCaptions) {
  ::ShowWindow(window_.hwnd(), SW_SHOWNA);
  const HWND pick = window_.PickToolbar();
  const int dpi = static_cast<int>(win::WindowDpi(window_.hwnd()));
  // Width of the first pick button.
  auto buttonWidth = [&] {
    RECT r{};
    ::SendMessageW(pick, TB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
    return r.right - r.left;
  };
  auto screenRect = [](HWND window) {
    RECT r{};
    ::GetWindowRect(window, &r);
    return r;
  };
  // The pick toolbar's height on screen.
  auto barHeight = [&] { return screenRect(pick).bottom - screenRect(pick).top; };
  // At 120 dpi the large button must be at least MulDiv(108, 120, 96) = 135 pixels wide, the small
  // one MulDiv(45, 120, 96) = 56, and the small bar MulDiv(23, 120, 96) = 29 high.
  EXPECT_GE(buttonWidth(), ::MulDiv(108, dpi, 96));
  const int largeWidth = buttonWidth();
  EXPECT_EQ(::SendMessageW(pick, TB_GETTEXTROWS, 0, 0), 1);
  const int largeHeight = barHeight();
  // Top of page 2 on screen before the switch, so the page's move up can be seen.
  const int largeTop = screenRect(window_.Page(2)).top;

  ASSERT_TRUE(window_.RunCommand(ids::SmallToolbarIconsCommand));
  EXPECT_EQ(buttonWidth(), ::MulDiv(45, dpi, 96));
  EXPECT_EQ(::SendMessageW(pick, TB_GETTEXTROWS, 0, 0), 0) << "no captions";
  EXPECT_EQ(barHeight(), ::MulDiv(23, dpi, 96));
  EXPECT_LT(screenRect(window_.Page(2)).top, largeTop) << "the page takes the room";

  // The second run turns the option off and must restore the measured width and height exactly.
  ASSERT_TRUE(window_.RunCommand(ids::SmallToolbarIconsCommand));
  EXPECT_EQ(buttonWidth(), largeWidth);
  EXPECT_EQ(::SendMessageW(pick, TB_GETTEXTROWS, 0, 0), 1);
  EXPECT_EQ(barHeight(), largeHeight);
}

// The Tools menu's Code Generator entry is grey exactly when the toolbar button is disabled, as
// read when the menu opens.
TEST_F(MainWindow, TheToolsMenuFollowsTheCodeGeneratorButton) {
  HMENU bar = ::GetMenu(window_.hwnd());
  // The fourth top-level entry, "&Tools" in kMenu.
  HMENU tools = ::GetSubMenu(bar, 3);
  HWND target = ::CreateWindowExW(0, L"STATIC", L"chosen", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr);
  // First with a chosen window, then after ResetViewState.
  for (bool enabled : {true, false}) {
    // A chosen window enables the button; a new view forgets it.
    if (enabled) window_.SelectWindow(target);
    else window_.ResetViewState();
    EXPECT_EQ(::SendMessageW(window_.StandardToolbar(), TB_ISBUTTONENABLED, ids::CodeGeneratorCommand, 0) != 0,
              enabled);
    ::SendMessageW(window_.hwnd(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(tools), 3);
    // After WM_INITMENUPOPUP for that menu and position, the entry's grey state must match the
    // button's enabled state.
    EXPECT_EQ((::GetMenuState(tools, ids::CodeGeneratorCommand, MF_BYCOMMAND) & MF_GRAYED) == 0, enabled);
  }
  ::DestroyWindow(target);
}

// The list toolbar, status bar and transparency options each change their bar or the window's
// style.
TEST_F(MainWindow, ViewOptionsShowAndHideTheirBars) {
  HWND h = window_.hwnd();
  ::SendMessageW(h, WM_COMMAND, ids::ListToolbarCommand, 0);
  // The main window is not shown here, so the style bit is accepted as well as visibility.
  EXPECT_TRUE(::IsWindowVisible(window_.ListToolbar()) || (::GetWindowLongW(window_.ListToolbar(), GWL_STYLE) & WS_VISIBLE));
  EXPECT_TRUE(::GetMenuState(::GetMenu(h), ids::ListToolbarCommand, MF_BYCOMMAND) & MF_CHECKED);
  ::SendMessageW(h, WM_COMMAND, ids::StatusBarCommand, 0);
  EXPECT_FALSE(::GetWindowLongW(window_.StatusBar(), GWL_STYLE) & WS_VISIBLE);
  ::SendMessageW(h, WM_COMMAND, ids::StatusBarCommand, 0);
  EXPECT_TRUE(::GetWindowLongW(window_.StatusBar(), GWL_STYLE) & WS_VISIBLE);

  ::SendMessageW(h, WM_COMMAND, ids::Opacity50Command, 0);
  BYTE alpha = 0;
  DWORD flags = 0;
  ASSERT_TRUE(::GetLayeredWindowAttributes(h, nullptr, &alpha, &flags));
  // 50% is expected as an alpha of 127 out of 255.
  EXPECT_EQ(alpha, 127);
  ::SendMessageW(h, WM_COMMAND, ids::OpaqueCommand, 0);
  // Opaque removes WS_EX_LAYERED altogether.
  EXPECT_FALSE(::GetWindowLongW(h, GWL_EXSTYLE) & WS_EX_LAYERED);
}

TEST_F(MainWindow, ResetViewStateReleasesModesAndSetsTheDefaults) {
  ::SendMessageW(window_.PickToolbar(), TB_ENABLEBUTTON, ids::UnderMouseCommand, TRUE);
  ::SendMessageW(window_.PickToolbar(), TB_CHECKBUTTON, ids::UnderMouseCommand, TRUE);
  ::SendMessageW(window_.StandardToolbar(), TB_ENABLEBUTTON, ids::TopMostCommand, TRUE);
  // Before this call the under-mouse button was checked and TopMost enabled, neither of which is
  // the default.
  window_.ResetViewState();
  EXPECT_FALSE(::SendMessageW(window_.PickToolbar(), TB_ISBUTTONCHECKED, ids::UnderMouseCommand, 0));
  EXPECT_FALSE(::SendMessageW(window_.StandardToolbar(), TB_ISBUTTONENABLED, ids::TopMostCommand, 0));
  EXPECT_TRUE(::SendMessageW(window_.StandardToolbar(), TB_ISBUTTONENABLED, ids::CopyCommand, 0));
  // The Find entry, disabled at start, is no longer disabled after a reset.
  EXPECT_FALSE(::GetMenuState(::GetMenu(window_.hwnd()), ids::FindCommand, MF_BYCOMMAND) & MF_DISABLED);
  EXPECT_EQ(window_.State().LastHandle(), nullptr);
}

// ---- Faults a new user met, each mended ----

RECT ScreenRect(HWND window) {
  // Window rectangle in screen coordinates.
  RECT r{};
  ::GetWindowRect(window, &r);
  return r;
}

TEST_F(MainWindow, CyclingOntoThePickModeKeepsTheBarsInView) {
  ::ShowWindow(window_.hwnd(), SW_SHOWNA);
  window_.RunCommand(ids::ForegroundModeCommand);
  // From foreground mode, the next pick mode is vmPickWindow.
  ASSERT_TRUE(window_.RunCommand(ids::NextPickModeCommand));
  ASSERT_EQ(window_.State().ViewMode(), TViewMode::vmPickWindow);
  // Page 0 must lie between the bottom of the pick toolbar and the top of a visible status bar.
  const RECT page = ScreenRect(window_.Page(0));
  EXPECT_GE(page.top, ScreenRect(window_.PickToolbar()).bottom) << "the page starts below the bars";
  EXPECT_LE(page.bottom, ScreenRect(window_.StatusBar()).top) << "and ends above the status bar";
  EXPECT_TRUE(::GetWindowLongW(window_.StatusBar(), GWL_STYLE) & WS_VISIBLE);
}

// Save is enabled at start, and the tooltips of all three toolbars appear after 150 ms.
TEST_F(MainWindow, SaveIsOfferedAndButtonsShowTheirHintsAfterAShortPause) {
  EXPECT_TRUE(::SendMessageW(window_.StandardToolbar(), TB_ISBUTTONENABLED, ids::SaveCommand, 0));
  for (HWND bar : {window_.StandardToolbar(), window_.ListToolbar(), window_.PickToolbar()}) {
    // Each toolbar has its own tooltip control.
    HWND tips = reinterpret_cast<HWND>(::SendMessageW(bar, TB_GETTOOLTIPS, 0, 0));
    ASSERT_NE(tips, nullptr);
    EXPECT_EQ(::SendMessageW(tips, TTM_GETDELAYTIME, TTDT_INITIAL, 0), 150);
  }
}

// Minimizing the inspector with its owner and then restoring the owner must bring the inspector
// back too.
TEST_F(MainWindow, RestoringTheMainWindowBringsTheInspectorBack) {
  TfrmOI inspector;
  TfrmOI::Host host;
  // The main window hosts the inspector.
  host.mainWindow = window_.hwnd();
  ASSERT_TRUE(inspector.Create(host));
  window_.SetInspector(&inspector);
  ::ShowWindow(window_.hwnd(), SW_SHOWNOACTIVATE);
  ::ShowWindow(inspector.hwnd(), SW_SHOWNOACTIVATE);
  // As a window manager does: the owned tool window goes down with its owner.
  ::ShowWindow(inspector.hwnd(), SW_SHOWMINNOACTIVE);
  ::ShowWindow(window_.hwnd(), SW_SHOWMINNOACTIVE);
  // The inspector must be minimized before the restore, or the check below would prove nothing.
  ASSERT_TRUE(::IsIconic(inspector.hwnd()));
  ::ShowWindow(window_.hwnd(), SW_RESTORE);
  EXPECT_FALSE(::IsIconic(inspector.hwnd()));
  EXPECT_TRUE(::IsWindowVisible(inspector.hwnd()));
  // Cleared before the local inspector is destroyed at the end of the test, as window_ outlives
  // it.
  window_.SetInspector(nullptr);
  ::ShowWindow(inspector.hwnd(), SW_HIDE);
}

// SelectWindow(nullptr) after a chosen window empties the tree and clears its focused and bold
// nodes.
TEST_F(MainWindow, ChoosingNoWindowEmptiesTheTreeControlToo) {
  HWND target = ::CreateWindowExW(0, L"STATIC", L"chosen", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr);
  window_.SelectWindow(target);
  WindowViews& views = *window_.Views();
  ASSERT_NE(views.TreeControl().FocusedNode(), kNoNode);
  window_.SelectWindow(nullptr);
  EXPECT_EQ(views.Tree().Count(), 0u);
  EXPECT_EQ(views.TreeControl().FocusedNode(), kNoNode);
  EXPECT_EQ(views.TreeControl().BoldNode(), kNoNode);
  // With no node there is nothing to copy, so RunCommand returns false.
  EXPECT_FALSE(window_.RunCommand(ids::CopyNodeTitleCommand)) << "nothing to copy from";
  ::DestroyWindow(target);
}

// Each pick mode entered after choosing a window starts with an empty tree and no focused node.
TEST_F(MainWindow, APickModeStartsOnAnEmptyTree) {
  HWND target = ::CreateWindowExW(0, L"STATIC", L"chosen", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr);
  for (unsigned mode : {ids::ForegroundModeCommand, ids::FollowFocusCommand, ids::UnderMouseCommand,
                        ids::PickWindowCommand}) {
    // The window is chosen again on each pass, so the tree is filled before each mode.
    window_.SelectWindow(target);
    ASSERT_GT(window_.Views()->Tree().Count(), 0u);
    window_.RunCommand(mode);
    EXPECT_EQ(window_.Views()->Tree().Count(), 0u) << mode;
    EXPECT_EQ(window_.Views()->TreeControl().FocusedNode(), kNoNode) << mode;
  }
  ::DestroyWindow(target);
}

TEST_F(MainWindow, TheSortedTreeColumnShowsItsArrow) {
  window_.RunCommand(ids::TreeInColumnsCommand);
  HWND tree = window_.Views()->TreeControl().hwnd();
  HWND header = window_.Views()->TreeControl().Header();
  auto arrow = [&](int column) {
    HDITEMW item{};
    item.mask = HDI_FORMAT;
    ::SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item));
    return item.fmt & (HDF_SORTUP | HDF_SORTDOWN);
  };
  // Columns 1 and 2 in turn, each checked against the other.
  for (int column : {1, 2}) {
    // A header-click notification built as the tree sends it to its parent, with no node.
    win::TreeListNotify click{};
    click.hdr.hwndFrom = tree;
    click.hdr.idFrom = static_cast<UINT_PTR>(::GetDlgCtrlID(tree));
    click.hdr.code = win::TLN_HEADERCLICK;
    click.column = column;
    click.node = kNoNode;
    ::SendMessageW(window_.hwnd(), WM_NOTIFY, click.hdr.idFrom, reinterpret_cast<LPARAM>(&click));
    EXPECT_NE(arrow(column), 0) << column;
    // 3 - column is the other of the two columns: 1 gives 2 and 2 gives 1.
    EXPECT_EQ(arrow(3 - column), 0) << "only the sorted column has one";
  }
}

// Find selects the window list row whose title contains the text, ignoring case, and says
// something only when nothing matches.
TEST_F(MainWindow, FindSearchesTheWindowListAndSaysWhatItMissed) {
  std::vector<std::wstring> said;
  window_.SetMessageSink([&](const std::wstring& message) { said.push_back(message); });
  HWND target = ::CreateWindowExW(0, L"Button", L"find me \u00e4 in the list", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                  0, 0, 80, 40, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  window_.RunCommand(ids::WindowListCommand);
  const int row = window_.Views()->WindowListRowOf(target);
  ASSERT_GE(row, 0);
  // "FIND ME" matches "find me ä in the list" regardless of case.
  window_.Find(L"FIND ME");
  HWND list = window_.Views()->WindowList();
  EXPECT_EQ(::SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), row);
  EXPECT_TRUE(said.empty());
  // A text no window carries must produce exactly one message.
  window_.Find(L"no window is called this");
  EXPECT_EQ(said.size(), 1u);
  ::DestroyWindow(target);
}

// The access key of a caption (the letter after a single '&'), 0 for none.
wchar_t AccessKey(const std::wstring& caption) {
  // A '&' followed by another '&' is a literal ampersand, and both are skipped. The first '&'
  // followed by anything else gives that character upper-cased, so "Windows && &Controls" gives
  // 'C'. A '&' as the last character has no letter after it and gives nothing.
  for (size_t at = 0; at + 1 < caption.size(); ++at) {
    if (caption[at] != L'&') continue;
    if (caption[at + 1] != L'&') return static_cast<wchar_t>(std::towupper(caption[at + 1]));
    // Skips the second '&' of a pair.
    ++at;
  }
  return 0;
}

// In English, every menu bar entry except "?" must have an access key no other entry uses, and
// Alt+F must open the File menu.
TEST_F(MainWindow, EveryEnglishMenuBarEntryHasAnAccessKeyOfItsOwn) {
  ::SendMessageW(window_.hwnd(), WM_COMMAND, ids::EnglishCommand, 0);
  HMENU bar = ::GetMenu(window_.hwnd());
  std::set<wchar_t> keys;
  for (int i = 0; i < ::GetMenuItemCount(bar); ++i) {
    wchar_t text[64] = {};
    ::GetMenuStringW(bar, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
    // "?" has no access key and is skipped.
    if (std::wstring(text) == L"?") continue;
    const wchar_t key = AccessKey(text);
    EXPECT_NE(key, 0) << win::Narrow(text);
    // insert fails for a key already seen.
    EXPECT_TRUE(keys.insert(key).second) << win::Narrow(text) << " shares its key";
  }

  // Alt+F then opens the File menu, as a user types it.
  ::ShowWindow(window_.hwnd(), SW_SHOW);
  ::SetForegroundWindow(window_.hwnd());
  ::SetFocus(window_.hwnd());
  // The chord is typed while WatchMenus runs for 600 ms, passing each message to
  // PreTranslateMessage as the program's loop does, and reports the menus it saw.
  const test::MenusSeen seen = test::WatchMenus(
      [] {
        test::Chord({VK_MENU, 'F'});
      },
      600, [this](MSG& m) { return window_.PreTranslateMessage(&m); });
  // The popup opened must be the bar's first submenu, File.
  EXPECT_EQ(seen.popup, ::GetSubMenu(bar, 0));
}

// Alt with C or T must neither put the menu bar in menu mode nor open a popup, while Alt alone
// still must.
TEST_F(MainWindow, AKeyWithAltLeavesTheMenuBarAlone) {
  ::ShowWindow(window_.hwnd(), SW_SHOW);
  ::SetForegroundWindow(window_.hwnd());
  ::SetFocus(window_.hwnd());
  auto loop = [this](MSG& m) { return window_.PreTranslateMessage(&m); };
  for (WORD key : {WORD{'C'}, WORD{'T'}}) {
    SCOPED_TRACE(static_cast<char>(key));
    // The option's state before the chord, so the change made by Alt+C can be seen.
    const bool columns = window_.State().Option(ViewOption::TreeInColumns);
    const test::MenusSeen seen = test::WatchMenus(
        [key] {
          test::Chord({VK_MENU, key});
        },
        600, loop);
    EXPECT_FALSE(seen.menuBarActive);
    EXPECT_EQ(seen.popup, nullptr);
    // Alt+C is the tree-in-columns shortcut, so its option must have flipped.
    if (key == 'C') {
      EXPECT_NE(window_.State().Option(ViewOption::TreeInColumns), columns) << "the key ran";
    }
  }
  // Alt alone still puts the menu bar in menu mode.
  EXPECT_TRUE(test::WatchMenus([] { test::Chord({VK_MENU}); }, 600, loop).menuBarActive);
}

// After the window list, then in the tree view, a right-click on a node and Shift+F10 on the
// focused node must each open the tree menu.
TEST_F(MainWindow, TheTreeHasItsMenuInEveryViewThatShowsIt) {
  ::ShowWindow(window_.hwnd(), SW_SHOW);
  ::SetForegroundWindow(window_.hwnd());
  auto loop = [this](MSG& m) { return window_.PreTranslateMessage(&m); };
  // The window list first, then the whole tree (F4, F6).
  window_.RunCommand(ids::WindowListCommand);
  // Each build is finished before the next view is chosen.
  window_.Views()->FinishWindowList();
  window_.RunCommand(ids::WindowTreeCommand);
  window_.Views()->FinishTreeBuild();
  const HWND tree = window_.Views()->TreeControl().hwnd();
  ASSERT_GT(window_.Views()->Tree().Count(), 0u);
  // 30 pixels right and 8 down in the tree's client area, over its first row.
  POINT node{30, 8};
  ::ClientToScreen(tree, &node);
  test::MouseTo(node);
  // The right-click goes in as one SendInput call of press and release.
  const test::MenusSeen clicked = test::WatchMenus(
      [] {
        INPUT click[2] = {};
        click[0].type = click[1].type = INPUT_MOUSE;
        click[0].mi.dwFlags = MOUSEEVENTF_RIGHTDOWN;
        click[1].mi.dwFlags = MOUSEEVENTF_RIGHTUP;
        ::SendInput(2, click, sizeof(INPUT));
      },
      600, loop);
  // The menu opened must be the window's tree menu.
  EXPECT_EQ(clicked.popup, window_.TreeMenu());
  // From the keyboard too, on the focused node.
  ASSERT_NE(window_.Views()->TreeControl().FocusedNode(), kNoNode);
  ::SetFocus(tree);
  // Shift+F10 is the keyboard's context-menu chord, sent to the tree while it has focus.
  const test::MenusSeen keyed = test::WatchMenus(
      [] {
        test::Chord({VK_SHIFT, VK_F10});
      },
      600, loop);
  EXPECT_EQ(keyed.popup, window_.TreeMenu());
}

// In each view the status bar's first panel shows the pointer's screen position as "(x,y)", and
// unticking the option empties it.
TEST_F(MainWindow, TheMouseCoordinatesFollowThePointerInEveryView) {
  ::ShowWindow(window_.hwnd(), SW_SHOW);
  auto shown = [this] {
    wchar_t text[48] = {};
    ::SendMessageW(window_.StatusBar(), SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text));
    return std::wstring(text);
  };
  // A following mode first: leaving it once stopped the coordinates for good.
  const unsigned views[] = {ids::UnderMouseCommand, ids::WindowListCommand, ids::WindowTreeCommand,
                            ids::PickWindowCommand, ids::ForegroundModeCommand};
  // step makes each view's target point differ: 163,127 for the first view and 176,134 for the
  // second.
  int step = 0;
  for (unsigned view : views) {
    SCOPED_TRACE(view);
    ASSERT_TRUE(window_.RunCommand(view));
    ++step;
    test::MouseTo(POINT{150 + 13 * step, 120 + 7 * step});
    test::PumpMessagesFor(200);
    // The actual cursor position is compared, not the requested one, as the pointer may be clamped
    // to the screen.
    POINT at{};
    ::GetCursorPos(&at);
    EXPECT_EQ(shown(), L"(" + std::to_wstring(at.x) + L"," + std::to_wstring(at.y) + L")");
  }
  // Unticked, the panel empties and stays so.
  window_.RunCommand(ids::MouseCoordinatesCommand);
  // After unticking, a move must leave the panel empty.
  test::MouseTo(POINT{300, 250});
  test::PumpMessagesFor(200);
  EXPECT_EQ(shown(), L"");
}

// Window text, up to 127 characters.
std::wstring WindowText(HWND window) {
  wchar_t text[128] = {};
  ::GetWindowTextW(window, text, 128);
  return text;
}

// `upper` lies above `lower` in the z-order.
bool Above(HWND upper, HWND lower) {
  // Walks top-level windows from the top of the z-order; whichever of the two comes first decides,
  // and finding neither gives false.
  for (HWND w = ::GetTopWindow(nullptr); w; w = ::GetWindow(w, GW_HWNDNEXT)) {
    if (w == upper) return true;
    if (w == lower) return false;
  }
  return false;
}

// A note for failures: the positions of both windows among the first 400 top-level windows, each
// window's topmost flag and whether the main window owns the dialog, such as " dialog@2 main@5
// topmost 01 owner 1".
std::string ZOrder(HWND a, HWND b) {
  std::string order;
  int at = 0;
  // Capped at 400 windows so the walk and the note stay short.
  for (HWND w = ::GetTopWindow(nullptr); w && at < 400; w = ::GetWindow(w, GW_HWNDNEXT), ++at) {
    if (w == a) order += " dialog@" + std::to_string(at);
    if (w == b) order += " main@" + std::to_string(at);
  }
  return order + " topmost " + std::to_string((::GetWindowLongW(a, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0) +
         std::to_string((::GetWindowLongW(b, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0) + " owner " +
         std::to_string(::GetWindow(a, GW_OWNER) == b);
}

// The find dialog follows the interface language, stays above the main window after Find Next,
// hides on Escape and comes back with its text.
TEST_F(MainWindow, TheFindDialogSpeaksTheInterfaceLanguageAndStaysInFront) {
  ::ShowWindow(window_.hwnd(), SW_SHOW);
  ::SetForegroundWindow(window_.hwnd());
  HWND target =
      ::CreateWindowExW(0, L"Button", L"find me in front", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                        80, 40, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  window_.RunCommand(ids::WindowListCommand);
  const int row = window_.Views()->WindowListRowOf(target);
  ASSERT_GE(row, 0);
  // Opens the dialog through the key command.
  ASSERT_TRUE(window_.RunCommand(ids::FindKeyCommand));
  const HWND dialog = window_.FindDialogWindow();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(WindowText(dialog), L"Suchen");
  EXPECT_EQ(WindowText(::GetDlgItem(dialog, FindDialog::FindNextButton)), L"&Weitersuchen");
  // Switched while open, it follows.
  win::SwitchLanguage(Language::English);
  // Switching the language while the dialog is open relabels its caption and button.
  EXPECT_EQ(WindowText(dialog), L"Search");
  EXPECT_EQ(WindowText(::GetDlgItem(dialog, FindDialog::FindNextButton)), L"&Find Next");
  win::SwitchLanguage(Language::German);

  // Find Next gives the list the focus, and the dialog stays in front.
  ::SetDlgItemTextW(dialog, FindDialog::TextField, L"find me in");
  ::SendMessageW(::GetDlgItem(dialog, FindDialog::FindNextButton), BM_CLICK, 0, 0);
  // The order right after the click, kept for the failure note beside the order after the pump.
  const std::string atOnce = ZOrder(dialog, window_.hwnd());
  test::PumpMessagesFor(200);
  // Find Next must have selected the target's row.
  EXPECT_EQ(::SendMessageW(window_.Views()->WindowList(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1),
                           LVNI_SELECTED),
            row);
  EXPECT_TRUE(::IsWindowVisible(dialog));
  EXPECT_TRUE(Above(dialog, window_.hwnd())) << atOnce << " then " << ZOrder(dialog, window_.hwnd());

  // Esc puts it away; Ctrl+F brings it back with its text.
  MSG escape{::GetDlgItem(dialog, FindDialog::TextField), WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
  ::SetFocus(escape.hwnd);
  // Escape goes through the window's PreTranslateMessage, as the program's loop would pass it.
  EXPECT_TRUE(window_.PreTranslateMessage(&escape));
  EXPECT_FALSE(::IsWindowVisible(dialog));
  EXPECT_EQ(window_.FindDialogWindow(), nullptr);
  ASSERT_TRUE(window_.RunCommand(ids::FindKeyCommand));
  // The same dialog window comes back, not a new one, and keeps the text typed before.
  EXPECT_EQ(window_.FindDialogWindow(), dialog);
  EXPECT_EQ(WindowText(::GetDlgItem(dialog, FindDialog::TextField)), L"find me in");
  ::DestroyWindow(target);
}

}  // namespace
}  // namespace quilbo
