// The process, driver and service lists in the main window: their keys fill
// the general list from what the system reports, their context menus end
// processes, show files in Explorer and start and stop our own test service.
#include <windows.h>
// after windows.h
#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "app/window_views.h"
#include "portable/system_lists.h"
#include "portable/texts/texts.h"
#include "support/fixture_process.h"
#include "support/input.h"
#include "support/test_service.h"
#include "system/driver_list.h"
#include "win/dpi.h"
#include "win/language_switch.h"
#include "win/system_error.h"
#include "win/unicode.h"

namespace quilbo {
namespace {

// Compares two strings without regard to case: lengths first, then each pair of characters after
// std::towlower. So "RpcSs" and "rpcss" match, while "RpcSs" and "RpcSs " do not.
bool SameText(const std::wstring& a, const std::wstring& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](wchar_t x, wchar_t y) { return std::towlower(x) == std::towlower(y); });
}

// Looks up a main-window text by key and widens it, so expectations come from the same text table
// as the window's own messages rather than from literals.
std::wstring Text(const char* key) { return win::Widen(texts::kMainWindow.Text(key)); }

// Reads one cell of a list view with LVM_GETITEMTEXTW: column 0 is the item's own text and higher
// columns are its subitems. The fixed buffer holds 511 characters plus the terminator, so a longer
// cell comes back cut short.
std::wstring CellText(HWND list, int row, int column) {
  wchar_t text[512] = {};
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = 512;
  ::SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  // The zeroed buffer becomes a std::wstring up to its first null, so an empty or unread cell
  // yields an empty string.
  return text;
}

// Each test gets a fresh main window in German whose Explorer launches and messages are recorded
// in explorer_ and said_. Tests can then compare the exact arguments and texts in the order they
// were produced.
class MainWindowSystemLists : public ::testing::Test {
 protected:
  void SetUp() override {
    // German comes first because the expectations below use German literals such as "Gestartet"
    // and the German termination message, unless a test switches.
    win::SwitchLanguage(Language::German);
    TfrmQuilbo::RegisterClass();
    // A failed ASSERT in SetUp stops the test before its body runs, so no test works on a window
    // that was never created.
    ASSERT_TRUE(window_.Create());
    window_.SetFileManagerLauncher(
        [this](const std::wstring& arguments) { explorer_.push_back(arguments); });
    window_.SetMessageSink([this](const std::wstring& message) { said_.push_back(message); });
  }
  // Restores German whatever a test switched to, so the next test starts from the same language.
  void TearDown() override { win::SwitchLanguage(Language::German); }

  // A key as the user presses it over the list: through the main window's keys.
  void PressKey(WORD key) {
    // The message targets the general list and carries the key as wParam, as the message loop
    // would see a WM_KEYDOWN over that list. The ASSERT fails the test when the main window's keys
    // do not handle it.
    MSG message{window_.Views()->GeneralList(), WM_KEYDOWN, key, 0, 0, {}};
    ASSERT_TRUE(window_.TranslateAccelerator(&message));
  }
  HWND List() { return window_.Views()->GeneralList(); }
  // Rows are kept in the order shown, so an index here is also the list view's row index; the
  // tests rely on this when reading cells and selections.
  const std::vector<WindowViews::ListRow>& Rows() { return window_.Views()->GeneralRows().rows; }
  // The shown row whose first cell (or file) satisfies `match`, -1 for none.
  template <typename Match>
  int RowWhere(Match match) {
    // Scans from the top and returns the first match, so with duplicates, such as two rows for the
    // same executable, the upper row wins.
    for (size_t row = 0; row < Rows().size(); ++row)
      if (match(Rows()[row])) return static_cast<int>(row);
    return -1;
  }
  int RowOfFile(const std::wstring& path) {
    return RowWhere([&](const WindowViews::ListRow& row) { return SameText(row.path, path); });
  }
  int RowOfService(const std::wstring& name) {
    return RowWhere([&](const WindowViews::ListRow& row) { return SameText(row.service, name); });
  }
  // The ASSERT turns a missing row (a lookup that returned -1) into a failure here.
  // UpdateCommandStates runs after the selection so that CommandEnabled and the menus' grey states
  // read later follow the new row.
  void Select(int row) {
    ASSERT_GE(row, 0);
    window_.Views()->SelectRow(List(), row);
    window_.UpdateCommandStates();
  }

