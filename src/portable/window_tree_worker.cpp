#include "portable/window_tree_worker.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

namespace quilbo {

// What the worker thread and the owner share; the thread keeps it alive after
// the owner has gone.
struct WindowTreeWorker::Shared : TreeNodeSink {
  using Clock = std::chrono::steady_clock;
  // A view repaints for each batch it adds: nodes read one by one must not
  // wake it for each, nor cost the build a message each.
  static constexpr Clock::duration kWakeInterval = std::chrono::milliseconds(25);

  std::mutex mutex;
  std::condition_variable ended;
  std::vector<BuiltNode> waiting;
  bool finished = false;
  bool stopped = false;  // the thread is done, cancelled or not
  bool woken = false;    // the owner was woken and has not taken the nodes yet
  Clock::time_point lastWake{};
  std::atomic<bool> cancel{false};
  std::function<void()> nodesWaiting;

  void Add(BuiltNode node) override {
    std::lock_guard lock(mutex);
    if (cancel) return;
    waiting.push_back(std::move(node));
    // The owner takes everything that waits at once: one wake-up until it
    // has, and at most one per interval. Nodes made just after a wake-up wait
    // for the next node or the end.
    const Clock::time_point now = Clock::now();
    if (!woken && now - lastWake >= kWakeInterval) Wake(now);
  }

  void Wake(Clock::time_point now) {
    woken = true;
    lastWake = now;
    if (nodesWaiting) nodesWaiting();
  }

  void End() {
    std::lock_guard lock(mutex);
    stopped = true;
    if (!cancel) {
      finished = true;
      Wake(Clock::now());
    }
    ended.notify_all();
  }
};

WindowTreeWorker::WindowTreeWorker(std::shared_ptr<WindowSource> source, WindowHandle root,
                                   bool noRootNode, TreeBuildSettings settings,
                                   std::function<void()> nodesWaiting)
    : shared_(std::make_shared<Shared>()) {
  shared_->nodesWaiting = std::move(nodesWaiting);
  std::thread([shared = shared_, source = std::move(source), root, noRootNode, settings] {
    try {
      StreamWindowTree(*source, root, noRootNode, settings, *shared, &shared->cancel);
    } catch (...) {
      // Out of memory halfway: the nodes made so far are the tree. Nothing may
      // leave a thread's function.
    }
    shared->End();
  }).detach();
}

WindowTreeWorker::~WindowTreeWorker() { Cancel(); }

void WindowTreeWorker::Cancel() {
  std::lock_guard lock(shared_->mutex);
  shared_->cancel = true;
  shared_->waiting.clear();
}

WindowTreeWorker::Batch WindowTreeWorker::Take() {
  std::lock_guard lock(shared_->mutex);
  Batch batch;
  batch.nodes.swap(shared_->waiting);
  shared_->woken = false;
  batch.finished = shared_->finished;
  return batch;
}

bool WindowTreeWorker::WaitEnded(std::chrono::milliseconds timeout) {
  std::unique_lock lock(shared_->mutex);
  return shared_->ended.wait_for(lock, timeout, [this] { return shared_->stopped; });
}

}  // namespace quilbo
