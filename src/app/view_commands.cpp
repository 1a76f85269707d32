// What the client area shows: the window list and tree, the lists of
// processes, drivers and services, refresh and the four pick modes.
#include <windows.h>

#include "app/commands.h"
#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "app/window_views.h"
#include "core/system_facts.h"
#include "portable/system_lists.h"
#include "portable/texts/texts.h"
#include "system/driver_list.h"
#include "system/process_list.h"
#include "system/services.h"
#include "win/file_manager.h"
#include "win/modal_loop.h"
#include "win/unicode.h"

namespace quilbo {

namespace {

using namespace ids;

// Check callback for entries tied to one view mode; for example, ModeIs<TViewMode::vmProcesses>
// marks the process list entry.
template <TViewMode Mode>
bool ModeIs(const TfrmQuilbo& main) {
  return main.State().ViewMode() == Mode;
}
// The views decide which modes can refresh. Without views, the button is disabled.
bool CanRefresh(const TfrmQuilbo& main) {
  return main.Views() && main.Views()->CanRefresh(main.State().ViewMode());
}
// Enables Shift+F9 only in a pick mode, and not during a drag.
bool InPickMode(const TfrmQuilbo& main) {
  return IsPickMode(main.State().ViewMode()) && !main.State().Dragging();
}
// Present callbacks take no window, so this wraps IsTrayPresent.
bool TrayPresent() { return IsTrayPresent(); }

// These three modes are rebuilt by ShowSystemList; every other mode refreshes through the views.
bool IsSystemList(TViewMode mode) {
  return mode == TViewMode::vmProcesses || mode == TViewMode::vmDrivers ||
         mode == TViewMode::vmServices;
}

// The general list's selected row while it shows `mode`; nullptr otherwise.
const WindowViews::ListRow* SelectedRowOf(const TfrmQuilbo& main, TViewMode mode) {
  // Returns null when another mode shows, the views are absent, or the row is -1 or past the end.
  if (main.State().ViewMode() != mode || !main.Views()) return nullptr;
  const int row = main.Views()->SelectedGeneralRow();
  const auto& rows = main.Views()->GeneralRows().rows;
  if (row < 0 || static_cast<size_t>(row) >= rows.size()) return nullptr;
  return &rows[static_cast<size_t>(row)];
}
// A process row's file; a row may name it apart from its first column.
std::wstring FileOf(const WindowViews::ListRow& row) {
  // The path wins when it is set; otherwise the first cell is used. For example, an empty path
  // with cells {"a.exe", ...} gives "a.exe". With no cells either, the empty path is returned.
  return row.path.empty() && !row.cells.empty() ? row.cells[0] : row.path;
}

bool ProcessRowSelected(const TfrmQuilbo& main) {
  return SelectedRowOf(main, TViewMode::vmProcesses) != nullptr;
}
// Explorer is started only for a driver file that exists.
bool ExistingDriverFileSelected(const TfrmQuilbo& main) {
  const WindowViews::ListRow* row = SelectedRowOf(main, TViewMode::vmDrivers);
  // Needs a driver row whose path names an existing file.
  return row && IsExistingFile(row->path);
}
// One request at a time: the first one waits with the hourglass shown.
bool ServiceRowSelected(const TfrmQuilbo& main) {
  const WindowViews::ListRow* row = SelectedRowOf(main, TViewMode::vmServices);
  // Needs a service name and no hourglass, which also covers a request that is still waiting.
  return row && !row->service.empty() && !main.HourglassShown();
}

void ShowWindowList(TfrmQuilbo& main, unsigned) { main.ShowWindowListCommand(); }
// WindowTreeCommand passes false and ProcessTreeCommand passes true for the by-process tree.
void ShowWindowTree(TfrmQuilbo& main, unsigned id) {
  main.ShowWindowTreeCommand(id == ProcessTreeCommand);
}
bool LiveOn(const TfrmQuilbo& main) { return main.State().Option(ViewOption::LiveDesktop); }
void ToggleLive(TfrmQuilbo& main, unsigned) { main.ToggleOption(ViewOption::LiveDesktop); }
// ProcessListCommand and DriverListCommand pick their own lists. Every other id,
// ServiceListCommand included, picks services.
void ShowSystemList(TfrmQuilbo& main, unsigned id) {
  main.ShowSystemList(id == ProcessListCommand  ? TViewMode::vmProcesses
                      : id == DriverListCommand ? TViewMode::vmDrivers
                                                : TViewMode::vmServices);
}
// Shared by the button and F5. A system list is fetched anew; any other mode is left to the views.
void Refresh(TfrmQuilbo& main, unsigned) {
  const TViewMode mode = main.State().ViewMode();
  if (IsSystemList(mode))
    main.ShowSystemList(mode);
  else
    main.Views()->Refresh(mode);
}
void EndProcessOfRow(TfrmQuilbo& main, unsigned) { main.TerminateSelectedProcess(); }
void LocateFileOfRow(TfrmQuilbo& main, unsigned) { main.LocateSelectedFile(); }
// StartServiceCommand starts the service. StopServiceCommand, the only other entry with this
// handler, stops it.
void ChangeServiceOfRow(TfrmQuilbo& main, unsigned id) {
  main.ChangeSelectedService(id == StartServiceCommand);
}
// Chosen by keyboard or menu, the finder's mode starts without a drag.
void EnterPickMode(TfrmQuilbo& main, unsigned id) { main.EnterPickMode(id, false); }
void EnterNextPickMode(TfrmQuilbo& main, unsigned) { main.EnterNextPickMode(); }

constexpr MenuId M = MenuId::Main;
// The list buttons form a check group, so only one is down at a time, and each shows its text.
constexpr BYTE kListButton = BTNS_CHECKGROUP | BTNS_SHOWTEXT;

// Each pick button passes its own id to EnterPickMode. The four form a check group on the pick bar
// and are marked by the mode that shows.
constexpr Command kCommands[] = {
    {.id = WindowListCommand,
     .textKey = "WindowListCommand",
     .menu = {M, "ShowMenu", 10},
     .button = {BarId::Lists, 10, Glyph::Windows, kListButton, "tbWindows", "tbWindows.Hint",
                false},
     .key = {0, VK_F4},
     .checked = ModeIs<TViewMode::vmWindowList>,
     .handler = ShowWindowList},
    {.id = WindowTreeCommand,
     .textKey = "WindowTreeCommand",
     .menu = {M, "ShowMenu", 20},
     .key = {0, VK_F6},
     .handler = ShowWindowTree},
    {.id = ProcessTreeCommand,
     .textKey = "ProcessTreeCommand",
     .menu = {M, "ShowMenu", 25},
     .key = {FSHIFT, VK_F6},
     .checked = ModeIs<TViewMode::vmProcessTree>,
     .handler = ShowWindowTree},
    {.id = LiveDesktopCommand,
     .textKey = "LiveDesktopCommand",
     .menu = {M, "ViewMenu", 55, kCheckMark},
     .checked = LiveOn,
     .handler = ToggleLive},
    {.id = ProcessListCommand,
     .textKey = "mnuProcesses",
     .menu = {M, "ShowMenu", 30},
     .button = {BarId::Lists, 20, Glyph::Processes, kListButton, "tbProcesses", "tbProcesses.Hint",
                false},
     .key = {0, VK_F7},
     .checked = ModeIs<TViewMode::vmProcesses>,
     .handler = ShowSystemList},
    {.id = DriverListCommand,
     .textKey = "mnuDrivers",
     .menu = {M, "ShowMenu", 40},
     .button = {BarId::Lists, 30, Glyph::Drivers, kListButton, "tbDrivers", "tbDrivers.Hint",
                false},
     .key = {0, VK_F8},
     .checked = ModeIs<TViewMode::vmDrivers>,
     .handler = ShowSystemList},
    {.id = ServiceListCommand,
     .textKey = "mnuServices",
     .menu = {M, "ShowMenu", 50},
     .button = {BarId::Lists, 40, Glyph::Services, kListButton, "TbServices", "TbServices.Hint",
                false},
     .key = {0, VK_F9},
     .checked = ModeIs<TViewMode::vmServices>,
     .handler = ShowSystemList},
    // Only where a notification area exists.
    {.id = TrayIconsCommand,
     .textKey = "TrayIconsCommand",
     .menu = {M, "ShowMenu", 60},
     .button = {BarId::Lists, 50, Glyph::Services, BTNS_BUTTON | BTNS_SHOWTEXT, "tbTrayIcons",
                nullptr, false},
     .present = TrayPresent},
    // The button is offered where the views say; the key refreshes whatever shows.
    {.id = RefreshCommand,
     .button = {BarId::Standard, 40, Glyph::Refresh, BTNS_BUTTON, nullptr, "acRefresh"},
     .enabled = CanRefresh,
     .handler = Refresh},
    {.id = RefreshKeyCommand, .key = {0, VK_F5}, .handler = Refresh},

    {.id = PickWindowCommand,
     .button = {BarId::Pick, 10, Glyph::PickWindow, BTNS_CHECKGROUP, "btnPickWin",
                "btnPickWin.Hint"},
     .checked = ModeIs<TViewMode::vmPickWindow>,
     .handler = EnterPickMode},
    {.id = ForegroundModeCommand,
     .button = {BarId::Pick, 20, Glyph::ForegroundWindow, BTNS_CHECKGROUP, "btnVordergrund",
                "btnVordergrund.Hint"},
     .checked = ModeIs<TViewMode::vmForeground>,
     .handler = EnterPickMode},
    {.id = FollowFocusCommand,
     .button = {BarId::Pick, 30, Glyph::FollowFocus, BTNS_CHECKGROUP, "btnFollowFocus",
                "btnFollowFocus.Hint"},
     .checked = ModeIs<TViewMode::vmFollowFocus>,
     .handler = EnterPickMode},
    {.id = UnderMouseCommand,
     .button = {BarId::Pick, 40, Glyph::UnderMouse, BTNS_CHECKGROUP, "btnUnterMaus",
                "btnUnterMaus.Hint"},
     .checked = ModeIs<TViewMode::vmUnderMouse>,
     .handler = EnterPickMode},
    // F9 itself lists the services; the next pick mode is one Shift away.
    {.id = NextPickModeCommand,
     .key = {FSHIFT, VK_F9},
     .enabled = InPickMode,
     .handler = EnterNextPickMode},

    {.id = TerminateListedProcessCommand,
     .textKey = "TerminateListedProcessCommand",
     .menu = {MenuId::ProcessList, nullptr, 10},
     .enabled = ProcessRowSelected,
     .handler = EndProcessOfRow},
    {.id = LocateProcessFileCommand,
     .textKey = "LocateProcessFileCommand",
     .menu = {MenuId::ProcessList, nullptr, 20},
     .enabled = ProcessRowSelected,
     .handler = LocateFileOfRow},
    {.id = LocateDriverFileCommand,
     .textKey = "LocateDriverFileCommand",
     .menu = {MenuId::DriverList, nullptr, 10},
     .enabled = ExistingDriverFileSelected,
     .handler = LocateFileOfRow},
    {.id = StopServiceCommand,
     .textKey = "StopServiceCommand",
     .menu = {MenuId::ServiceList, nullptr, 10},
     .enabled = ServiceRowSelected,
     .handler = ChangeServiceOfRow},
    {.id = StartServiceCommand,
     .textKey = "StartServiceCommand",
     .menu = {MenuId::ServiceList, nullptr, 20},
     .enabled = ServiceRowSelected,
     .handler = ChangeServiceOfRow},
};

}  // namespace

std::span<const Command> ViewCommands() { return kCommands; }

// Finds the current mode in the cycle and enters the next one; for example, vmForeground leads to
// PickWindowCommand. Outside the four pick modes no step matches, and nothing changes.
void TfrmQuilbo::EnterNextPickMode() {
  // Under the mouse → follow focus → foreground → pick → under the mouse;
  // pick is entered without a drag, so its timer stays stopped.
  static constexpr struct {
    TViewMode from;
    unsigned to;
  } kCycle[] = {{TViewMode::vmUnderMouse, FollowFocusCommand},
                {TViewMode::vmFollowFocus, ForegroundModeCommand},
                {TViewMode::vmForeground, PickWindowCommand},
                {TViewMode::vmPickWindow, UnderMouseCommand}};
  for (const auto& step : kCycle)
    if (step.from == state_.ViewMode()) {
      EnterPickMode(step.to, false);
      return;
    }
}

}  // namespace quilbo

