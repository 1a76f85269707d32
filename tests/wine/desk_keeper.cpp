// Keeps the Wine desktop alive for the length of a test run: without a GUI
// program on it, Wine ends its desktop process after a few idle seconds and the
// next program then takes about ten seconds to start.
// Its first window makes the desktop, which starts Wine's desktop process with
// the keeper's standard handles; the desk script waits for the file named on
// the command line, so no test program starts that process instead and
// leaves it holding the test runner's output pipe.
#include <windows.h>

#include <string>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = ::DefWindowProcW;
  wc.hInstance = instance;
  wc.lpszClassName = L"QuilboDeskKeeper";
  ::RegisterClassW(&wc);
  // Hidden, so it never takes the focus or shows in a window list the tests read.
  ::CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, instance,
                    nullptr);
  std::wstring ready = commandLine ? commandLine : L"";
  if (ready.size() >= 2 && ready.front() == L'"' && ready.back() == L'"')
    ready = ready.substr(1, ready.size() - 2);
  if (!ready.empty()) {
    HANDLE file = ::CreateFileW(ready.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
  }
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) ::DispatchMessageW(&msg);
  return 0;
}
