// Every row of the main window's command tables, walked: its menu entry,
// button and key agree with the row, and in each view mode every enabled
// command runs against windows of this test.
#include <windows.h>
// after windows.h
#include <commctrl.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "app/window_views.h"
#include "portable/texts/texts.h"
#include "script/script_editor_frame.h"
#include "support/fixture_process.h"
#include "win/language_switch.h"
#include "win/skin_switch.h"
#include "win/unicode.h"

namespace quilbo {
namespace {

// Maps a row's menu to the main window's menu handle. None and any other value give nullptr, which
// callers take as "no menu to check".
HMENU MenuOf(TfrmQuilbo& window, MenuId menu) {
  switch (menu) {
    case MenuId::Main:
      return ::GetMenu(window.hwnd());
    case MenuId::Tree:
      return window.TreeMenu();
    case MenuId::WindowList:
      return window.WindowListMenu();
    case MenuId::Screenshot:
      return window.ScreenshotMenu();
    case MenuId::ProcessList:
      return window.ProcessListMenu();
    case MenuId::DriverList:
      return window.DriverListMenu();
    case MenuId::ServiceList:
      return window.ServiceListMenu();
    default:
      return nullptr;
  }
}

// Maps a row's toolbar to its window. None gives nullptr, so callers skip the button checks.
HWND BarOf(TfrmQuilbo& window, BarId bar) {
  switch (bar) {
    case BarId::Standard:
      return window.StandardToolbar();
    case BarId::Lists:
      return window.ListToolbar();
    case BarId::Pick:
      return window.PickToolbar();
    default:
      return nullptr;
  }
}

// The entry's caption with any tab and shortcut. The zeroed buffer gives an empty string when the
// ID is not in the menu.
std::wstring EntryCaption(HMENU menu, unsigned id) {
  wchar_t text[256] = {};
  ::GetMenuStringW(menu, id, text, 256, MF_BYCOMMAND);
  return text;
}

// Closes whatever a command opens on this thread (dialogs, message boxes,
// the viewer), so the walk never waits on a modal loop.
std::set<HWND>* g_keep = nullptr;
// Posts WM_CLOSE to each visible window of this thread that is not kept. Posting rather than
// sending lets the close run inside whatever modal loop is pumping. With no keep set, it does
// nothing.
BOOL CALLBACK CloseOne(HWND window, LPARAM) {
  if (g_keep && !g_keep->count(window) && ::IsWindowVisible(window))
    ::PostMessageW(window, WM_CLOSE, 0, 0);
  return TRUE;
}
// Timer callback that checks this thread's top-level windows for anything a command opened.
void CALLBACK CloseOpened(HWND, UINT, UINT_PTR, DWORD) {
  ::EnumThreadWindows(::GetCurrentThreadId(), &CloseOne, 0);
}

class MainWindowCommands : public ::testing::Test {
 protected:
  // Each test gets a fresh main window, in German.
  void SetUp() override {
    win::SwitchLanguage(Language::German);
    TfrmQuilbo::RegisterClass();
    ASSERT_TRUE(window_.Create());
    // "Datei lokalisieren..." opens no Explorer windows on the desk.
    window_.SetFileManagerLauncher([](const std::wstring&) {});
    // The inserted functions leave script edits that Ctrl+G and Quit ask
    // about: answered "No", so they go on as without edits.
    script::FrameDialogs dialogs;
    // Every script-frame message box answers IDNO.
    dialogs.messageBox = [](const std::wstring&, UINT) { return IDNO; };
    script::TframePScript::SetDialogsForTests(dialogs);
  }
  void TearDown() override {
    // Commands can change the language and the skin, so both are put back for the next test.
    win::SwitchLanguage(Language::German);
    win::SwitchSkin(kStandardSkin);
  }

