// The tools: code generator, colour picker, system information, screenshot,
// the icon bar and the window search.
#include <windows.h>

#include "app/commands.h"
#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "app/window_views.h"
#include "message_log/message_log_window.h"
#include "script/code_generator.h"
#include "tools/colour_picker.h"

namespace quilbo {

namespace {

using namespace ids;

// Needs both the state's flag and a non-null current handle.
bool WindowChosen(const TfrmQuilbo& main) {
  return main.State().WindowChosen() && main.State().CurrentHandle() != nullptr;
}
// A screenshot is of the window a finished drag chose.
bool DragChoseWindow(const TfrmQuilbo& main) {
  // Also false during a drag that has not yet ended.
  return main.State().ViewMode() == TViewMode::vmPickWindow && !main.State().Dragging() &&
         WindowChosen(main);
}
// Check state of the icon bar entry, read from the stored option.
bool IconBarOn(const TfrmQuilbo& main) { return main.State().Option(ViewOption::IconBar); }

void GenerateCode(TfrmQuilbo& main, unsigned) { main.acCodeGeneratorExecute(); }
void ShowSystemInformation(TfrmQuilbo& main, unsigned) { main.OpenSystemInformation(); }
void PickColour(TfrmQuilbo& main, unsigned) { main.OpenColourPicker(); }
// Only the drop-down's clipboard entry copies; the button face and the other entry show.
void TakeScreenshot(TfrmQuilbo& main, unsigned id) {
  main.tbtnScreenShotClick(id == ScreenshotToClipboardCommand
                               ? tools::ScreenshotDestination::Clipboard
                               : tools::ScreenshotDestination::Viewer);
}
// Goes through ToggleOption like the View switches, so the stored option and the display change
// together.
void ToggleIconBar(TfrmQuilbo& main, unsigned) { main.ToggleOption(ViewOption::IconBar); }
void SearchWindows(TfrmQuilbo& main, unsigned) { main.ShowWindowSearchDialog(); }
// The views may be absent, and then nothing counts as focused.
bool TreeNodeFocused(const TfrmQuilbo& main) {
  return main.Views() && main.Views()->FocusedNodeWindow() != nullptr;
}
// True only while the window list shows.
bool ListedWindowChosen(const TfrmQuilbo& main) {
  return main.State().ViewMode() == TViewMode::vmWindowList && WindowChosen(main);
}
// The tree and list menu entries share this handler and the next one, so they also act on the
// state's current handle.
void LogMessages(TfrmQuilbo& main, unsigned) {
  message_log::OpenMessageLog(main.hwnd(), main.State().CurrentHandle());
}
void SendMessageTo(TfrmQuilbo& main, unsigned) {
  message_log::OpenSendMessage(main.hwnd(), main.State().CurrentHandle());
}

constexpr MenuId M = MenuId::Main;

// The screenshot button is a drop-down tied to MenuId::Screenshot, the menu that holds the
// clipboard and view entries. All three entries share TakeScreenshot and the DragChoseWindow
// check.
constexpr Command kCommands[] = {
    {.id = CodeGeneratorCommand,
     .textKey = "tlbGenCode",
     .menu = {M, "ToolsMenu", 10},
     .button = {BarId::Standard, 70, Glyph::GenerateCode, BTNS_BUTTON, nullptr,
                "acCodeGenerator.Hint"},
     .key = {FCONTROL, 'G'},
     .enabled = WindowChosen,
     .handler = GenerateCode},
    {.id = ColorPickerCommand,
     .textKey = "ColorPickerCommand",
     .menu = {M, "ToolsMenu", 20},
     .handler = PickColour},
    {.id = SystemInformationCommand,
     .textKey = "SystemInformationCommand",
     .menu = {M, "ToolsMenu", 30},
     .handler = ShowSystemInformation},
    {.id = ScreenshotCommand,
     .button = {BarId::Standard, 50, Glyph::Screenshot, BTNS_DROPDOWN, nullptr, "tbScreenShot.Hint",
                true, MenuId::Screenshot},
     .enabled = DragChoseWindow,
     .handler = TakeScreenshot},
    {.id = ScreenshotToClipboardCommand,
     .textKey = "ScreenshotToClipboardCommand",
     .menu = {MenuId::Screenshot, nullptr, 10, kDefaultEntry},
     .enabled = DragChoseWindow,
     .handler = TakeScreenshot},
    {.id = ScreenshotViewCommand,
     .textKey = "ScreenshotViewCommand",
     .menu = {MenuId::Screenshot, nullptr, 20},
     .enabled = DragChoseWindow,
     .handler = TakeScreenshot},
    {.id = IconBarCommand,
     .textKey = "mnuWinIconsBar",
     .menu = {M, "ViewMenu", 50, kCheckMark},
     .key = {FALT, 'I'},
     .checked = IconBarOn,
     .handler = ToggleIconBar},
    {.id = MessageLogCommand,
     .textKey = "MessageLogCommand",
     .menu = {M, "ToolsMenu", 40, kSeparatorBefore},
     .button = {BarId::Standard, 75, Glyph::List, BTNS_BUTTON, nullptr, "MessageLogCommand.Hint"},
     .key = {FCONTROL, 'M'},
     .enabled = WindowChosen,
     .handler = LogMessages},
    {.id = SendMessageCommand,
     .textKey = "SendMessageCommand",
     .menu = {M, "ToolsMenu", 50},
     .enabled = WindowChosen,
     .handler = SendMessageTo},
    {.id = MessageLogTreeCommand,
     .textKey = "MessageLogCommand",
     .menu = {MenuId::Tree, nullptr, 70, kSeparatorBefore},
     .enabled = TreeNodeFocused,
     .handler = LogMessages},
    {.id = SendMessageTreeCommand,
     .textKey = "SendMessageCommand",
     .menu = {MenuId::Tree, nullptr, 71},
     .enabled = TreeNodeFocused,
     .handler = SendMessageTo},
    {.id = MessageLogListCommand,
     .textKey = "MessageLogCommand",
     .menu = {MenuId::WindowList, nullptr, 60, kSeparatorBefore},
     .enabled = ListedWindowChosen,
     .handler = LogMessages},
    // The dialog had no way in: Ctrl+F3 opens it.
    {.id = FindWindowCommand,
     .textKey = "FindWindowCommand",
     .menu = {M, "EditMenu", 20},
     .key = {FCONTROL, VK_F3},
     .handler = SearchWindows},
};

}  // namespace

// Returns a span over the static table, valid for the life of the program.
std::span<const Command> ToolCommands() { return kCommands; }

// Builds the generator's request from this window; without views, the tree count is 0. The
// regenerate callback runs this method again, so each new request picks up the handle that is
// current at that moment.
void TfrmQuilbo::acCodeGeneratorExecute() {
  script::CodeGeneratorRequest request;
  request.mainWindow = hwnd();
  request.currentHandle = state_.CurrentHandle();
  request.treeNodeCount = views_ ? views_->Tree().Count() : 0;
  request.regenerate = [this] { acCodeGeneratorExecute(); };
  script::acCodeGeneratorExecute(request);
}

// Pauses the pick timer for the whole run of showModal and restarts it after showModal returns.
void TfrmQuilbo::WithPickTimerStopped(const std::function<void()>& showModal) {
  // A modal tool hides this window; nothing may pick behind its back meanwhile.
  PausePickTimer(true);
  showModal();
  PausePickTimer(false);
}

void TfrmQuilbo::OpenColourPicker() {
  // The colour picker runs modally while picking is paused.
  WithPickTimerStopped([this] { tools::ShowColorPicker(hwnd()); });
}

}  // namespace quilbo
