// What the client area shows: the window list and tree, the lists of
// processes, drivers and services, refresh and the four pick modes.
#include <windows.h>

#include "app/commands.h"
#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "app/window_views.h"
#include "core/system_facts.h"

namespace quilbo {

namespace {

using namespace ids;

template <TViewMode Mode>
bool ModeIs(const TfrmQuilbo& main) {
  return main.State().ViewMode() == Mode;
}
bool CanRefresh(const TfrmQuilbo& main) {
  return main.Views() && main.Views()->CanRefresh(main.State().ViewMode());
}
bool InPickMode(const TfrmQuilbo& main) {
  return IsPickMode(main.State().ViewMode()) && !main.State().Dragging();
}
bool TrayPresent() { return IsTrayPresent(); }

void ShowWindowList(TfrmQuilbo& main, unsigned) { main.ShowWindowListCommand(); }
void ShowWindowTree(TfrmQuilbo& main, unsigned) { main.ShowWindowTreeCommand(); }
void Refresh(TfrmQuilbo& main, unsigned) { main.Views()->Refresh(main.State().ViewMode()); }
// Chosen by keyboard or menu, the finder's mode starts without a drag.
void EnterPickMode(TfrmQuilbo& main, unsigned id) { main.EnterPickMode(id, false); }
void EnterNextPickMode(TfrmQuilbo& main, unsigned) { main.EnterNextPickMode(); }

constexpr MenuId M = MenuId::Main;
constexpr BYTE kListButton = BTNS_CHECKGROUP | BTNS_SHOWTEXT;

constexpr Command kCommands[] = {
    {.id = WindowListCommand,
     .textKey = "Fenster1",
     .menu = {M, "Anzeigen1", 10},
     .button = {BarId::Lists, 10, Glyph::Windows, kListButton, "tbWindows", "tbWindows.Hint",
                false},
     .key = {0, VK_F4},
     .checked = ModeIs<TViewMode::vmWindowList>,
     .handler = ShowWindowList},
    {.id = WindowTreeCommand,
     .textKey = "FensterControls1",
     .menu = {M, "Anzeigen1", 20},
     .key = {0, VK_F6},
     .handler = ShowWindowTree},
    {.id = ProcessListCommand,
     .textKey = "mnuProcesses",
     .menu = {M, "Anzeigen1", 30},
     .button = {BarId::Lists, 20, Glyph::Processes, kListButton, "tbProcesses", "tbProcesses.Hint",
                false},
     .key = {0, VK_F7},
     .checked = ModeIs<TViewMode::vmProcesses>},
    {.id = DriverListCommand,
     .textKey = "mnuDrivers",
     .menu = {M, "Anzeigen1", 40},
     .button = {BarId::Lists, 30, Glyph::Drivers, kListButton, "tbDrivers", "tbDrivers.Hint",
                false},
     .key = {0, VK_F8},
     .checked = ModeIs<TViewMode::vmDrivers>},
    {.id = ServiceListCommand,
     .textKey = "mnuServices",
     .menu = {M, "Anzeigen1", 50},
     .button = {BarId::Lists, 40, Glyph::Services, kListButton, "TbServices", "TbServices.Hint",
                false},
     .key = {0, VK_F9},
     .checked = ModeIs<TViewMode::vmServices>},
    // Only where a notification area exists.
    {.id = TrayIconsCommand,
     .textKey = "TrayIcons1",
     .menu = {M, "Anzeigen1", 60},
     .button = {BarId::Lists, 50, Glyph::Services, BTNS_BUTTON | BTNS_SHOWTEXT, "tbTrayIcons",
                nullptr, false},
     .present = TrayPresent},
    {.id = RefreshCommand,
     .button = {BarId::Standard, 40, Glyph::Refresh, BTNS_BUTTON, nullptr, "acRefresh"},
     .key = {0, VK_F5},
     .enabled = CanRefresh,
     .handler = Refresh},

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
};

}  // namespace

std::span<const Command> ViewCommands() { return kCommands; }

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

void TfrmQuilbo::ShowWindowListCommand() {
  treeHasMenu_ = false;
  ::KillTimer(hwnd(), kPickTimer);
  ResetViewState();
  views_->ShowWindowList(views_->InvisibleWindowsChecked());
}

void TfrmQuilbo::ShowWindowTreeCommand() {
  ::KillTimer(hwnd(), kPickTimer);
  ResetViewState();
  // The tree fills while the window keeps answering: no hourglass.
  views_->ShowWindowTree();
}

}  // namespace quilbo