  // Recomputes the command states. For each table row it then checks the menu entry's gray and
  // check marks and the toolbar button's enabled and checked state against CommandEnabled and
  // row.checked.
  void ExpectStatesFollowRows() {
    window_.UpdateCommandStates();
    for (std::span<const Command> table : CommandTables())
      for (const Command& row : table) {
        SCOPED_TRACE(row.id);
        const bool enabled = window_.CommandEnabled(row.id);
        // A command may be disabled without a handler, but never enabled without one.
        EXPECT_TRUE(!enabled || row.handler) << "an enabled command has a handler";
        // Only a row whose entry is present is checked. A null present means the entry is always
        // present.
        if (HMENU menu = MenuOf(window_, row.menu.menu); menu && (!row.present || row.present())) {
          const UINT state = ::GetMenuState(menu, row.id, MF_BYCOMMAND);
          // GetMenuState gives -1 for a missing entry, and the ASSERT then ends this whole check.
          ASSERT_NE(state, static_cast<UINT>(-1));
          EXPECT_EQ((state & MF_GRAYED) == 0, enabled);
          // The check mark is compared only for check-mark and radio rows.
          if (row.menu.flags & (kCheckMark | kRadio)) {
            EXPECT_EQ((state & MF_CHECKED) != 0, row.checked && row.checked(window_));
          }
        }
        if (HWND bar = BarOf(window_, row.button.bar)) {
          EXPECT_EQ(::SendMessageW(bar, TB_ISBUTTONENABLED, row.id, 0) != 0, enabled);
          EXPECT_EQ(::SendMessageW(bar, TB_ISBUTTONCHECKED, row.id, 0) != 0,
                    row.checked && row.checked(window_));
        }
      }
  }

