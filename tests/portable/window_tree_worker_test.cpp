// The tree build on its own thread, against the fake desktop.
#include "portable/window_tree_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fake_desktop.h"

namespace quilbo {
namespace {

using namespace std::chrono_literals;
using test::FakeDesktop;
using test::MakeNestedDesktop;
using test::TreeDump;

const TreeBuildSettings kSettings{Language::German, true};

// The fake desktop, whose text reads stop at a gate once a number of them
// have been made, until the test opens it: a build caught in the middle.
class GatedDesktop : public FakeDesktop {
 public:
  explicit GatedDesktop(int readsBeforeGate) : readsBeforeGate_(readsBeforeGate) {}
  std::string Text(WindowHandle window) override {
    std::unique_lock lock(mutex_);
    if (++reads_ > readsBeforeGate_) {
      atGate_ = true;
      changed_.notify_all();
      changed_.wait(lock, [this] { return open_; });
    }
    return FakeDesktop::Text(window);
  }
  void WaitAtGate() {
    std::unique_lock lock(mutex_);
    ASSERT_TRUE(changed_.wait_for(lock, 10s, [this] { return atGate_; }));
  }
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  int Reads() {
    std::lock_guard lock(mutex_);
    return reads_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int readsBeforeGate_;
  int reads_ = 0;
  bool atGate_ = false;
  bool open_ = false;
};

TEST(WindowTreeWorker, TakenNodesMakeTheSynchronousTreeAndEveryBatchWakesTheOwnerOnce) {
  for (bool noRoot : {true, false}) {
    auto desk = std::make_shared<FakeDesktop>();
    const std::vector<WindowHandle> all = MakeNestedDesktop(*desk);
    const WindowHandle root = noRoot ? FakeDesktop::kDesktop : all.front();
    FakeDesktop copy = *desk;
    WindowTree expected;
    BuildWindowTree(expected, copy, root, noRoot, kSettings);

    std::atomic<int> wakeUps{0};
    WindowTreeWorker worker(desk, root, noRoot, kSettings, [&] { ++wakeUps; });
    ASSERT_TRUE(worker.WaitEnded(10s));
    WindowTree tree;
    WindowTreeWorker::Batch batch = worker.Take();
    EXPECT_TRUE(batch.finished);
    for (BuiltNode& node : batch.items) AddBuiltNode(tree, std::move(node));
    ApplyExpandState(tree, kSettings.expandAll);
    EXPECT_EQ(TreeDump(tree), TreeDump(expected)) << noRoot;
    // Nobody took the nodes while the build ran: one wake-up for the first
    // node, one for the end.
    EXPECT_EQ(wakeUps, 2);
    EXPECT_TRUE(worker.Take().items.empty());
  }
}

TEST(WindowTreeWorker, NodesTakenDuringTheBuildArriveInOrderWhileItWaits) {
  auto desk = std::make_shared<GatedDesktop>(4);
  MakeNestedDesktop(*desk);
  std::atomic<int> wakeUps{0};
  WindowTreeWorker worker(desk, FakeDesktop::kDesktop, true, kSettings, [&] { ++wakeUps; });
  desk->WaitAtGate();

  WindowTreeWorker::Batch first = worker.Take();
  EXPECT_FALSE(first.finished);
  ASSERT_EQ(first.items.size(), 4u);  // the fifth read waits at the gate
  for (int i = 0; i < 3; ++i) EXPECT_EQ(first.items[static_cast<size_t>(i)].parent, kNoNode);
  EXPECT_EQ(wakeUps, 1);  // not one per node

  std::this_thread::sleep_for(50ms);  // past the interval between two wake-ups
  desk->Open();
  ASSERT_TRUE(worker.WaitEnded(10s));
  WindowTreeWorker::Batch rest = worker.Take();
  EXPECT_TRUE(rest.finished);
  EXPECT_EQ(first.items.size() + rest.items.size(), 13u);
  EXPECT_EQ(rest.items.front().parent, 0);  // the first top-level window's first child
  EXPECT_EQ(wakeUps, 3);                    // the first batch, the second, the end
}

TEST(WindowTreeWorker, ACancelledBuildStopsAfterTheReadItIsInAndDeliversNothingMore) {
  auto desk = std::make_shared<GatedDesktop>(2);
  MakeNestedDesktop(*desk);
  std::atomic<int> wakeUpsAfterCancel{0};
  std::atomic<bool> cancelled{false};
  auto worker = std::make_unique<WindowTreeWorker>(desk, FakeDesktop::kDesktop, true, kSettings,
                                                   [&] { wakeUpsAfterCancel += cancelled; });
  desk->WaitAtGate();
  worker->Cancel();
  cancelled = true;
  EXPECT_TRUE(worker->Take().items.empty());  // the nodes made before the cancel are dropped too

  desk->Open();
  ASSERT_TRUE(worker->WaitEnded(10s));
  const WindowTreeWorker::Batch batch = worker->Take();
  EXPECT_FALSE(batch.finished);
  EXPECT_TRUE(batch.items.empty());
  EXPECT_EQ(wakeUpsAfterCancel, 0);
  EXPECT_EQ(desk->Reads(), 3);  // the read at the gate ended, no other began
}

TEST(WindowTreeWorker, DestroyingTheOwnerMidBuildLeavesTheThreadToEndAlone) {
  auto desk = std::make_shared<GatedDesktop>(1);
  MakeNestedDesktop(*desk);
  std::atomic<int> wakeUps{0};
  {
    WindowTreeWorker worker(desk, FakeDesktop::kDesktop, true, kSettings, [&] { ++wakeUps; });
    desk->WaitAtGate();
  }  // returns at once although the thread waits at the gate
  const int before = wakeUps;
  desk->Open();
  // The thread still holds the source; it lets go when it ends.
  for (int i = 0; i < 1000 && desk.use_count() > 1; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(desk.use_count(), 1);
  EXPECT_EQ(wakeUps, before);
  EXPECT_EQ(desk->Reads(), 2);
}

}  // namespace
}  // namespace quilbo