  TfrmQuilbo window_;
  // Arguments handed to the file-manager launcher, one per launch, in order.
  std::vector<std::wstring> explorer_;
  // Messages passed to the message sink, one per message, in order.
  std::vector<std::wstring> said_;
};

// For both languages and each of F7, F8 and F9, checks the mode, the page, the toolbar buttons,
// the column captions and widths, every cell against the kept rows, the icon and the sort order.
// It then checks facts the system reports for that list.
TEST_F(MainWindowSystemLists, EachKeyFillsTheGeneralListWithItsColumnsInBothLanguages) {
  // A process started from a known executable, so the process list has a row whose path and
  // priority the test can predict.
  test::FixtureProcess fixture;
  struct Case {
    WORD key;
    unsigned command;
    TViewMode mode;
    SystemList list;
    std::vector<std::wstring> german, english;
  };
  const Case cases[] = {
      {VK_F7,
       ids::ProcessListCommand,
       TViewMode::vmProcesses,
       SystemList::Processes,
       {L"Name", L"Priorit\u00e4t"},
       {L"Name", L"Priority"}},
      {VK_F8,
       ids::DriverListCommand,
       TViewMode::vmDrivers,
       SystemList::Drivers,
       {L"Name", L"Adresse"},
       {L"Name", L"Address"}},
      {VK_F9,
       ids::ServiceListCommand,
       TViewMode::vmServices,
       SystemList::Services,
       {L"Anzeigename", L"Servicename", L"Status"},
       {L"Displayname", L"Servicename", L"State"}},
  };
  for (bool german : {true, false}) {
    win::SwitchLanguage(german ? Language::German : Language::English);
    for (const Case& c : cases) {
      SCOPED_TRACE(static_cast<int>(c.key));
      // Switching to the window list first makes each key change the view rather than repeat the
      // one already shown.
      window_.RunCommand(ids::WindowListCommand);
      PressKey(c.key);
      EXPECT_EQ(window_.State().ViewMode(), c.mode);
      EXPECT_EQ(window_.Views()->ActivePage(), 1);
      EXPECT_TRUE(::SendMessageW(window_.ListToolbar(), TB_ISBUTTONCHECKED, c.command, 0));
      // The refresh button is offered for processes and drivers, not for services.
      EXPECT_EQ(::SendMessageW(window_.StandardToolbar(), TB_ISBUTTONENABLED, ids::RefreshCommand,
                               0) != 0,
                c.mode != TViewMode::vmServices);

      const std::vector<std::wstring>& captions = german ? c.german : c.english;
      // The expected widths come from the same column table the window uses; the drivers' address
      // width depends on kDriverAddressDigits.
      const std::vector<ListColumn> columns =
          SystemListColumns(c.list, system::kDriverAddressDigits);
      HWND header = reinterpret_cast<HWND>(::SendMessageW(List(), LVM_GETHEADER, 0, 0));
      ASSERT_EQ(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0),
                static_cast<LRESULT>(captions.size()));
      for (size_t k = 0; k < captions.size(); ++k) {
        wchar_t text[64] = {};
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.pszText = text;
        column.cchTextMax = 64;
        ASSERT_TRUE(::SendMessageW(List(), LVM_GETCOLUMNW, k, reinterpret_cast<LPARAM>(&column)));
        EXPECT_EQ(std::wstring(text), captions[k]);
        // Widths are given at 96 dpi and scaled by the list's dpi: a 100-pixel column at 144 dpi
        // reads MulDiv(100, 144, 96) = 150.
        EXPECT_EQ(column.cx,
                  ::MulDiv(columns[k].width, static_cast<int>(win::WindowDpi(List())), 96));
      }

      // Every row shown as kept, with its icon, sorted by the first column.
      const int count = static_cast<int>(::SendMessageW(List(), LVM_GETITEMCOUNT, 0, 0));
      // An empty list would pass every per-row check without checking anything, so at least one
      // row is required and the shown count must equal the kept count.
      ASSERT_GT(count, 0);
      ASSERT_EQ(static_cast<size_t>(count), Rows().size());
      EXPECT_NE(::SendMessageW(List(), LVM_GETIMAGELIST, LVSIL_SMALL, 0), 0);
      for (int row = 0; row < count; ++row) {
        const WindowViews::ListRow& kept = Rows()[static_cast<size_t>(row)];
        ASSERT_EQ(kept.cells.size(), captions.size());
        for (size_t k = 0; k < captions.size(); ++k)
          EXPECT_EQ(CellText(List(), row, static_cast<int>(k)), kept.cells[k]);
        LVITEMW item{};
        item.mask = LVIF_IMAGE;
        item.iItem = row;
        ::SendMessageW(List(), LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        EXPECT_EQ(item.iImage, SystemListIcon(c.list));
        // The sort check upper-cases ASCII letters only, subtracting 32 from a to z, before
        // comparing. So "cmd.exe" and "Code.exe" compare as "CMD.EXE" and "CODE.EXE" and stand in
        // that order; other characters compare by code unit.
        if (row > 0) {
          std::wstring before = Rows()[static_cast<size_t>(row) - 1].cells[0], now = kept.cells[0];
          for (auto* text : {&before, &now})
            for (wchar_t& ch : *text) ch = (ch >= L'a' && ch <= L'z') ? ch - 32 : ch;
          EXPECT_LE(before, now);
        }
      }

      // What the system reports.
      if (c.mode == TViewMode::vmProcesses) {
        // The process row's first cell is the kept path followed by one space, and its second cell
        // is the priority "Normal"; the row is found by path ignoring case.
        const int row = RowOfFile(fixture.ExePath());
        ASSERT_GE(row, 0);
        EXPECT_EQ(
            Rows()[static_cast<size_t>(row)].cells,
            (std::vector<std::wstring>{Rows()[static_cast<size_t>(row)].path + L" ", L"Normal"}));
      } else if (c.mode == TViewMode::vmDrivers) {
        // Each driver name is shown without surrounding quotes, and its address is a '$' followed
        // by kDriverAddressDigits characters, so N digits make a cell N + 1 characters long.
        for (const WindowViews::ListRow& row : Rows()) {
          EXPECT_NE(row.cells[0].front(), L'"');
          EXPECT_NE(row.cells[0].back(), L'"');
          EXPECT_EQ(row.cells[1].size(), static_cast<size_t>(system::kDriverAddressDigits) + 1);
          EXPECT_EQ(row.cells[1][0], L'$');
        }
      } else {
        // Three services are expected on the test system; each must be found by service name
        // ignoring case and show that name in its second cell.
        for (const wchar_t* name : {L"RpcSs", L"PlugPlay", L"Spooler"}) {
          const int row = RowOfService(name);
          ASSERT_GE(row, 0) << win::Narrow(name);
          EXPECT_TRUE(SameText(Rows()[static_cast<size_t>(row)].cells[1], name));
        }
      }
    }
  }
}

