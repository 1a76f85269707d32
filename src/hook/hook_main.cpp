// The hook library's entry: set-up when it is loaded into a process, clean-up
// when it leaves. Nothing here waits or loads anything (the loader lock is held).
#include <windows.h>

#include "hook/session_link.h"

namespace quilbo::hook {
void MessageHooksAttach();
void MessageHooksDetach();
}  // namespace quilbo::hook

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    ::DisableThreadLibraryCalls(instance);
    quilbo::hook::LinkProcessAttach();
    quilbo::hook::MessageHooksAttach();
  } else if (reason == DLL_PROCESS_DETACH) {
    quilbo::hook::MessageHooksDetach();
    quilbo::hook::LinkProcessDetach();
  }
  return TRUE;
}
