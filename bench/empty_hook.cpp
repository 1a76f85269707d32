// A hook library that does nothing but pass each message on: the mechanism's
// own cost, against which the message log's hook library is measured.
#include <windows.h>

extern "C" __declspec(dllexport) LRESULT CALLBACK
    QuilboCallWndProc(int code, WPARAM wParam, LPARAM lParam) {
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}
extern "C" __declspec(dllexport) LRESULT CALLBACK
    QuilboCallWndRetProc(int code, WPARAM wParam, LPARAM lParam) {
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}
extern "C" __declspec(dllexport) LRESULT CALLBACK
    QuilboGetMsgProc(int code, WPARAM wParam, LPARAM lParam) {
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}