// Each list is replaced by a one-column stale row, and F5 must bring back the system's rows. For
// F9 this holds although the refresh button is disabled in the service view.
TEST_F(MainWindowSystemLists, F5RebuildsEachListFromScratchEvenWhereItsButtonIsOff) {
  const WindowViews::ListColumn columns[] = {{L"Name", 100}};
  const WindowViews::ListRow stale[] = {{.cells = {L"stale row"}}};
  for (WORD key : {VK_F7, VK_F8, VK_F9}) {
    SCOPED_TRACE(static_cast<int>(key));
    PressKey(key);
    const size_t fresh = Rows().size();
    ASSERT_GT(fresh, 0u);
    // Overwrites only what the views keep and show, leaving the mode as the key set it, so the
    // following F5 must rebuild from the system rather than from these rows.
    window_.Views()->FillGeneralList(columns, stale);
    PressKey(VK_F5);
    EXPECT_EQ(
        RowWhere([](const WindowViews::ListRow& row) { return row.cells[0] == L"stale row"; }), -1);
    // The system's lists can change between the two reads, so only more than half the first count
    // is required: 80 rows before need at least 41 after.
    EXPECT_GT(Rows().size(), fresh / 2);
    // The header is the list's first child window; at least two columns mean the single stale
    // column was replaced by the list's own.
    EXPECT_GE(::SendMessageW(::GetWindow(List(), GW_CHILD), HDM_GETITEMCOUNT, 0, 0), 2);
  }
  // A process that started shows after F5, one that ended goes.
  PressKey(VK_F7);
  // The path outlives the fixture so the test can look for the row after the process has ended.
  std::wstring path;
  {
    test::FixtureProcess fixture;
    path = fixture.ExePath();
    // The process list was built before this process started, so the process is absent until F5
    // reads the system again.
    EXPECT_EQ(RowOfFile(path), -1);
    PressKey(VK_F5);
    EXPECT_GE(RowOfFile(path), 0);
  }
  // Gives the ended process time to leave the system's process list before the next F5.
  test::PumpMessagesFor(300);
  PressKey(VK_F5);
  EXPECT_EQ(RowOfFile(path), -1);
}

