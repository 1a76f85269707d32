// Keeps the Wine desktop alive for the length of a test run: without a GUI
// program on it, Wine ends its desktop process after a few idle seconds and the
// next program then takes about ten seconds to start.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = ::DefWindowProcW;
  wc.hInstance = instance;
  wc.lpszClassName = L"QuilboDeskKeeper";
  ::RegisterClassW(&wc);
  // Hidden, so it never takes the focus or shows in a window list the tests read.
  ::CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, instance,
                    nullptr);
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) ::DispatchMessageW(&msg);
  return 0;
}
