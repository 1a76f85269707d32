// What the user does to a chosen window: close it, end its process, keep it
// on top, and the tree's and the window list's context menus.
#include <windows.h>
// after windows.h
#include <commctrl.h>

#include "app/commands.h"
#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "app/window_views.h"
#include "core/window_actions.h"
#include "core/window_data.h"
#include "core/window_system.h"
#include "portable/texts/texts.h"
#include "win/clipboard.h"
#include "win/unicode.h"

namespace quilbo {

namespace {

using namespace ids;

HWND Current(const TfrmQuilbo& main) { return main.State().CurrentHandle(); }

// The window list's entries act on the row the user pointed at, never on a
// window chosen before: a right-click below the last row leaves none.
HWND SelectedRowWindow(const TfrmQuilbo& main) {
  return main.Views() ? main.Views()->SelectedListedWindow() : nullptr;
}
bool ListRowSelected(const TfrmQuilbo& main) { return SelectedRowWindow(main) != nullptr; }
// The Actions menu's entry closes the current window: the row's, or the
// control chosen in the tree "Fenster Controls anzeigen" opened from it.
bool ListedWindowChosen(const TfrmQuilbo& main) {
  return main.State().ViewMode() == TViewMode::vmWindowList && main.State().WindowChosen() &&
         Current(main) && ListRowSelected(main);
}
bool ProcessRowSelected(const TfrmQuilbo& main) {
  return main.State().ViewMode() == TViewMode::vmProcesses && main.Views() &&
         main.Views()->SelectedGeneralRow() >= 0;
}
// The topmost toggle acts on top-level windows only.
bool TopLevelChosen(const TfrmQuilbo& main) {
  const HWND window = Current(main);
  return main.State().WindowChosen() && window && ::IsWindow(window) &&
         !(::GetWindowLongW(window, GWL_STYLE) & WS_CHILD);
}
// "Fenster Controls anzeigen" needs a window with controls.
bool HasControls(const TfrmQuilbo& main) {
  return Current(main) && ::GetWindow(Current(main), GW_CHILD) != nullptr;
}
bool TreeNodeFocused(const TfrmQuilbo& main) {
  return main.Views() && main.Views()->FocusedNodeWindow() != nullptr;
}

void CloseChosenWindow(TfrmQuilbo& main, unsigned) { main.CloseListedWindow(Current(main)); }
void CloseRowWindow(TfrmQuilbo& main, unsigned) { main.CloseListedWindow(SelectedRowWindow(main)); }
void EndProcessOfRow(TfrmQuilbo& main, unsigned) { main.TerminateSelectedProcess(); }
void ToggleTopMostOfChosen(TfrmQuilbo& main, unsigned) { quilbo::ToggleTopMost(Current(main)); }
void CopyFact(TfrmQuilbo& main, unsigned id) { main.CopyWindowFact(id); }
// Each needs its window to exist and does nothing otherwise.
void Flash(TfrmQuilbo& main, unsigned) {
  if (::IsWindow(Current(main))) FlashControl(Current(main));
}
void ToggleEnabledOfChosen(TfrmQuilbo& main, unsigned) { quilbo::ToggleEnabled(Current(main)); }
void ToggleVisibleOfChosen(TfrmQuilbo& main, unsigned) { quilbo::ToggleVisible(Current(main)); }
void CloseChosenControl(TfrmQuilbo& main, unsigned) { quilbo::CloseControl(Current(main)); }
void ReadText(TfrmQuilbo& main, unsigned id) { main.ReadControlText(id); }
void ShowRowWindow(TfrmQuilbo& main, unsigned) {
  const HWND window = SelectedRowWindow(main);
  if (!::IsWindow(window)) return;
  // A hung window would stop this one inside ShowWindow; the flash only
  // points at a window that did come to the front.
  const ActionResult shown = ShowInFront(window);
  if (shown == ActionResult::Done) FlashWindowPosition(window);
  const char* why = shown == ActionResult::NotInFront     ? "ShowNotInFront"
                    : shown == ActionResult::NotAnswering ? "ShowNotAnswering"
                                                          : nullptr;
  if (why)
    ::MessageBoxW(main.hwnd(), win::Widen(texts::kMainWindow.Text(why)).c_str(), L"Quilbo",
                  MB_OK | MB_ICONINFORMATION);
}
void OpenChildWindows(TfrmQuilbo& main, unsigned) { main.ShowChildWindows(); }

constexpr MenuId M = MenuId::Main;
constexpr MenuId T = MenuId::Tree;
constexpr MenuId L = MenuId::WindowList;

constexpr Command kCommands[] = {
    {.id = CloseWindowCommand,
     .textKey = "MenFensterSchliessen",
     .menu = {M, "ActionsMenu", 10},
     .enabled = ListedWindowChosen,
     .handler = CloseChosenWindow},
    {.id = TerminateProcessCommand,
     .textKey = "MenProzessbeenden",
     .menu = {M, "ActionsMenu", 20},
     .enabled = ProcessRowSelected,
     .handler = EndProcessOfRow},
    {.id = TopMostCommand,
     .button = {BarId::Standard, 60, Glyph::TopMost, BTNS_BUTTON, nullptr, "tbTopMost.Hint"},
     .enabled = TopLevelChosen,
     .handler = ToggleTopMostOfChosen},
    // The key works whatever the button's state; a handle that is no window does nothing.
    {.id = TopMostKeyCommand, .key = {FALT, 'T'}, .handler = ToggleTopMostOfChosen},

    {.id = CopyNodeTitleCommand,
     .textKey = "CopyTitleCommand",
     .menu = {T, "CopyMenu", 10},
     .enabled = TreeNodeFocused,
     .handler = CopyFact},
    {.id = CopyNodeClassCommand,
     .textKey = "CopyClassCommand",
     .menu = {T, "CopyMenu", 20},
     .enabled = TreeNodeFocused,
     .handler = CopyFact},
    {.id = CopyNodeHandleCommand,
     .textKey = "CopyHandleCommand",
     .menu = {T, "CopyMenu", 30},
     .enabled = TreeNodeFocused,
     .handler = CopyFact},
    {.id = FlashControlCommand,
     .textKey = "FlashControlCommand",
     .menu = {T, nullptr, 20},
     .enabled = TreeNodeFocused,
     .handler = Flash},
    {.id = ToggleEnabledCommand,
     .textKey = "ToggleEnabledCommand",
     .menu = {T, nullptr, 30},
     .handler = ToggleEnabledOfChosen},
    {.id = ToggleVisibleCommand,
     .textKey = "ToggleVisibleCommand",
     .menu = {T, nullptr, 40},
     .handler = ToggleVisibleOfChosen},
    {.id = CloseControlCommand,
     .textKey = "CloseControlCommand",
     .menu = {T, nullptr, 50},
     .enabled = TreeNodeFocused,
     .handler = CloseChosenControl},
    {.id = ReadTextAutoCommand,
     .textKey = "ReadTextAutoCommand",
     .menu = {T, "ReadControlTextMenu", 10},
     .enabled = TreeNodeFocused,
     .handler = ReadText},
    {.id = ReadAsMemoCommand,
     .textKey = "ReadAsMemoCommand",
     .menu = {T, "ReadControlTextMenu", 20},
     .enabled = TreeNodeFocused,
     .handler = ReadText},
    {.id = ReadAsListBoxCommand,
     .textKey = "ReadAsListBoxCommand",
     .menu = {T, "ReadControlTextMenu", 30},
     .enabled = TreeNodeFocused,
     .handler = ReadText},
    {.id = ReadAsListViewCommand,
     .textKey = "ReadAsListViewCommand",
     .menu = {T, "ReadControlTextMenu", 40},
     .enabled = TreeNodeFocused,
     .handler = ReadText},
    {.id = ReadAsTreeViewCommand,
     .textKey = "ReadAsTreeViewCommand",
     .menu = {T, "ReadControlTextMenu", 50},
     .enabled = TreeNodeFocused,
     .handler = ReadText},

    {.id = CopyTitleCommand,
     .textKey = "CopyTitleCommand",
     .menu = {L, "CopyMenu", 10},
     .handler = CopyFact},
    {.id = CopyClassCommand,
     .textKey = "CopyClassCommand",
     .menu = {L, "CopyMenu", 20},
     .handler = CopyFact},
    {.id = CopyHandleCommand,
     .textKey = "CopyHandleCommand",
     .menu = {L, "CopyMenu", 30},
     .handler = CopyFact},
    {.id = ShowWindowCommand,
     .textKey = "ShowWindowCommand",
     .menu = {L, nullptr, 20},
     .enabled = ListRowSelected,
     .handler = ShowRowWindow},
    {.id = CloseListedWindowCommand,
     .textKey = "MenFensterSchliessen",
     .menu = {L, nullptr, 30},
     .enabled = ListRowSelected,
     .handler = CloseRowWindow},
    {.id = ShowChildWindowsCommand,
     .textKey = "ShowChildWindowsCommand",
     .menu = {L, nullptr, 40, kSeparatorBefore},
     .enabled = HasControls,
     .handler = OpenChildWindows},
};

}  // namespace

std::span<const Command> ActionCommands() { return kCommands; }

void TfrmQuilbo::CopyWindowFact(unsigned id) {
  std::wstring text;
  if (id == CopyNodeTitleCommand || id == CopyNodeClassCommand || id == CopyNodeHandleCommand) {
    // From the tree's focused node: the class as the node stores it.
    const int focused = views_->TreeControl().FocusedNode();
    if (focused < 0 || static_cast<size_t>(focused) >= views_->Tree().Count()) return;
    const TTreeData& data = views_->Tree().Node(focused).Data;
    if (id == CopyNodeTitleCommand)
      text = ReadWindowText(HandleFromValue(data.Handle));
    else if (id == CopyNodeClassCommand)
      text = win::Widen(data.ClassName);
    else
      text = std::to_wstring(data.Handle);
  } else {
    const HWND window = state_.CurrentHandle();
    if (id == CopyTitleCommand)
      text = ReadWindowText(window);
    else if (id == CopyClassCommand)
      text = GetClassNameWide(window);
    else
      text = std::to_wstring(HandleValue(window));
  }
  win::PutTextOnClipboard(hwnd(), text);
}

bool TfrmQuilbo::Ask(const std::wstring& question) {
  if (askUser_) return askUser_(question);
  return ::MessageBoxW(hwnd(), question.c_str(), L"Quilbo",
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

void TfrmQuilbo::CloseListedWindow(HWND window) {
  if (!::IsWindow(window)) return;
  // A control that ignores WM_CLOSE would cost its whole program: the user
  // is asked first, as the command line asks for --kill.
  if ((::GetWindowLongW(window, GWL_STYLE) & WS_CHILD) &&
      !Ask(win::Widen(texts::kMainWindow.Text("CloseControlQuestion"))))
    return;
  // An ended process takes its other windows along: the list is read again.
  if (CloseWindowOrProcess(window)) {
    ShowWindowListCommand();
    return;
  }
  // A window that closed leaves the list; one that stayed (it asked the user) stays.
  if (!::IsWindow(window)) views_->RemoveWindowRow(window);
}

void TfrmQuilbo::ShowChildWindows() {
  SelectWindow(state_.CurrentHandle());
  views_->ShowListPage(0);
}

void TfrmQuilbo::TerminateSelectedProcess() {
  if (state_.ViewMode() != TViewMode::vmProcesses) return;
  const int row = views_->SelectedGeneralRow();
  const auto& rows = views_->GeneralRows().rows;
  if (row < 0 || static_cast<size_t>(row) >= rows.size()) return;
  // The process list's first column is the file; a row may name it apart.
  const WindowViews::ListRow& chosen = rows[static_cast<size_t>(row)];
  const std::wstring path = chosen.path.empty() ? chosen.cells[0] : chosen.path;
  // A failure is silent; the end of the last matching process is said, and
  // so are the matches that Windows or this program cannot do without.
  const TerminationReport report = TerminateProcessesByName(path);
  std::wstring message;
  if (report.Ended)
    message = win::Widen(texts::kMainWindow.Text("IDS_87")) + path +
              win::Widen(texts::kMainWindow.Text("IDS_88"));
  if (!report.LeftAlone.empty()) {
    if (!message.empty()) message += L"\n\n";
    message += win::Widen(texts::kMainWindow.Text("ProcessesLeftAlone"));
    for (size_t k = 0; k < report.LeftAlone.size(); ++k)
      message += (k ? L", " : L"") + report.LeftAlone[k];
  }
  if (message.empty()) return;
  if (report.Ended) {
    // The row names a process that is gone: nothing is left to end there.
    views_->ClearSelection(views_->GeneralList());
  }
  Say(message);
  if (report.Ended && refreshProcessList_) refreshProcessList_();
}

}  // namespace quilbo
