#pragma once
// The top-level windows grouped by the process and the thread that made
// them, and the tree that shows them so: a node per process, below it a node
// per thread, below that each window with its children as in the window tree.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "portable/desktop_changes.h"
#include "portable/window_tree.h"

namespace quilbo {

struct ThreadWindows {
  uint32_t threadId = 0;
  std::vector<WindowHandle> windows;  // in z-order
};
struct ProcessWindows {
  uint32_t processId = 0;
  std::string name;
  std::vector<ThreadWindows> threads;  // by thread ID
};

// The desktop's top-level windows, processes by ID, threads by ID; a window
// gone meanwhile (no owner) is left out. Each process's name is asked once.
std::vector<ProcessWindows> GroupTopLevelWindows(DesktopSource& source, WindowHandle desktop);

// "notepad.exe | Process ID: 42" / "Thread ID: 7", in the current language's words.
std::string ProcessNodeCaption(const ProcessWindows& process);
std::string ThreadNodeCaption(const ThreadWindows& thread);

// The nodes of the process view, parents first (as StreamWindowTree makes
// them): processes and their threads and windows, then the windows'
// descendants breadth first. A process or thread node has handle 0 and the
// class icon of a process. The groups shown go to `groups` when given, in
// the order of their nodes. False when cancelled.
bool StreamProcessTree(DesktopSource& source, WindowHandle desktop, TreeNodeSink& sink,
                       const std::atomic<bool>* cancel = nullptr,
                       std::vector<ProcessWindows>* groups = nullptr);

}  // namespace quilbo
