// Program entry: only wires the pieces together.
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/single_instance.h"
#include "inspector/object_inspector.h"
#include "portable/command_line.h"
#include "portable/skins.h"
#include "settings/settings_file.h"
#include "settings/window_placement.h"
#include "win/skin_switch.h"
#include "win/unicode.h"

namespace {

// The arguments after the program's name.
std::vector<std::string> ProgramArguments() {
  // The split command line's first element is the program's own name and is dropped; an empty
  // split stays empty.
  std::vector<std::string> arguments =
      quilbo::SplitCommandLine(quilbo::win::Narrow(::GetCommandLineW()));
  if (!arguments.empty()) arguments.erase(arguments.begin());
  return arguments;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int showCommand) {
  using namespace quilbo;
  try {
    // A second start ends here with 0. If the check throws, its message is shown and the program
    // ends with 1, before the common controls or any window exist.
    if (AlreadyRunning(kInstanceBlockName, kMainWindowClass, true, true)) return 0;
  } catch (const std::exception& e) {
    ::MessageBoxW(nullptr, win::Widen(e.what()).c_str(), L"Quilbo", MB_ICONERROR);
    return 1;
  }

  // The common control classes are registered before the settings choose a skin and before any
  // window is created.
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES | ICC_COOL_CLASSES | ICC_BAR_CLASSES};
  ::InitCommonControlsEx(&icc);

  // The settings file and the command line decide the skin before any window
  // is drawn.
  auto store = settings::SettingsStore::ForThisProgram();
  // The location must be detected before LoadSettings reads the file there.
  store.DetectLocation();
  const Settings loaded = store.LoadSettings();
  win::SwitchSkin(
      StartSkin(CommandLineSkin(ProgramArguments()),
                store.SavesSettings(), loaded.skin));

  if (!TfrmQuilbo::RegisterClass()) return 1;
  TfrmQuilbo mainWindow;
  mainWindow.PresetSettings(loaded);
  if (!mainWindow.Create()) return 1;
  mainWindow.UseSettings(&store);

  // Made when first shown: a hidden inspector costs the start nothing.
  std::unique_ptr<TfrmOI> inspector;
  // The maker captures locals by reference. That holds because the message loop runs inside this
  // function, and inspector, declared after mainWindow, is destroyed first. A failed Create resets
  // the pointer, so the maker hands back null.
  mainWindow.SetInspectorMaker([&mainWindow, &inspector]() -> TfrmOI* {
    TfrmOI::Host host;
    host.mainWindow = mainWindow.hwnd();
    host.setCurrentHandle = [&mainWindow](HWND h) { mainWindow.OnInspectorChoseWindow(h); };
    host.viewText = [&mainWindow](const std::wstring& caption, const std::wstring& text) {
      mainWindow.ViewTextInViewer(caption, text);
    };
    inspector = std::make_unique<TfrmOI>();
    if (!inspector->Create(host)) inspector.reset();
    return inspector.get();
  });
  mainWindow.ApplySettings(loaded);
  // A stored placement replaces the show command the program was started with.
  if (auto placement = store.LoadPlacement())
    showCommand = settings::RestorePlacement(mainWindow.hwnd(), *placement);

  ::ShowWindow(mainWindow.hwnd(), showCommand);
  ::UpdateWindow(mainWindow.hwnd());

  MSG msg;
  // GetMessageW returns 0 on WM_QUIT and -1 on error, and both end the loop.
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    // A message the main window handles itself is neither translated nor dispatched.
    if (mainWindow.PreTranslateMessage(&msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  // After WM_QUIT, wParam holds the exit code given to PostQuitMessage.
  return static_cast<int>(msg.wParam);
}