// Ends the menu a right-click opened, after noting which one it was.
HMENU g_openedMenu = nullptr;
// A thread timer callback, polled every 50 ms while the menu's own loop runs. When a visible popup
// menu window exists, it records that menu's handle in g_openedMenu, ends the menu and kills its
// own timer; on ticks without a menu it does nothing and waits.
void CALLBACK EndOpenedMenu(HWND, UINT, UINT_PTR timer, DWORD) {
  if (HWND popup = ::FindWindowW(L"#32768", nullptr); popup && ::IsWindowVisible(popup)) {
    g_openedMenu = reinterpret_cast<HMENU>(::SendMessageW(popup, MN_GETHMENU, 0, 0));
    ::EndMenu();
    ::KillTimer(nullptr, timer);
  }
}

TEST_F(MainWindowSystemLists, ARightClickSelectsTheRowAndOpensItsListsMenu) {
  ::ShowWindow(window_.hwnd(), SW_SHOW);
  ::SetForegroundWindow(window_.hwnd());
  // Each list key paired with the context menu the window holds for that list.
  struct Case {
    WORD key;
    HMENU menu;
  } cases[] = {{VK_F7, window_.ProcessListMenu()},
               {VK_F8, window_.DriverListMenu()},
               {VK_F9, window_.ServiceListMenu()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.key));
    PressKey(c.key);
    // Lets the list lay out and paint its new rows before their rectangles are measured.
    test::PumpMessagesFor(100);
    // Row 1 is clicked, so at least two rows are needed.
    ASSERT_GT(Rows().size(), 1u);
    // LVM_GETITEMRECT reads which part to measure from the rectangle's left member; LVIR_LABEL
    // asks for the first column's text area.
    RECT cell{LVIR_LABEL, 0, 0, 0};
    ASSERT_TRUE(::SendMessageW(List(), LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&cell)));
    // Ten pixels into the label and halfway down the row, then converted to screen coordinates
    // because SendInput and MouseTo work on the screen.
    POINT point{cell.left + 10, (cell.top + cell.bottom) / 2};
    ::ClientToScreen(List(), &point);
    // Cleared for each case so a menu seen in an earlier case cannot pass this one.
    g_openedMenu = nullptr;
    // With no window handle the timer belongs to the thread, and its callback runs from whichever
    // loop dispatches messages, the menu's included.
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, &EndOpenedMenu);
    test::MouseTo(point);
    // Press and release in one go: the list follows a pressed button in a
    // loop of its own until the release comes.
    INPUT click[2] = {};
    // Only type and flags are set; without MOUSEEVENTF_MOVE the zero coordinates leave the pointer
    // where MouseTo put it.
    click[0].type = click[1].type = INPUT_MOUSE;
    click[0].mi.dwFlags = MOUSEEVENTF_RIGHTDOWN;
    click[1].mi.dwFlags = MOUSEEVENTF_RIGHTUP;
    ::SendInput(2, click, sizeof(INPUT));
    test::PumpMessagesFor(500);
    ::KillTimer(nullptr, timer);
    // The right-click must have selected row 1 before the menu opened.
    EXPECT_EQ(window_.Views()->SelectedGeneralRow(), 1);
    EXPECT_EQ(g_openedMenu, c.menu);
  }
}

