#include "app/main_window.h"

#include "app/single_instance.h"
#include "core/window_data.h"

namespace quilbo {

namespace {

constexpr int kDesignClientWidth = 450;
constexpr int kDesignClientHeight = 395;
constexpr wchar_t kCaption[] = L" Quilbo 2008";

int SystemDpi() {
  HDC screen = ::GetDC(nullptr);
  int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSX) : 96;
  if (screen) ::ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

}  // namespace

bool TfrmQuilbo::RegisterClass() {
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  HICON icon = ::LoadIconW(instance, L"MAINICON");
  return RegisterWindowClass(kMainWindowClass, icon, icon,
                             reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)) != 0;
}

bool TfrmQuilbo::Create() {
  int dpi = SystemDpi();
  DWORD style = WS_OVERLAPPEDWINDOW;
  DWORD exStyle = WS_EX_TOPMOST;
  RECT r{0, 0, ::MulDiv(kDesignClientWidth, dpi, 96), ::MulDiv(kDesignClientHeight, dpi, 96)};
  ::AdjustWindowRectEx(&r, style, TRUE, exStyle);
  int width = r.right - r.left;
  int height = r.bottom - r.top;
  RECT work{};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  int x = work.left + ((work.right - work.left) - width) / 2;
  int y = work.top + ((work.bottom - work.top) - height) / 2;
  return CreateWindowObject(exStyle, kMainWindowClass, kCaption, style, x, y, width, height,
                            nullptr, nullptr) != nullptr;
}

void TfrmQuilbo::OnParameter(const std::wstring&) {}

void TfrmQuilbo::OnCreate() {
  FOwnProcessID = GetWindowProcessID(hwnd());
  ProcessCommandLineParameters([this](const std::wstring& p) { OnParameter(p); });
  FTimerBusy = false;
  FDragging = false;
  FLastHandle = reinterpret_cast<HWND>(1);
  FLastMousePos = POINT{-1, -1};
  FCurrentHandle = nullptr;
  FViewMode = TViewMode::vmWindowList;
  ::PostMessageW(hwnd(), WM_AFTERCREATE, 0, 0);
}

LRESULT TfrmQuilbo::OnCopyData(const COPYDATASTRUCT* data) {
  if (!data) return FALSE;
  ProcessCopyDataParameters(*data, [this](const std::wstring& p) { OnParameter(p); });
  return TRUE;
}

LRESULT TfrmQuilbo::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      OnCreate();
      return 0;
    case WM_COPYDATA:
      return OnCopyData(reinterpret_cast<const COPYDATASTRUCT*>(lParam));
    case WM_AFTERCREATE:
      return 0;
    case WM_DESTROY:
      ::PostQuitMessage(0);
      return 0;
    default:
      return Default(message, wParam, lParam);
  }
}

}  // namespace quilbo
