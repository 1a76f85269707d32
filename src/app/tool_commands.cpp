// The tools: code generator, colour picker, system information, screenshot
// and the window search.
#include <windows.h>

#include "app/commands.h"
#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "app/window_views.h"
#include "script/code_generator.h"

namespace quilbo {

namespace {

using namespace ids;

bool WindowChosen(const TfrmQuilbo& main) {
  return main.State().WindowChosen() && main.State().CurrentHandle() != nullptr;
}
// A screenshot is of the window a finished drag chose.
bool DragChoseWindow(const TfrmQuilbo& main) {
  return main.State().ViewMode() == TViewMode::vmPickWindow && !main.State().Dragging() &&
         WindowChosen(main);
}

void GenerateCode(TfrmQuilbo& main, unsigned) { main.acCodeGeneratorExecute(); }
void ShowSystemInformation(TfrmQuilbo& main, unsigned) { main.SystemInformationSpy1Click(); }
void SearchWindows(TfrmQuilbo& main, unsigned) { main.ShowWindowSearchDialog(); }

constexpr MenuId M = MenuId::Main;

constexpr Command kCommands[] = {
    {.id = CodeGeneratorCommand,
     .textKey = "tlbGenCode",
     .menu = {M, "ools1", 10},
     .button = {BarId::Standard, 70, Glyph::GenerateCode, BTNS_BUTTON, nullptr,
                "acCodeGenerator.Hint"},
     .key = {FCONTROL, 'G'},
     .enabled = WindowChosen,
     .handler = GenerateCode},
    {.id = ColorPickerCommand, .textKey = "ColorPicker1", .menu = {M, "ools1", 20}},
    {.id = SystemInformationCommand,
     .textKey = "SystemInformationSpy1",
     .menu = {M, "ools1", 30},
     .handler = ShowSystemInformation},
    {.id = ScreenshotCommand,
     .button = {BarId::Standard, 50, Glyph::Screenshot, BTNS_DROPDOWN, nullptr,
                "tbScreenShot.Hint"},
     .enabled = DragChoseWindow},
    // The dialog had no way in: Ctrl+F3 opens it.
    {.id = FindWindowCommand,
     .textKey = "Fenstersuchen1",
     .menu = {M, "Suchen1", 20},
     .key = {FCONTROL, VK_F3},
     .handler = SearchWindows},
};

}  // namespace

std::span<const Command> ToolCommands() { return kCommands; }

void TfrmQuilbo::acCodeGeneratorExecute() {
  script::CodeGeneratorRequest request;
  request.mainWindow = hwnd();
  request.currentHandle = state_.CurrentHandle();
  request.treeNodeCount = views_ ? views_->Tree().Count() : 0;
  request.regenerate = [this] { acCodeGeneratorExecute(); };
  script::acCodeGeneratorExecute(request);
}

}  // namespace quilbo