// Moves the pointer onto the open menu, over a row further down the list,
// then closes the menu: as when a user picks the menu's second entry.
POINT g_menuEntry{};
// Counts only ticks on which the menu is visible; the test resets it to 0 before each click.
int g_menuTicks = 0;
// On the first tick with the menu open, moves the pointer onto the menu at g_menuEntry. Ticks 2
// and 3 leave it resting there, and tick 4 or later ends the menu and kills the timer, so the
// pointer stays over the row below the menu's entry.
void CALLBACK PointAtTheEntryThenClose(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND popup = ::FindWindowW(L"#32768", nullptr);
  if (!popup || !::IsWindowVisible(popup)) return;
  if (++g_menuTicks == 1) {
    RECT menu{};
    ::GetWindowRect(popup, &menu);
    // Keeps x 4 pixels inside the menu's right edge, so the pointer lands on the menu even when it
    // reaches less than 30 pixels past the click.
    g_menuEntry.x = std::min(menu.right - 4, g_menuEntry.x);
    INPUT move{};
    move.type = INPUT_MOUSE;
    // Absolute mouse coordinates span 0 to 65535 across the primary screen: x = 959 on a
    // 1920-pixel screen gives MulDiv(959, 65535, 1919), about 32750.
    move.mi.dx = ::MulDiv(g_menuEntry.x, 65535, ::GetSystemMetrics(SM_CXSCREEN) - 1);
    move.mi.dy = ::MulDiv(g_menuEntry.y, 65535, ::GetSystemMetrics(SM_CYSCREEN) - 1);
    move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    ::SendInput(1, &move, sizeof move);
  } else if (g_menuTicks >= 4) {
    ::EndMenu();
    ::KillTimer(nullptr, timer);
  }
}

TEST_F(MainWindowSystemLists, ThePointerLeftOnAnotherRowByTheMenuDoesNotMoveTheSelection) {
  ::ShowWindow(window_.hwnd(), SW_SHOW);
  ::SetForegroundWindow(window_.hwnd());
  // More than four rows are needed because rows 1 and 3 are used and the pointer must rest on a
  // real row.
  PressKey(VK_F7);
  test::PumpMessagesFor(100);
  ASSERT_GT(Rows().size(), 4u);
  // Whole-row rectangles of rows 1 and 3; their top edges differ by two row heights.
  RECT first{LVIR_BOUNDS, 0, 0, 0}, fourth{LVIR_BOUNDS, 0, 0, 0};
  ASSERT_TRUE(::SendMessageW(List(), LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&first)));
  ASSERT_TRUE(::SendMessageW(List(), LVM_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&fourth)));
  POINT click{first.left + 10, (first.top + first.bottom) / 2};
  ::ClientToScreen(List(), &click);
  // Where the menu's entry lies, two rows below the clicked one.
  g_menuEntry = POINT{click.x + 30, click.y + (fourth.top - first.top)};
  // Reset before the timer starts, as the callback counts from the first tick with a visible menu.
  g_menuTicks = 0;
  test::MouseTo(click);
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, &PointAtTheEntryThenClose);
  // Press and release in one go, as the list follows a pressed button in a loop of its own.
  INPUT press[2] = {};
  // Press and release go in as one SendInput call of two events.
  press[0].type = press[1].type = INPUT_MOUSE;
  press[0].mi.dwFlags = MOUSEEVENTF_RIGHTDOWN;
  press[1].mi.dwFlags = MOUSEEVENTF_RIGHTUP;
  ::SendInput(2, press, sizeof(INPUT));
  test::PumpMessagesFor(500);
  ::KillTimer(nullptr, timer);
  // At least four ticks mean the menu was open and was ended by the callback.
  ASSERT_GE(g_menuTicks, 4) << "the menu opened";
  // The list's hover time passes with the pointer resting on the fourth row.
  test::PumpMessagesFor(1500);
  // The pointer rested over row 3 past the hover time, yet the selection stays on the
  // right-clicked row 1.
  EXPECT_EQ(window_.Views()->SelectedGeneralRow(), 1);
  // Hot tracking itself stays: a pointer that moves on selects the row it rests on.
  test::MouseTo(POINT{g_menuEntry.x - 10, g_menuEntry.y});
  // Ten pixels left of the entry point is still over row 3, and the movement restarts hover
  // tracking.
  test::PumpMessagesFor(1500);
  EXPECT_EQ(window_.Views()->SelectedGeneralRow(), 3);
}