  TfrmQuilbo window_;
};

TEST_F(MainWindowCommands, EachRowsEntryButtonAndKeyAgreeWithTheRow) {
  std::set<unsigned> ids;
  std::set<std::pair<BYTE, WORD>> keys;
  // Two passes, one per language. The uniqueness checks run in the German pass only, since the
  // tables do not change between passes.
  for (bool german : {true, false}) {
    window_.RunCommand(german ? ids::GermanCommand : ids::EnglishCommand);
    for (std::span<const Command> table : CommandTables())
      for (const Command& row : table) {
        SCOPED_TRACE(row.id);
        if (german) {
          // insert returns false for an ID already seen, which means two rows share a command.
          EXPECT_TRUE(ids.insert(row.id).second) << "one row per command";
          if (row.key.key) {
            EXPECT_TRUE(keys.insert({row.key.modifiers, row.key.key}).second)
                << "one command per key";
          }
        }
        // Each row needs at least one way to reach it: a menu entry, a button or a key.
        EXPECT_TRUE(row.menu.menu != MenuId::None || row.button.bar != BarId::None || row.key.key)
            << "a command can be reached";
        // A key missing from the table would show itself as the caption.
        for (const char* key : {row.textKey, row.button.captionKey, row.button.hintKey}) {
          if (key) {
            EXPECT_TRUE(texts::kMainWindow.Has(key)) << key;
          }
        }
        if (HMENU menu = MenuOf(window_, row.menu.menu)) {
          const bool present = !row.present || row.present();
          EXPECT_EQ(::GetMenuState(menu, row.id, MF_BYCOMMAND) != static_cast<UINT>(-1), present);
          if (present) {
            // The expected caption is the fixed text or the localized text. A shown key adds a tab
            // and its name, for example "\tCtrl+G".
            std::wstring caption = row.fixedText ? win::Widen(row.fixedText)
                                                 : win::Widen(texts::kMainWindow.Text(row.textKey));
            if (row.key.key && row.key.shownInMenu) caption += L"\t" + ShortcutText(row.key);
            EXPECT_EQ(EntryCaption(menu, row.id), caption);
          }
        }
        if (HWND bar = BarOf(window_, row.button.bar)) {
          // TB_COMMANDTOINDEX gives -1 when the bar has no button for the ID.
          const LRESULT index = ::SendMessageW(bar, TB_COMMANDTOINDEX, row.id, 0);
          ASSERT_GE(index, 0) << "the row's button exists";
          // A button is hidden exactly when the row says it is not present.
          EXPECT_EQ(::SendMessageW(bar, TB_ISBUTTONHIDDEN, row.id, 0) != 0,
                    row.present && !row.present());
          if (row.button.captionKey) {
            wchar_t text[128] = {};
            ::SendMessageW(bar, TB_GETBUTTONTEXTW, row.id, reinterpret_cast<LPARAM>(text));
            EXPECT_EQ(std::wstring(text),
                      win::Widen(texts::kMainWindow.Text(row.button.captionKey)));
          }
          // Sends the main window the notification a tooltip sends when it asks for its text, and
          // checks the hint that comes back.
          NMTTDISPINFOW hint{};
          hint.hdr.hwndFrom = bar;
          hint.hdr.idFrom = row.id;
          hint.hdr.code = TTN_GETDISPINFOW;
          ::SendMessageW(window_.hwnd(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&hint));
          if (row.button.hintKey) {
            // A null lpszText counts as an empty hint.
            EXPECT_EQ(std::wstring(hint.lpszText ? hint.lpszText : L""),
                      win::Widen(texts::kMainWindow.Text(row.button.hintKey)));
          }
        }
      }
  }
  // Popup captions, and the parents they hang under, must exist in the text table.
  for (const MenuPopup& popup : MenuPopups()) {
    EXPECT_TRUE(texts::kMainWindow.Has(popup.textKey)) << popup.textKey;
    if (popup.parent) {
      EXPECT_TRUE(texts::kMainWindow.Has(popup.parent)) << popup.parent;
    }
  }
  // The keys: exactly the rows' keys, each to its command.
  win::UniqueAccelerators table(BuildAccelerators());
  // The first call, with no buffer, returns the entry count. The second copies that many entries.
  std::vector<ACCEL> accels(static_cast<size_t>(::CopyAcceleratorTableW(table.get(), nullptr, 0)));
  ::CopyAcceleratorTableW(table.get(), accels.data(), static_cast<int>(accels.size()));
  // One accelerator for each distinct key collected from the rows, with no extras.
  EXPECT_EQ(accels.size(), keys.size());
  for (const ACCEL& accel : accels) {
    const Command* row = CommandRow(accel.cmd);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(accel.key, row->key.key);
    // Every accelerator is a virtual key plus exactly the row's modifiers.
    EXPECT_EQ(accel.fVirt, FVIRTKEY | row->key.modifiers);
  }
  EXPECT_EQ(ShortcutText({FCONTROL, 'G'}), L"Ctrl+G");
  EXPECT_EQ(ShortcutText({FSHIFT, VK_F9}), L"Shift+F9");
  EXPECT_EQ(ShortcutText({FALT, 'I'}), L"Alt+I");
}

TEST_F(MainWindowCommands, InEveryViewModeEachEnabledCommandRunsAndDisabledOnesDoNothing) {
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  std::set<HWND> keep{window_.hwnd()};
  g_keep = &keep;
  // Every 100 ms, closes whatever a command opened, except the kept windows.
  const UINT_PTR closer = ::SetTimer(nullptr, 0, 100, &CloseOpened);

  // The general list's modes are filled afresh before each command: no
  // command may end or stop what the system really lists.
  struct Mode {
    const char* name;
    TViewMode mode;
    void (*enter)(TfrmQuilbo&);
    // The general-list modes are filled again before each command, so every command meets the same
    // rows.
    bool refill = false;
  };
  const Mode modes[] = {
      {"window list", TViewMode::vmWindowList,
       [](TfrmQuilbo& w) { w.RunCommand(ids::WindowListCommand); }},
      {"window tree", TViewMode::vmWindowTree,
       [](TfrmQuilbo& w) { w.RunCommand(ids::WindowTreeCommand); }},
      {"processes", TViewMode::vmProcesses,
       [](TfrmQuilbo& w) {
         w.StartListCommand(TViewMode::vmProcesses);
         const WindowViews::ListColumn columns[] = {{L"Pfad", 200}};
         // A path that does not exist, so process commands act on nothing real.
         const WindowViews::ListRow rows[] = {{.cells = {L"C:\\no\\such-program-here.exe"}}};
         w.Views()->FillGeneralList(columns, rows);
         w.Views()->SelectRow(w.Views()->GeneralList(), 0);
       },
       true},
      // The kernel's modules as they are: locating one only shows its file.
      {"drivers", TViewMode::vmDrivers,
       [](TfrmQuilbo& w) {
         w.RunCommand(ids::DriverListCommand);
         // The real driver list, with the first row selected.
         w.Views()->SelectRow(w.Views()->GeneralList(), 0);
       },
       true},
      {"services", TViewMode::vmServices,
       [](TfrmQuilbo& w) {
         w.StartListCommand(TViewMode::vmServices);
         const WindowViews::ListColumn columns[] = {{L"Anzeigename", 200}};
         const WindowViews::ListRow rows[] = {
             {.cells = {L"No such service"}, .service = L"QuilboNoSuchService"}};
         w.Views()->FillGeneralList(columns, rows);
         w.Views()->SelectRow(w.Views()->GeneralList(), 0);
       },
       true},
      {"pick", TViewMode::vmPickWindow,
       [](TfrmQuilbo& w) { w.RunCommand(ids::PickWindowCommand); }},
      {"foreground", TViewMode::vmForeground,
       [](TfrmQuilbo& w) { w.RunCommand(ids::ForegroundModeCommand); }},
      {"follow focus", TViewMode::vmFollowFocus,
       [](TfrmQuilbo& w) { w.RunCommand(ids::FollowFocusCommand); }},
      {"under the mouse", TViewMode::vmUnderMouse,
       [](TfrmQuilbo& w) { w.RunCommand(ids::UnderMouseCommand); }},
  };
  int ran = 0;
  for (const Mode& mode : modes) {
    SCOPED_TRACE(mode.name);
    for (std::span<const Command> table : CommandTables())
      for (const Command& row : table) {
        // Quit is left out of the walk because it would end the main window. It runs once at the
        // end.
        if (row.id == ids::QuitCommand) continue;  // below, once
        SCOPED_TRACE(row.id);
        // A fresh target each time: the actions close, hide and disable it.
        HWND target = ::CreateWindowExW(0, L"STATIC", L"target", WS_POPUP | WS_VISIBLE, 0, 0, 40,
                                        40, nullptr, nullptr, instance, nullptr);
        // The target gets a child window.
        HWND child = ::CreateWindowExW(0, L"EDIT", L"child", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20,
                                       target, nullptr, instance, nullptr);
        // The target is kept so the closer never posts WM_CLOSE to it. Only the command itself may
        // close it.
        keep.insert(target);
        // Entering a mode fills its view: only when a command left it.
        if (mode.refill || window_.State().ViewMode() != mode.mode ||
            !window_.State().ViewStarted())
          mode.enter(window_);
        // Every command acts on the fresh target.
        window_.SelectWindow(target);
        // In the window list the target also becomes the current handle.
        if (std::string(mode.name) == "window list") window_.State().SetCurrentHandle(target);
        // A refilled list loses its selection, so the first row is selected again.
        if (mode.refill) window_.Views()->SelectRow(window_.Views()->GeneralList(), 0);
        ExpectStatesFollowRows();
        const bool enabled = window_.CommandEnabled(row.id);
        // RunCommand reports whether the command ran, and that must match its enabled state.
        EXPECT_EQ(window_.RunCommand(row.id), enabled);
        if (enabled) ++ran;
        // Gives posted closes and each command's follow-up messages 20 ms to run.
        test::PumpMessagesFor(20);
        // No command may destroy the main window.
        ASSERT_TRUE(::IsWindow(window_.hwnd()));
        keep.erase(target);
        // The target is destroyed unless the command already closed it.
        if (::IsWindow(target)) ::DestroyWindow(target);
        (void)child;
        // Back to German and opaque, whatever the command chose.
        win::SwitchLanguage(Language::German);
        window_.SetOpacity(100);
      }
  }
  // The walk must have run at least one command.
  EXPECT_GT(ran, 0);
  ::KillTimer(nullptr, closer);
  // With no keep set, a closer call still pending does nothing.
  g_keep = nullptr;
  // Quit closes the main window.
  EXPECT_TRUE(window_.RunCommand(ids::QuitCommand));
  test::PumpMessagesFor(100);
  // Quit destroys the main window.
  EXPECT_FALSE(::IsWindow(window_.hwnd()));
  MSG quit;
  ::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
}

}  // namespace
}  // namespace quilbo
