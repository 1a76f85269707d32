#pragma once
// The main window TfrmQuilbo: a second start finds the running instance by
// this window class name.
#include <windows.h>

#include <cstdint>
#include <string>

#include "win/window_base.h"

namespace quilbo {

inline constexpr wchar_t kMainWindowClass[] = L"TfrmQuilbo";

// What the client area shows; refresh, save, copy and search go by it.
enum class TViewMode {
  vmProcesses,
  vmDrivers,
  vmServices,
  vmWindowList,
  vmWindowTree,
  vmPickWindow,
  vmForeground,
  vmFollowFocus,
  vmUnderMouse,
};

inline constexpr UINT WM_AFTERCREATE = WM_USER + 299;
inline constexpr UINT WM_STARTPICK = WM_USER + 300;
inline constexpr UINT WM_ENDPICK = WM_USER + 301;

class TfrmQuilbo : public win::Window {
 public:
  static bool RegisterClass();
  bool Create();

  // Received parameters (from the command line or a second start) take no effect.
  void OnParameter(const std::wstring& parameter);

  TViewMode FViewMode = TViewMode::vmWindowList;
  HWND FCurrentHandle = nullptr;
  HWND FLastHandle = reinterpret_cast<HWND>(1);
  POINT FLastMousePos{-1, -1};
  uint32_t FOwnProcessID = 0;
  bool FDragging = false;
  bool FTimerBusy = false;
  bool FSaveSettings = false;

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void OnCreate();
  LRESULT OnCopyData(const COPYDATASTRUCT* data);
};

}  // namespace quilbo
