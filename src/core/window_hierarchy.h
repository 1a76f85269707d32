#pragma once
// The live desktop as a source for the window tree, and the rows of the
// top-level window list. A thread that does not answer costs one time-out per
// build: its other windows are not asked again.
#include <windows.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "portable/window_tree.h"

namespace quilbo {

class Win32WindowSource : public WindowSource {
 public:
  void BeginBuild() override;
  // GW_CHILD, then GW_HWNDNEXT: the list of one parent, read at once. The
  // desktop's list also asks each program's threads at once whether they
  // answer (ProbeThreads), so hung programs cost one time-out together.
  std::vector<WindowHandle> Children(WindowHandle window) override;
  WindowHandle Parent(WindowHandle window) override;
  std::string ClassName(WindowHandle window) override;
  // The window's text as ReadWindowText reads it, in fewer messages
  // (BulkReadWindowText); empty for every window of a thread that has not
  // answered during this build.
  std::string Text(WindowHandle window) override;
  bool HasOwnIcon(WindowHandle window) override;
  // The icon the window shows for itself: its answer to WM_GETICON (small,
  // then big) within `timeoutMs`, else its class icon; nullptr for none.
  HICON Icon(WindowHandle window, UINT timeoutMs);

  // Sends that went unanswered during this build, and the threads they went to.
  size_t UnansweredSends() const { return unansweredSends_; }
  const std::unordered_set<DWORD>& SilentThreads() const { return silentThreads_; }

 private:
  bool IsSilent(HWND hwnd) const;
  void MarkSilent(HWND hwnd);
  void MarkSilentThread(DWORD thread);
  // Sends WM_NULL to one window of each thread of `windows` without waiting
  // for each answer, then waits one text time-out at most for all of them;
  // the threads that have not answered by then, and those the system already
  // counts as hung, are silent for the rest of the build.
  void ProbeThreads(const std::vector<WindowHandle>& windows);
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
  // Its icon (Win32WindowSource::Icon, 200 ms), owned by its window: copy it
  // before the window may go.
  HICON icon = nullptr;
};

// The desktop window first, then every top-level window in EnumWindows order,
// kept when ShowsInWindowList says so; title and class at most 254 characters.
// A thread that does not answer costs one time-out in the whole list. Stops
// before the next window once `cancel` is set.
void ListTopLevelWindows(bool invisibleWindows, const std::function<void(WindowListRow)>& add,
                         const std::atomic<bool>* cancel = nullptr);
std::vector<WindowListRow> ListTopLevelWindows(bool invisibleWindows);

}  // namespace quilbo
