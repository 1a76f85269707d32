// The top-level windows grouped by process and thread, as data and as the
// process view's tree.
#include "portable/process_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_desktop.h"
#include "portable/language.h"

namespace quilbo {
namespace {

using test::FakeDesktop;

// Fixture desktop with four top-level windows and one child, owned by two processes. Captions are
// built in English and the language is set back to German afterwards.
class ProcessTree : public ::testing::Test {
 protected:
  void SetUp() override {
    SetCurrentLanguage(Language::English);
    // Two processes, the second with two threads; z-order mixes them.
    w1 = desk.Add(0, "One", "first");
    w2 = desk.Add(0, "Two", "second");
    w3 = desk.Add(0, "Three", "third");
    w4 = desk.Add(0, "Four", "");
    child = desk.Add(w3, "Child", "inner");
    // Each window gets a process id and then a thread id, as the expected groups below show: w1
    // and w4 share thread 91 of process 900.
    desk.SetOwner(w1, 900, 91);
    desk.SetOwner(w2, 40, 47);
    desk.SetOwner(w3, 900, 90);
    desk.SetOwner(w4, 900, 91);
    desk.NameProcess(900, "big.exe");
    desk.NameProcess(40, "small.exe");
  }
  void TearDown() override { SetCurrentLanguage(Language::German); }

  FakeDesktop desk;
  WindowHandle w1 = 0, w2 = 0, w3 = 0, w4 = 0, child = 0;
};

TEST_F(ProcessTree, GroupsByProcessThenThreadAndKeepsZOrderWithinAThread) {
  // Process 40 comes before 900, and thread 90 before 91 even though w1 of thread 91 was added
  // first, so group order does not follow z-order. Inside thread 91, w1 still comes before w4.
  const std::vector<ProcessWindows> groups = GroupTopLevelWindows(desk, FakeDesktop::kDesktop);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].processId, 40u);
  EXPECT_EQ(groups[0].name, "small.exe");
  ASSERT_EQ(groups[1].threads.size(), 2u);
  EXPECT_EQ(groups[1].threads[0].threadId, 90u);
  EXPECT_EQ(groups[1].threads[0].windows, std::vector<WindowHandle>{w3});
  EXPECT_EQ(groups[1].threads[1].windows, (std::vector<WindowHandle>{w1, w4}));
  // Two processes give two name reads, so a name is not read again for each window.
  EXPECT_EQ(desk.processNameReads, 2) << "one name read per process";
}

TEST_F(ProcessTree, TheTreeShowsProcessesThreadsAndEachWindowWithItsChildren) {
  // Captions follow the current language, so German gives the German label.
  SetCurrentLanguage(Language::German);
  EXPECT_EQ(ProcessNodeCaption({7, "x.exe", {}}), "x.exe | Prozess-ID: 7");
  SetCurrentLanguage(Language::English);
  WindowTree tree;
  // Adapter that appends each node the stream produces to the tree.
  struct Fill : TreeNodeSink {
    WindowTree& tree;
    explicit Fill(WindowTree& t) : tree(t) {}
    void Add(BuiltNode node) override { AddBuiltNode(tree, std::move(node)); }
  } fill(tree);
  ASSERT_TRUE(StreamProcessTree(desk, FakeDesktop::kDesktop, fill));
  std::vector<std::string> lines;
  // Walks the tree in order and indents each caption by its level, so the expected lines show the
  // nesting.
  for (int node = tree.First(); node != kNoNode; node = tree.Next(node))
    lines.push_back(std::string(static_cast<size_t>(tree.Node(node).Level), ' ') +
                    tree.Node(node).Data.Caption);
  auto h = [](WindowHandle w) { return std::to_string(w); };
  // A window with empty text, like Four, shows no quoted part, and a child sits one level below
  // its window.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "small.exe | Process ID: 40",
                       " Thread ID: 47",
                       "  Two \"second\" | " + h(w2),
                       "big.exe | Process ID: 900",
                       " Thread ID: 90",
                       "  Three \"third\" | " + h(w3),
                       "   Child \"inner\" | " + h(child),
                       " Thread ID: 91",
                       "  One \"first\" | " + h(w1),
                       "  Four | " + h(w4),
                   }));
  // The child's text is read only once while the whole tree is built.
  EXPECT_EQ(desk.textReads(child), 1);
  // A cancel flag that is already set makes the stream give up and return false.
  std::atomic<bool> cancel{true};
  EXPECT_FALSE(StreamProcessTree(desk, FakeDesktop::kDesktop, fill, &cancel));
}

}  // namespace
}  // namespace quilbo
