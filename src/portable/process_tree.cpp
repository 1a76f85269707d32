/*
 * Builds the process view. GroupTopLevelWindows buckets the desktop's top-level windows into
 * ordered maps keyed by process and then by thread. StreamProcessTree sends process, thread and
 * window nodes to the sink. Each node's index is the running counter `made`, so the counter must
 * advance exactly once per sink.Add. The windows with their node indexes, the count so far and the
 * set of placed handles then go to StreamDescendants to continue the tree.
 */
#include "portable/process_tree.h"

#include <algorithm>
#include <map>
#include <unordered_set>
#include <utility>

#include "portable/system_lists.h"
#include "portable/texts/texts.h"

namespace quilbo {

std::vector<ProcessWindows> GroupTopLevelWindows(DesktopSource& source, WindowHandle desktop) {
  // The nested maps sort processes and threads by ID, while push_back keeps each thread's windows
  // in the order Children returned them.
  std::map<uint32_t, std::map<uint32_t, std::vector<WindowHandle>>> owners;
  size_t windows = 0;
  for (WindowHandle window : source.Children(desktop)) {
    // Every window counts toward the limit, including those skipped below; the loop stops before
    // handling window number kMostWindowsOnADesktop + 1.
    if (++windows > kMostWindowsOnADesktop) break;
    const DesktopSource::Owner owner = source.OwnerOf(window);
    // A thread ID of 0 means the window has no owner any more, so it is left out.
    if (owner.threadId == 0) continue;
    owners[owner.processId][owner.threadId].push_back(window);
  }
  std::vector<ProcessWindows> processes;
  processes.reserve(owners.size());
  for (auto& [processId, threads] : owners) {
    // The process name is fetched here, once per process rather than once per window.
    ProcessWindows process{processId, source.ProcessName(processId), {}};
    for (auto& [threadId, list] : threads) process.threads.push_back({threadId, std::move(list)});
    processes.push_back(std::move(process));
  }
  return processes;
}

std::string ProcessNodeCaption(const ProcessWindows& process) {
  // An empty process name is shown as "?".
  std::string caption = process.name.empty() ? "?" : process.name;
  return caption + " | " + texts::kMainWindow.Text("ProcessNodeCaption") + ": " +
         std::to_string(process.processId);
}

std::string ThreadNodeCaption(const ThreadWindows& thread) {
  return texts::kMainWindow.Text("ThreadNodeCaption") + ": " + std::to_string(thread.threadId);
}

bool StreamProcessTree(DesktopSource& source, WindowHandle desktop, TreeNodeSink& sink,
                       const std::atomic<bool>* cancel, std::vector<ProcessWindows>* groups) {
  // BeginBuild comes before any other query made to the source during this build.
  source.BeginBuild();
  const std::vector<ProcessWindows> processes = GroupTopLevelWindows(source, desktop);
  // The copy is taken before any node is sent, in the same order the process nodes will appear.
  if (groups) *groups = processes;
  auto groupNode = [](std::string caption) {
    TTreeData data;
    data.Caption = caption;
    data.Text = std::move(caption);
    data.ImageIndex = kProcessRowIcon;
    return data;
  };
  int made = 0;
  // Seeding the set with the desktop keeps it from ever becoming a node, and a window seen a
  // second time is added only once.
  std::unordered_set<WindowHandle> placed{desktop};
  std::vector<std::pair<WindowHandle, int>> windows;
  for (const ProcessWindows& process : processes) {
    // Cancellation is checked only between processes, so a process already started is finished
    // first.
    if (cancel && cancel->load(std::memory_order_relaxed)) return false;
    sink.Add({kNoNode, groupNode(ProcessNodeCaption(process))});
    // The index of the node just added, counted from 0. The first process node is 0, its first
    // thread is 1, and that thread's first window is 2.
    const int processNode = made++;
    for (const ThreadWindows& thread : process.threads) {
      sink.Add({processNode, groupNode(ThreadNodeCaption(thread))});
      const int threadNode = made++;
      for (WindowHandle window : thread.windows) {
        if (!placed.insert(window).second) continue;
        std::string className = source.ClassName(window);
        const std::string text = source.Text(window);
        std::string caption = NodeCaption(className, text, window);
        sink.Add({threadNode, NodeData(window, std::move(className), std::move(caption), text)});
        windows.emplace_back(window, made++);
      }
    }
  }
  // Each window's handle is paired with its node index so its descendants can be attached to the
  // right parent.
  return StreamDescendants(source, std::move(windows), made, placed, sink, cancel);
}

}  // namespace quilbo
