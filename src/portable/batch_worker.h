#pragma once
// A long read on a thread of its own, so the thread that shows its results
// keeps answering. What the read makes waits here until the owner takes it,
// in the order made; the owner is woken at most every 25 ms while it has
// not taken what it was woken for, and once when the read ends.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace quilbo {

template <typename Item>
class BatchWorker {
 public:
  // Hands each item made to the owner.
  using Add = std::function<void(Item)>;
  // The read: calls `add` for each item, stops soon after `cancel` is set.
  using Read = std::function<void(const Add& add, const std::atomic<bool>& cancel)>;

  // Starts the read at once. `itemsWaiting` runs on the worker thread and
  // must not block (a PostMessage to the owner's window).
  BatchWorker(Read read, std::function<void()> itemsWaiting) : shared_(std::make_shared<Shared>()) {
    shared_->itemsWaiting = std::move(itemsWaiting);
    std::thread([shared = shared_, read = std::move(read)] {
      try {
        read([&shared](Item item) { shared->Add(std::move(item)); }, shared->cancel);
      } catch (...) {
        // Out of memory halfway: what was made so far is the result. Nothing
        // may leave a thread's function.
      }
      shared->End();
    }).detach();
  }
  BatchWorker(const BatchWorker&) = delete;
  BatchWorker& operator=(const BatchWorker&) = delete;
  // Cancels without waiting: the thread ends after the step it is in, and
  // whatever it made after the cancel is dropped.
  ~BatchWorker() { Cancel(); }

  // After this returns `itemsWaiting` is not called again and Take gives no
  // more items.
  void Cancel() {
    std::lock_guard lock(shared_->mutex);
    shared_->cancel = true;
    shared_->waiting.clear();
  }

  struct Batch {
    std::vector<Item> items;  // in the order made
    bool finished = false;    // the read has ended: no items follow
  };
  // The items made since the last call.
  Batch Take() {
    std::lock_guard lock(shared_->mutex);
    Batch batch;
    batch.items.swap(shared_->waiting);
    shared_->woken = false;
    batch.finished = shared_->finished;
    return batch;
  }

  // Waits until the read has ended (or was cancelled and has stopped), at
  // most `timeout`; true when it has.
  bool WaitEnded(std::chrono::milliseconds timeout) {
    std::unique_lock lock(shared_->mutex);
    return shared_->ended.wait_for(lock, timeout, [this] { return shared_->stopped; });
  }

 private:
  // What the worker thread and the owner share; the thread keeps it alive
  // after the owner has gone.
  struct Shared {
    using Clock = std::chrono::steady_clock;
    // A view repaints for each batch it adds: items read one by one must not
    // wake it for each, nor cost the read a message each.
    static constexpr Clock::duration kWakeInterval = std::chrono::milliseconds(25);

    std::mutex mutex;
    std::condition_variable ended;
    std::vector<Item> waiting;
    bool finished = false;
    bool stopped = false;  // the thread is done, cancelled or not
    bool woken = false;    // the owner was woken and has not taken the items yet
    Clock::time_point lastWake{};
    std::atomic<bool> cancel{false};
    std::function<void()> itemsWaiting;

    void Add(Item item) {
      std::lock_guard lock(mutex);
      if (cancel) return;
      waiting.push_back(std::move(item));
      // The owner takes everything that waits at once: one wake-up until it
      // has, and at most one per interval. Items made just after a wake-up
      // wait for the next item or the end.
      const Clock::time_point now = Clock::now();
      if (!woken && now - lastWake >= kWakeInterval) Wake(now);
    }

    void Wake(Clock::time_point now) {
      woken = true;
      lastWake = now;
      if (itemsWaiting) itemsWaiting();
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
  std::shared_ptr<Shared> shared_;
};

}  // namespace quilbo
