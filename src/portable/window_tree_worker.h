#pragma once
// A window tree build on a thread of its own, so the thread that shows the
// tree keeps answering while thousands of windows are read. The nodes wait
// here until the owner takes them; it adds them to an empty tree in the order
// taken (AddBuiltNode) and has, at the end, the tree the synchronous build
// makes.
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "portable/window_tree.h"

namespace quilbo {

class WindowTreeWorker {
 public:
  // Starts the build at once. `nodesWaiting` runs on the worker thread when
  // nodes wait and the owner has taken all it was woken for, at most every
  // 25 ms, and once when the build ends; it must not block (a PostMessage to
  // the owner's window). The source is the worker's alone until the build ends: a source
  // remembers which threads did not answer, so a hung thread costs one
  // time-out in the whole build.
  WindowTreeWorker(std::shared_ptr<WindowSource> source, WindowHandle root, bool noRootNode,
                   TreeBuildSettings settings, std::function<void()> nodesWaiting);
  WindowTreeWorker(const WindowTreeWorker&) = delete;
  WindowTreeWorker& operator=(const WindowTreeWorker&) = delete;
  // Cancels without waiting: the thread ends after the read it is in, and
  // whatever it made after the cancel is dropped.
  ~WindowTreeWorker();

  // After this returns `nodesWaiting` is not called again and Take gives no
  // more nodes.
  void Cancel();

  struct Batch {
    std::vector<BuiltNode> nodes;  // in the order made
    bool finished = false;         // the build has ended: no nodes follow
  };
  // The nodes made since the last call.
  Batch Take();

  // Waits until the build has ended (or was cancelled and has stopped), at
  // most `timeout`; true when it has. For tests and for whoever needs the
  // whole tree before going on.
  bool WaitEnded(std::chrono::milliseconds timeout);

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

}  // namespace quilbo