// Locating a process's file or a driver's file hands Explorer "/select," with the path in quotes.
// A driver whose file is missing greys the entry and launches nothing.
TEST_F(MainWindowSystemLists, LocatingAFileHandsExplorerTheQuotedPath) {
  test::FixtureProcess fixture;
  PressKey(VK_F7);
  Select(RowOfFile(fixture.ExePath()));
  EXPECT_TRUE(window_.RunCommand(ids::LocateProcessFileCommand));
  ASSERT_EQ(explorer_.size(), 1u);
  // The argument uses the kept path of the selected row exactly, while the comparison with the
  // fixture's path ignores case.
  EXPECT_EQ(explorer_[0],
            L"/select,\"" +
                Rows()[static_cast<size_t>(window_.Views()->SelectedGeneralRow())].path + L"\"");
  EXPECT_TRUE(SameText(explorer_[0], L"/select,\"" + fixture.ExePath() + L"\""));

  // A driver whose file exists is shown; one whose file is missing offers nothing.
  PressKey(VK_F8);
  // The first driver row whose path exists on disk; Select fails if there is none.
  const int existing = RowWhere([](const WindowViews::ListRow& row) {
    return ::GetFileAttributesW(row.path.c_str()) != INVALID_FILE_ATTRIBUTES;
  });
  Select(existing);
  const std::wstring file = Rows()[static_cast<size_t>(existing)].path;
  // The kept path has neither quotes nor a \SystemRoot prefix, unlike the shown cell of the
  // hand-made row below.
  EXPECT_EQ(file.find(L'"'), std::wstring::npos);
  EXPECT_EQ(file.find(L"\\SystemRoot"), std::wstring::npos);
  EXPECT_TRUE(window_.RunCommand(ids::LocateDriverFileCommand));
  ASSERT_EQ(explorer_.size(), 2u);
  EXPECT_EQ(explorer_[1], L"/select,\"" + file + L"\"");

  // Switches to the driver view, then replaces its rows with one whose path names no existing
  // file.
  window_.StartListCommand(TViewMode::vmDrivers);
  const WindowViews::ListColumn columns[] = {{L"Name", 400}, {L"Adresse", 90}};
  const WindowViews::ListRow missing[] = {
      {.cells = {L"\"\\SystemRoot\\no\\such.sys\"", L"$0"}, .path = L"C:\\windows\\no\\such.sys"}};
  window_.Views()->FillGeneralList(columns, missing);
  Select(0);
  // With that row selected, the driver menu's entry is grey, RunCommand reports false and no
  // second launch is recorded.
  EXPECT_TRUE(::GetMenuState(window_.DriverListMenu(), ids::LocateDriverFileCommand, MF_BYCOMMAND) &
              MF_GRAYED);
  EXPECT_FALSE(window_.RunCommand(ids::LocateDriverFileCommand));
  EXPECT_EQ(explorer_.size(), 2u);
}

