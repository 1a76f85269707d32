#pragma once
// Subclassing a control with a member function of its owner. The procedure
// Windows calls is written once here: it finds the owner, removes itself when
// the control goes away, and lets no exception unwind through the system's
// frames (the control then handles the message as if it were not subclassed).
#include <windows.h>
// commctrl.h after windows.h: it needs its types.
#include <commctrl.h>

namespace quilbo::win {

namespace subclass_detail {

template <typename Method>
struct MethodOwner;
template <typename Owner>
struct MethodOwner<LRESULT (Owner::*)(HWND, UINT, WPARAM, LPARAM)> {
  using Type = Owner;
};

template <auto Handler>
LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                           DWORD_PTR data) {
  using Owner = typename MethodOwner<decltype(Handler)>::Type;
  // Removed before the handler runs, so that no later message of a dying
  // control reaches an owner that may already be gone.
  if (message == WM_NCDESTROY) ::RemoveWindowSubclass(window, &Procedure<Handler>, id);
  try {
    return (reinterpret_cast<Owner*>(data)->*Handler)(window, message, wParam, lParam);
  } catch (...) {
    return ::DefSubclassProc(window, message, wParam, lParam);
  }
}

}  // namespace subclass_detail

// `Handler` is a member `LRESULT (HWND, UINT, WPARAM, LPARAM)` of the owner; it
// ends with ::DefSubclassProc for what it leaves to the control. One control
// may carry one subclass per handler and id.
template <auto Handler>
bool Subclass(HWND window, typename subclass_detail::MethodOwner<decltype(Handler)>::Type* owner,
              UINT_PTR id = 0) {
  return window && ::SetWindowSubclass(window, &subclass_detail::Procedure<Handler>, id,
                                       reinterpret_cast<DWORD_PTR>(owner));
}

// For an owner that dies before its control.
template <auto Handler>
void RemoveSubclass(HWND window, UINT_PTR id = 0) {
  if (window) ::RemoveWindowSubclass(window, &subclass_detail::Procedure<Handler>, id);
}

}  // namespace quilbo::win
