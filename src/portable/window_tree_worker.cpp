/*
 * Runs StreamWindowTree as a BatchWorker job, so each BuiltNode made on the worker's thread goes
 * straight to the job's add callback, and the job's cancel flag stops the build between windows.
 */
#include "portable/window_tree_worker.h"

#include <utility>

namespace quilbo {

namespace {

class ForwardingSink : public TreeNodeSink {
 public:
  explicit ForwardingSink(const BatchWorker<BuiltNode>::Add& add) : add_(add) {}
  void Add(BuiltNode node) override { add_(std::move(node)); }

 private:
  const BatchWorker<BuiltNode>::Add& add_;
};

}  // namespace

WindowTreeWorker::WindowTreeWorker(std::shared_ptr<WindowSource> source, WindowHandle root,
                                   bool noRootNode, TreeBuildSettings settings,
                                   std::function<void()> nodesWaiting)
    : BatchWorker<BuiltNode>(
          [source = std::move(source), root, noRootNode, settings](
              const Add& add, const std::atomic<bool>& cancel) {
            // The sink only forwards and keeps a reference to `add`, so it lives inside this job
            // call alone.
            ForwardingSink sink(add);
            StreamWindowTree(*source, root, noRootNode, settings, sink, &cancel);
          },
          std::move(nodesWaiting)) {}

}  // namespace quilbo