// Ends a fixture process from the process menu and checks the success message and the rebuilt
// list. It then tries to end this test process itself in both languages.
TEST_F(MainWindowSystemLists, TerminatingFromTheProcessMenuEndsItNamesWhatStaysAndRebuilds) {
  std::wstring path;
  {
    test::FixtureProcess fixture;
    path = fixture.ExePath();
    // Opened before termination with SYNCHRONIZE only, so the test can wait on the process object
    // after the process has ended.
    win::UniqueHandle end(::OpenProcess(SYNCHRONIZE, FALSE, fixture.ProcessId()));
    PressKey(VK_F7);
    Select(RowOfFile(path));
    // The path is read back from the kept row so the message is compared with exactly the spelling
    // the window shows.
    path = Rows()[static_cast<size_t>(window_.Views()->SelectedGeneralRow())].path;
    EXPECT_TRUE(window_.CommandEnabled(ids::TerminateProcessCommand))
        << "the Actions menu's entry too";
    EXPECT_TRUE(window_.RunCommand(ids::TerminateListedProcessCommand));
    // The process must end within 5 seconds.
    EXPECT_EQ(::WaitForSingleObject(end.get(), 5000), WAIT_OBJECT_0);
  }
  // One message only, in German, naming the kept path in quotes.
  ASSERT_EQ(said_.size(), 1u);
  EXPECT_EQ(said_[0], L"Der Prozess \"" + path + L"\" wurde erfogreich beendet.");
  // Rebuilt: the process is gone, nothing is selected, nothing left to end.
  EXPECT_EQ(window_.State().ViewMode(), TViewMode::vmProcesses);
  EXPECT_EQ(RowOfFile(path), -1);
  EXPECT_FALSE(window_.CommandEnabled(ids::TerminateListedProcessCommand));
  EXPECT_FALSE(window_.CommandEnabled(ids::TerminateProcessCommand));

  // Windows' own processes and this program stay, and the message names them.
  wchar_t own[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, own, MAX_PATH);
  // The file name after the last backslash: C:\bin\tests.exe gives tests.exe.
  const std::wstring ownName = std::wstring(own).substr(std::wstring(own).find_last_of(L'\\') + 1);
  for (bool german : {true, false}) {
    win::SwitchLanguage(german ? Language::German : Language::English);
    said_.clear();
    PressKey(VK_F7);
    Select(RowOfFile(own));
    EXPECT_TRUE(window_.RunCommand(ids::TerminateListedProcessCommand));
    ASSERT_EQ(said_.size(), 1u);
    // The message is the localized lead text, then the executable's file name and its process id
    // in parentheses, such as "tests.exe (1234)".
    EXPECT_EQ(said_[0], Text("ProcessesLeftAlone") + ownName + L" (" +
                            std::to_wstring(::GetCurrentProcessId()) + L")");
    EXPECT_EQ(said_[0].rfind(german ? L"Nicht beendet" : L"Left running", 0), 0u);
    // The list is not rebuilt when nothing ended, so the selected row stays.
    EXPECT_GE(window_.Views()->SelectedGeneralRow(), 0) << "not rebuilt: nothing ended";
  }
}

// The ticks of a timer while a service request waits: that the window
// paints, shows the hourglass and offers no second request meanwhile.
struct WaitWatch {
  // Null switches WatchTick off; the test sets it only while the start request runs.
  TfrmQuilbo* window = nullptr;
  // Counts all ticks, and separately the ticks on which the list had been painted, the hourglass
  // was shown, or a start or stop entry was enabled.
  int ticks = 0;
  int painted = 0;
  int hourglass = 0;
  int offered = 0;
};
// Global because a thread timer callback gets no context pointer.
WaitWatch g_watch;
// Runs every 100 ms while the start request waits, as long as the window keeps dispatching
// messages.
void CALLBACK WatchTick(HWND, UINT, UINT_PTR, DWORD) {
  if (!g_watch.window) return;
  TfrmQuilbo& window = *g_watch.window;
  // On the first tick nothing was invalidated before, so it counts as painted unless the list has
  // a pending update region of its own.
  ++g_watch.ticks;
  // What the last tick invalidated has been painted since.
  if (!::GetUpdateRect(window.Views()->GeneralList(), nullptr, FALSE)) ++g_watch.painted;
  ::InvalidateRect(window.Views()->GeneralList(), nullptr, FALSE);
  if (window.HourglassShown()) ++g_watch.hourglass;
  if (window.CommandEnabled(ids::StartServiceCommand) ||
      window.CommandEnabled(ids::StopServiceCommand))
    ++g_watch.offered;
}

