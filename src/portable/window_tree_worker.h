#pragma once
// A window tree build on a thread of its own, so the thread that shows the
// tree keeps answering while thousands of windows are read. The owner adds
// the nodes it takes to an empty tree in the order taken (AddBuiltNode) and
// has, at the end, the tree the synchronous build makes.
#include <functional>
#include <memory>

#include "portable/batch_worker.h"
#include "portable/window_tree.h"

namespace quilbo {

class WindowTreeWorker : public BatchWorker<BuiltNode> {
 public:
  // Starts the build at once; `nodesWaiting` as BatchWorker's `itemsWaiting`.
  // The source is the worker's alone until the build ends: a source
  // remembers which threads did not answer, so a hung thread costs one
  // time-out in the whole build.
  WindowTreeWorker(std::shared_ptr<WindowSource> source, WindowHandle root, bool noRootNode,
                   TreeBuildSettings settings, std::function<void()> nodesWaiting);
};

}  // namespace quilbo
