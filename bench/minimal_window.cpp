// The least a window program does: register a class, create a window, show
// it, serve its messages. The start-up benchmark's yardstick for quilbo.exe.
// Built a second time as minimal_window_dlls, which also imports the DLLs
// quilbo.exe loads at start and carries its manifest (common controls 6):
// what loading them costs, apart from what Quilbo does.
#include <windows.h>

#ifdef QUILBO_BENCH_WITH_QUILBOS_DLLS
// After windows.h, which they need.
#include <commctrl.h>
#include <shellapi.h>
#endif

namespace {

#ifdef QUILBO_BENCH_WITH_QUILBOS_DLLS
// One function of each DLL, referenced and never called, keeps its import.
const void* const volatile kImports[] = {
    reinterpret_cast<const void*>(&::RegCloseKey),
    reinterpret_cast<const void*>(&::InitCommonControlsEx),
    reinterpret_cast<const void*>(&::GetStockObject),
    reinterpret_cast<const void*>(&::ShellExecuteW),
    reinterpret_cast<const void*>(&::GetFileVersionInfoSizeW),
};
#endif

LRESULT CALLBACK MinimalWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    ::PostQuitMessage(0);
    return 0;
  }
  return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
#ifdef QUILBO_BENCH_WITH_QUILBOS_DLLS
  if (!kImports[0]) return 1;
#endif
  WNDCLASSW wc{};
  wc.lpfnWndProc = MinimalWindowProc;
  wc.hInstance = instance;
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
#ifdef QUILBO_BENCH_WITH_QUILBOS_DLLS
  wc.lpszClassName = L"QuilboBenchMinimalDlls";
#else
  wc.lpszClassName = L"QuilboBenchMinimal";
#endif
  if (!::RegisterClassW(&wc)) return 1;
  HWND hwnd = ::CreateWindowExW(0, wc.lpszClassName, L"Minimal", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                CW_USEDEFAULT, 640, 480, nullptr, nullptr, instance, nullptr);
  if (!hwnd) return 1;
  ::ShowWindow(hwnd, showCommand);
  ::UpdateWindow(hwnd);
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}