namespace quilbo {

// Resets the view state first, then lists the windows with the invisible-windows check as it
// currently stands.
void TfrmQuilbo::ShowWindowListCommand() {
  ResetViewState();
  views_->ShowWindowList(views_->InvisibleWindowsChecked());
}

// Resets the view state before the tree is shown; byProcess chooses the tree grouped by process.
void TfrmQuilbo::ShowWindowTreeCommand(bool byProcess) {
  ResetViewState();
  // The tree fills while the window keeps answering: no hourglass.
  views_->ShowWindowTree(byProcess);
}

}  // namespace quilbo

namespace quilbo {

void TfrmQuilbo::ShowSystemList(TViewMode mode) {
  // Any mode other than the three system lists is ignored.
  if (!IsSystemList(mode)) return;
  // After the view change, which ends a running window list fill and with it
  // that fill's hourglass; off again also when the fill fails.
  StartListCommand(mode);
  // The services are no windows: their list puts the icon bar away until the
  // next chosen window.
  if (mode == TViewMode::vmServices) ShowIconBar(false);
  // Turns the hourglass on when made and off when it leaves scope, so a list call that throws
  // still ends the hourglass.
  struct Hourglass {
    TfrmQuilbo& main;
    explicit Hourglass(TfrmQuilbo& m) : main(m) { main.ShowHourglass(true); }
    ~Hourglass() { main.ShowHourglass(false); }
  } hourglass(*this);
  // Maps the mode to its list kind, which then picks both the rows and their columns.
  const SystemList list = mode == TViewMode::vmProcesses ? SystemList::Processes
                          : mode == TViewMode::vmDrivers ? SystemList::Drivers
                                                         : SystemList::Services;
  std::vector<system::SystemListRow> rows =
      list == SystemList::Processes ? system::ProcessListRows(system::ListProcessEntries())
      : list == SystemList::Drivers ? system::DriverListRows(system::ListDriverEntries())
                                    : system::ServiceListRows(system::ListWin32Services());
  std::vector<WindowViews::ListColumn> columns;
  // Each caption is looked up by key in the main window texts and widened; widths pass through as
  // given.
  for (const ListColumn& column : SystemListColumns(list, system::kDriverAddressDigits))
    columns.push_back({win::Widen(texts::kMainWindow.Text(column.captionKey)), column.width});
  std::vector<WindowViews::ListRow> shown;
  shown.reserve(rows.size());
  // The local rows are moved from, since they are not read again.
  for (system::SystemListRow& row : rows)
    shown.push_back({.cells = std::move(row.columns),
                     .image = row.icon,
                     .path = std::move(row.file),
                     .service = std::move(row.serviceName)});
  views_->FillGeneralList(columns, shown);
}

// A process row is located through FileOf, which falls back to the first cell. A driver row is
// located only by its path, wrapped in a SystemListRow for LocateDriverFile. If neither mode shows
// a selected row, nothing happens.
void TfrmQuilbo::LocateSelectedFile() {
  if (const WindowViews::ListRow* row = SelectedRowOf(*this, TViewMode::vmProcesses)) {
    win::ShowFileInFileManager(FileOf(*row), launchFileManager_);
  } else if (const WindowViews::ListRow* driver = SelectedRowOf(*this, TViewMode::vmDrivers)) {
    system::SystemListRow file;
    file.file = driver->path;
    system::LocateDriverFile(file, launchFileManager_);
  }
}

void TfrmQuilbo::ChangeSelectedService(bool start) {
  const WindowViews::ListRow* row = SelectedRowOf(*this, TViewMode::vmServices);
  // Follows the same rule as ServiceRowSelected: no second request while the hourglass shows.
  if (!row || row->service.empty() || hourglass_) return;
  // Copied: the list may be rebuilt while the request waits.
  const std::wstring service = row->service;
  const ServiceRequest request = start ? ServiceRequest::Start : ServiceRequest::Stop;
  bool quitting = false;
  ShowHourglass(true);
  const system::ServiceOutcome outcome =
      system::ChangeServiceAndWait(request, service, [&quitting](DWORD milliseconds) {
        if (!quitting) quitting = !win::WaitHandlingMessages(milliseconds);
      });
  // Turned off before the checks below, so an early return still leaves the hourglass off.
  ShowHourglass(false);
  // The program ending meanwhile has nobody left to tell.
  if (quitting || !::IsWindow(hwnd())) return;
  // The rows show the state the request left, the service's row stays selected.
  if (state_.ViewMode() == TViewMode::vmServices) {
    // The views may have changed during the wait, so the list is rebuilt only if the services
    // still show. Every row carrying the service's name is then selected.
    ShowSystemList(TViewMode::vmServices);
    const auto& rows = views_->GeneralRows().rows;
    for (size_t at = 0; at < rows.size(); ++at)
      if (rows[at].service == service)
        views_->SelectRow(views_->GeneralList(), static_cast<int>(at));
  }
  // A reached outcome stays silent. Otherwise the failure text for the request is shown in the
  // current language.
  if (outcome.reached) return;
  Say(system::ServiceFailureText(request, outcome, CurrentLanguage()));
}

}  // namespace quilbo
