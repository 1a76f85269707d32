#pragma once
// The service control manager's handles, owned like every other handle.
#include <windows.h>
// After windows.h, which it needs.
#include <winsvc.h>

#include "win/handles.h"

namespace quilbo::win {

struct ServiceHandleTraits {
  using Type = SC_HANDLE;
  static Type Invalid() { return nullptr; }
  static void Close(Type h) { ::CloseServiceHandle(h); }
};
using UniqueServiceHandle = Unique<ServiceHandleTraits>;

}  // namespace quilbo::win
