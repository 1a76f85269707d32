#pragma once
// The live desktop as a source for the window tree, and the rows of the
// top-level window list. A thread that does not answer costs one time-out per
// build: its other windows are not asked again.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "portable/window_tree.h"

namespace quilbo {

class Win32WindowSource : public WindowSource {
 public:
  void BeginBuild() override;
  // GW_CHILD, then GW_HWNDNEXT: the list of one parent, read at once.
  std::vector<WindowHandle> Children(WindowHandle window) override;
  WindowHandle Parent(WindowHandle window) override;
  std::string ClassName(WindowHandle window) override;
  // The window's text as ReadWindowText reads it, in fewer messages
  // (BulkReadWindowText); empty for every window of a thread that has not
  // answered during this build.
  std::string Text(WindowHandle window) override;
  bool HasOwnIcon(WindowHandle window) override;

  // Sends that went unanswered during this build, and the threads they went to.
  size_t UnansweredSends() const { return unansweredSends_; }
  const std::unordered_set<DWORD>& SilentThreads() const { return silentThreads_; }

 private:
  bool IsSilent(HWND hwnd) const;
  void MarkSilent(HWND hwnd);
  bool Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT timeoutMs,
            DWORD_PTR* result);

  std::unordered_set<DWORD> silentThreads_;
  size_t unansweredSends_ = 0;
};

WindowHandle DesktopWindowHandle();

// One row of the top-level window list.
struct WindowListRow {
  std::wstring title;
  std::wstring className;
  WindowHandle handle = 0;
};

// The desktop window first, then every top-level window in EnumWindows order,
// kept when ShowsInWindowList says so; title and class at most 254 characters.
std::vector<WindowListRow> ListTopLevelWindows(bool invisibleWindows);

}  // namespace quilbo
