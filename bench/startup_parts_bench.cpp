// What each step of Quilbo's start costs: the steps wWinMain takes, in its
// order, in one fresh process, with the time and the working set each adds;
// then what the object inspector, made when first shown, would add.
// Every step runs once per process (a second run would find the caches
// warm): start it several times and take the medians. The process stays a
// console program; the windows are the same.
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

#include "app/main_window.h"
#include "app/window_views.h"
#include "inspector/object_inspector.h"
#include "portable/skins.h"
#include "settings/settings_file.h"
#include "win/skin_switch.h"

namespace {

double NowMs() {
  LARGE_INTEGER frequency, counter;
  ::QueryPerformanceFrequency(&frequency);
  ::QueryPerformanceCounter(&counter);
  return static_cast<double>(counter.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

double WorkingSetMb() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters)) return 0;
  return static_cast<double>(counters.WorkingSetSize) / (1024.0 * 1024.0);
}

// Serves the messages that wait, as the loop would between the steps.
void Pump() {
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

int Run() {
  using namespace quilbo;
  struct Step {
    const char* name;
    std::function<bool()> run;
  };
  auto store = settings::SettingsStore::ForThisProgram();
  Settings loaded;
  TfrmQuilbo mainWindow;
  TfrmOI inspector;
  TfrmOI::Host host;
  const Step steps[] = {
      {"common controls",
       [] {
         INITCOMMONCONTROLSEX icc{sizeof icc,
                                  ICC_WIN95_CLASSES | ICC_COOL_CLASSES | ICC_BAR_CLASSES};
         return ::InitCommonControlsEx(&icc) != FALSE;
       }},
      {"settings and skin",
       [&] {
         store.DetectLocation();
         loaded = store.LoadSettings();
         win::SwitchSkin(StartSkin(std::nullopt, store.SavesSettings(), loaded.skin));
         return true;
       }},
      {"main window created",
       [&] {
         mainWindow.PresetSettings(loaded);
         return TfrmQuilbo::RegisterClass() && mainWindow.Create();
       }},
      {"settings applied",
       [&] {
         mainWindow.UseSettings(&store);
         mainWindow.ApplySettings(loaded);
         return true;
       }},
      {"shown and painted",
       [&] {
         ::ShowWindow(mainWindow.hwnd(), SW_SHOWNORMAL);
         ::UpdateWindow(mainWindow.hwnd());
         Pump();
         return true;
       }},
      // Made when first needed, since hidden at start: what each would add.
      {"(tree pictures drawn)", [&] { return mainWindow.Views()->TreeImages() != nullptr; }},
      {"(object inspector made)",
       [&] {
         host.mainWindow = mainWindow.hwnd();
         return inspector.Create(host);
       }},
  };
  const double start = NowMs();
  double before = start, set = WorkingSetMb();
  std::printf("%-26s %9s %9s\n", "step", "ms", "MB added");
  std::printf("%-26s %9s %9.1f\n", "(process so far)", "", set);
  for (const Step& step : steps) {
    const bool ok = step.run();
    const double now = NowMs(), after = WorkingSetMb();
    std::printf("%-26s %9.1f %9.1f%s\n", step.name, now - before, after - set,
                ok ? "" : "  (failed)");
    before = now;
    set = after;
  }
  std::printf("%-26s %9.1f %9.1f MB in all\n", "all steps", before - start, set);
  ::DestroyWindow(mainWindow.hwnd());
  return 0;
}

}  // namespace

int main() {
  try {
    return Run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_startup_parts: %s\n", e.what());
    return 1;
  }
}