// Starts and stops an installed test service from the service menu and checks that requests with
// nothing to do say nothing. It also checks that the window paints and shows the hourglass while a
// start waits, and that the row updates in place.
TEST_F(MainWindowSystemLists, ServicesStartAndStopFromTheMenuWhileTheWindowPaints) {
  // Held for the whole test, alongside the service.
  test::FixtureProcess keepsWineAlive;
  test::InstalledTestService service(L"QuilboMenuTestSvc");
  ASSERT_TRUE(service.installed());
  ::ShowWindow(window_.hwnd(), SW_SHOW);
  PressKey(VK_F9);
  const int row = RowOfService(service.name());
  ASSERT_GE(row, 0);
  // A stopped service shows an empty state cell.
  EXPECT_EQ(Rows()[static_cast<size_t>(row)].cells[2], L"") << "stopped";
  Select(row);

  // Stopping a stopped service: nothing to do, nothing said.
  EXPECT_TRUE(window_.RunCommand(ids::StopServiceCommand));
  EXPECT_TRUE(said_.empty());

  // Resets all counters to zero and points the callback at this window.
  g_watch = {&window_};
  // The request runs inside RunCommand, so the timer's ticks are seen only if messages keep being
  // dispatched while it waits.
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 100, &WatchTick);
  EXPECT_TRUE(window_.RunCommand(ids::StartServiceCommand));
  ::KillTimer(nullptr, timer);
  // Cleared so any tick still queued after KillTimer does nothing.
  g_watch.window = nullptr;
  EXPECT_TRUE(said_.empty()) << win::Narrow(said_.empty() ? L"" : said_[0]);
  // The service must be running within 100 ms of RunCommand's return.
  EXPECT_TRUE(service.WaitForState(SERVICE_RUNNING, 100));
  EXPECT_GE(g_watch.ticks, 1);
  // Every tick saw its earlier invalidation painted and the hourglass shown, and no tick found
  // start or stop offered.
  EXPECT_EQ(g_watch.painted, g_watch.ticks);
  EXPECT_EQ(g_watch.hourglass, g_watch.ticks);
  EXPECT_EQ(g_watch.offered, 0);
  EXPECT_FALSE(window_.HourglassShown());

  // The row shows the new state at once and stays the selected one.
  const int started = RowOfService(service.name());
  ASSERT_GE(started, 0);
  EXPECT_EQ(Rows()[static_cast<size_t>(started)].cells[2], L"Gestartet");
  EXPECT_EQ(window_.Views()->SelectedGeneralRow(), started);
  // Starting a service that already runs says nothing.
  EXPECT_TRUE(window_.RunCommand(ids::StartServiceCommand));
  EXPECT_TRUE(said_.empty()) << "a running service counts as started";

  // A paused service is neither stopped nor running: the start fails with the reason.
  ASSERT_TRUE(service.Control(SERVICE_CONTROL_PAUSE));
  ASSERT_TRUE(service.WaitForState(SERVICE_PAUSED));
  EXPECT_TRUE(window_.RunCommand(ids::StartServiceCommand));
  ASSERT_EQ(said_.size(), 1u);
  EXPECT_EQ(said_[0], L"Der Dienst konnte nicht gestartet werden(" +
                          win::SystemErrorText(ERROR_SERVICE_CANNOT_ACCEPT_CTRL) + L")");
  // Continued so the stop below starts from a running service.
  ASSERT_TRUE(service.Control(SERVICE_CONTROL_CONTINUE));
  ASSERT_TRUE(service.WaitForState(SERVICE_RUNNING));

  // Stopping adds no message, so the count stays at the one from the paused start.
  EXPECT_TRUE(window_.RunCommand(ids::StopServiceCommand));
  EXPECT_EQ(said_.size(), 1u);
  EXPECT_TRUE(service.WaitForState(SERVICE_STOPPED, 100));
  const int stopped = RowOfService(service.name());
  ASSERT_GE(stopped, 0);
  EXPECT_EQ(Rows()[static_cast<size_t>(stopped)].cells[2], L"");
  EXPECT_EQ(window_.Views()->SelectedGeneralRow(), stopped);
}

// A service installed with an executable that does not exist: its start fails, the English message
// carries the system's reason in parentheses, and the hourglass is gone afterwards.
TEST_F(MainWindowSystemLists, AServiceThatCannotStartIsSaidWithTheSystemsReason) {
  test::FixtureProcess keepsWineAlive;
  test::InstalledTestService service(L"QuilboMenuBrokenSvc",
                                     test::BinDir() + L"\\no_such_program.exe");
  ASSERT_TRUE(service.installed());
  win::SwitchLanguage(Language::English);
  PressKey(VK_F9);
  Select(RowOfService(service.name()));
  EXPECT_TRUE(window_.RunCommand(ids::StartServiceCommand));
  ASSERT_EQ(said_.size(), 1u);
  EXPECT_EQ(said_[0].rfind(L"Unable to Start this Service(", 0), 0u) << win::Narrow(said_[0]);
  // Longer than the lead with empty parentheses, so some reason text stands between them.
  EXPECT_GT(said_[0].size(), std::wstring(L"Unable to Start this Service()").size());
  EXPECT_FALSE(window_.HourglassShown());
}

}  // namespace
}  // namespace quilbo
