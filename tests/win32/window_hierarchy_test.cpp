// The window tree built from the live desktop, checked against the fixture's
// windows and against a second walk of the hierarchy (GetWindow) done here.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/window_data.h"
#include "core/window_hierarchy.h"
#include "core/window_system.h"
#include "portable/window_tree_worker.h"
#include "support/fixture_process.h"
#include "win/unicode.h"

namespace quilbo {
namespace {

using test::FixtureProcess;

std::string Utf8Text(HWND h) { return win::Narrow(ReadWindowText(h)); }
std::string Utf8Class(HWND h) { return win::Narrow(GetClassNameWide(h)); }

int NodeOf(const WindowTree& tree, HWND h) {
  for (int n = tree.First(); n != kNoNode; n = tree.Next(n)) {
    if (tree.Node(n).Data.Handle == HandleValue(h)) return n;
  }
  return kNoNode;
}

// Every descendant of `parent` with its parent, children in z-order, by GW_CHILD
// and GW_HWNDNEXT: another road through the hierarchy than the build's.
void WalkChildren(HWND parent, std::vector<std::pair<HWND, HWND>>& out) {
  for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    out.emplace_back(child, parent);
    WalkChildren(child, out);
  }
}

class WindowHierarchy : public test::SharedFixtureTest<WindowHierarchy> {
 public:
  static const wchar_t* FixtureArguments() { return L"--children 200"; }

 protected:
};

TEST_F(WindowHierarchy, PathOfTheDialogsOkButtonRunsFromTheMainWindowDown) {
  Win32WindowSource source;
  WindowTree tree;
  ShowWindowPath(tree, source, HandleValue(W("dialog_ok")), {Language::German, true});

  const HWND chain[] = {W("main"), W("dialog"), W("dialog_ok")};
  ASSERT_EQ(tree.Count(), std::size(chain));
  int node = tree.First();
  for (HWND h : chain) {
    ASSERT_NE(node, kNoNode);
    const TTreeData& data = tree.Node(node).Data;
    EXPECT_EQ(data.Handle, HandleValue(h));
    EXPECT_EQ(data.ClassName, Utf8Class(h));
    EXPECT_EQ(data.Text, NodeText(Utf8Text(h)));
    EXPECT_EQ(data.Caption, NodeCaption(Utf8Class(h), Utf8Text(h), HandleValue(h)));
    EXPECT_LE(tree.ChildCount(node), 1);
    node = tree.Next(node);
  }
  EXPECT_EQ(tree.Node(tree.Last()).Data.Caption,
            "Button \"OK\" | " + std::to_string(HandleValue(W("dialog_ok"))));
  EXPECT_EQ(tree.Node(tree.Last()).Data.ImageIndex, 1);
}

TEST_F(WindowHierarchy, TreeOfTheMainWindowHoldsEveryDescendantUnderItsParent) {
  std::vector<std::pair<HWND, HWND>> expected;
  WalkChildren(W("main"), expected);
  ASSERT_GT(expected.size(), 20u);

  Win32WindowSource source;
  WindowTree tree;
  BuildWindowTree(tree, source, HandleValue(W("main")), false, {Language::English, true});

  ASSERT_EQ(tree.Count(), expected.size() + 1);
  const TreeNode& root = tree.Node(tree.First());
  EXPECT_EQ(root.Data.Caption,
            RootCaption("QuilboFixtureMain", "Quilbo Fixture", HandleValue(W("main")),
                        Language::English));
  // Tree order is the walk's order: parents first, siblings in z-order.
  int node = tree.Next(tree.First());
  for (const auto& [window, parent] : expected) {
    ASSERT_NE(node, kNoNode);
    const TreeNode& n = tree.Node(node);
    EXPECT_EQ(n.Data.Handle, HandleValue(window));
    EXPECT_EQ(tree.Node(n.Parent).Data.Handle, HandleValue(parent));
    EXPECT_EQ(n.Data.Text, NodeText(Utf8Text(window)));
    EXPECT_EQ(n.Data.ImageIndex, ClassImageIndex(Utf8Class(window)));
    node = tree.Next(node);
  }
  EXPECT_EQ(tree.VisibleRowCount(), tree.Count());  // expanded: every row shows
}

TEST_F(WindowHierarchy, WholeDesktopKeepsOwnedWindowsAtTheTopAndNestsChildren) {
  Win32WindowSource source;
  WindowTree tree;
  BuildWindowTree(tree, source, DesktopWindowHandle(), true, {Language::German, true});

  struct Case {
    const char* window;
    const char* parent;  // nullptr: a top-level node
  } cases[] = {
      {"main", nullptr},          {"owned", nullptr},     {"hidden", nullptr},
      {"dialog", "main"},         {"dialog_ok", "dialog"}, {"hung_edit", "hung"},
      {"statusbar_simple", "status_host"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    const int node = NodeOf(tree, W(c.window));
    ASSERT_NE(node, kNoNode);
    const int parent = tree.Node(node).Parent;
    if (!c.parent) {
      EXPECT_EQ(parent, kNoNode);
      continue;
    }
    ASSERT_NE(parent, kNoNode);
    EXPECT_EQ(tree.Node(parent).Data.Handle, HandleValue(W(c.parent)));
  }
  // The nested children: child 9 inside child 8.
  std::vector<std::pair<HWND, HWND>> children;
  WalkChildren(W("children"), children);
  ASSERT_EQ(children.size(), 200u);
  for (const auto& [window, parent] : children) {
    const int node = NodeOf(tree, window);
    ASSERT_NE(node, kNoNode);
    EXPECT_EQ(tree.Node(tree.Node(node).Parent).Data.Handle, HandleValue(parent));
  }
}

TEST_F(WindowHierarchy, AnOverlappedOwnedWindowHasNoAncestorSoItsPathIsItsSubtree) {
  Win32WindowSource source;
  EXPECT_EQ(WindowPathChain(source, HandleValue(W("owned"))),
            std::vector<WindowHandle>{HandleValue(W("owned"))});
  WindowTree tree;
  ShowWindowPath(tree, source, HandleValue(W("owned")), {Language::English, true});
  ASSERT_EQ(tree.Count(), 1u);
  EXPECT_EQ(tree.Node(0).Data.Caption,
            RootCaption("QuilboFixtureOwned", "Owned Window", HandleValue(W("owned")),
                        Language::English));
}

// Windows of this test's own process, for the chain stops the fixture lacks.
class OwnWindows {
 public:
  HWND Top(const wchar_t* className, DWORD style, HWND owner) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = className;
    ::RegisterClassW(&wc);  // a second registration fails harmlessly
    return Keep(::CreateWindowExW(0, className, L"top", style, 0, 0, 200, 100, owner, nullptr,
                                  wc.hInstance, nullptr));
  }
  HWND Child(const wchar_t* className, HWND parent) {
    return Keep(::CreateWindowExW(0, className, L"child", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20,
                                  parent, nullptr, ::GetModuleHandleW(nullptr), nullptr));
  }
  ~OwnWindows() {
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) ::DestroyWindow(*it);
  }

 private:
  HWND Keep(HWND h) {
    EXPECT_NE(h, nullptr);
    windows_.push_back(h);
    return h;
  }
  std::vector<HWND> windows_;
};

TEST(WindowPathStops, DialogUnderStaticAndFormOwnedByTApplication) {
  OwnWindows own;
  HWND host = own.Top(L"QuilboTestHost", WS_OVERLAPPEDWINDOW, nullptr);
  HWND label = own.Child(L"Static", host);
  HWND dialog = own.Child(L"#32770", label);
  HWND button = own.Child(L"Button", dialog);

  HWND application = own.Top(L"TApplication", WS_POPUP, nullptr);
  HWND form = own.Top(L"TQuilboTestForm", WS_POPUP | WS_CAPTION, application);
  HWND edit = own.Child(L"Edit", form);

  HWND plainOwner = own.Top(L"QuilboTestOwner", WS_OVERLAPPEDWINDOW, nullptr);
  HWND popup = own.Top(L"QuilboTestPopup", WS_POPUP | WS_CAPTION, plainOwner);
  HWND popupButton = own.Child(L"Button", popup);

  struct Case {
    const char* name;
    HWND window;
    std::vector<HWND> chain;
  } cases[] = {
      {"#32770 under Static", button, {dialog, button}},
      {"form owned by TApplication", edit, {form, edit}},
      {"pop-up owned by another window", popupButton, {plainOwner, popup, popupButton}},
  };
  Win32WindowSource source;
  for (const Case& c : cases) {
    std::vector<WindowHandle> expected;
    for (HWND h : c.chain) expected.push_back(HandleValue(h));
    EXPECT_EQ(WindowPathChain(source, HandleValue(c.window)), expected) << c.name;
  }
}

// A separate fixture: its window thread is made to hang for good.
TEST(HungThread, ABuildAsksAThreadThatDidNotAnswerNoMore) {
  FixtureProcess fixture(L"--children 50");
  HWND hung = fixture.Window("hung");
  HWND hungEdit = fixture.Window("hung_edit");
  ASSERT_TRUE(::PostMessageW(hung, WM_APP + 1, 0, 0));
  ::Sleep(300);  // let the thread take the message and block

  Win32WindowSource source;
  WindowTree tree;
  BuildWindowTree(tree, source, DesktopWindowHandle(), true, {Language::German, true});

  const DWORD hungThread = ::GetWindowThreadProcessId(hung, nullptr);
  EXPECT_TRUE(source.SilentThreads().contains(hungThread));
  // One unanswered send per silent thread, however many windows it has.
  EXPECT_EQ(source.UnansweredSends(), source.SilentThreads().size());

  for (HWND h : {hung, hungEdit}) {
    const int node = NodeOf(tree, h);
    ASSERT_NE(node, kNoNode);
    const TTreeData& data = tree.Node(node).Data;
    EXPECT_EQ(data.Text, "");
    EXPECT_EQ(data.ClassName, Utf8Class(h));
    EXPECT_EQ(data.Caption, data.ClassName + " | " + std::to_string(HandleValue(h)));
  }
  // The fixture's other thread still answers within the same build.
  const int main = NodeOf(tree, fixture.Window("main"));
  ASSERT_NE(main, kNoNode);
  EXPECT_EQ(tree.Node(main).Data.Text, "Quilbo Fixture");

  // A new build starts with a clean slate and asks the thread once more.
  WindowTree again;
  ShowWindowPath(again, source, HandleValue(hungEdit), {Language::German, true});
  EXPECT_EQ(source.UnansweredSends(), 1u);
  EXPECT_EQ(source.SilentThreads().size(), 1u);
}

// The owner's side of a build on the worker thread, as a window shows it: a
// window of this thread is woken for each batch and adds it to its tree,
// while the thread waits for messages in between.
class WorkerOwner {
 public:
  static constexpr UINT kNodesWaiting = WM_APP + 7;

  WorkerOwner() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"QuilboTestWorkerOwner";
    ::RegisterClassW(&wc);  // a second registration fails harmlessly
    window_ = ::CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                wc.hInstance, nullptr);
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~WorkerOwner() { ::DestroyWindow(window_); }
  HWND window() const { return window_; }

  // Builds the desktop's tree on the worker and waits, serving messages, until
  // the last batch has been added.
  void Build(std::shared_ptr<WindowSource> source, const TreeBuildSettings& settings) {
    settings_ = settings;
    HWND window = window_;
    worker_ = std::make_unique<WindowTreeWorker>(
        std::move(source), DesktopWindowHandle(), true, settings,
        [window] { ::PostMessageW(window, kNodesWaiting, 0, 0); });
    const auto start = std::chrono::steady_clock::now();
    while (!finished_ && std::chrono::steady_clock::now() - start < std::chrono::minutes(3)) {
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
      test::PumpMessages();
    }
    ASSERT_TRUE(finished_);
  }

  WindowTree tree;
  int batches = 0;
  std::chrono::steady_clock::duration longestBatch{};

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<WorkerOwner*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (message != kNodesWaiting || !self) return ::DefWindowProcW(hwnd, message, wParam, lParam);
    const auto start = std::chrono::steady_clock::now();
    WindowTreeWorker::Batch batch = self->worker_->Take();
    ++self->batches;
    for (BuiltNode& node : batch.items) AddBuiltNode(self->tree, std::move(node));
    if (batch.finished) {
      ApplyExpandState(self->tree, self->settings_.expandAll);
      self->finished_ = true;
    }
    self->longestBatch = std::max(self->longestBatch, std::chrono::steady_clock::now() - start);
    return 0;
  }

  HWND window_ = nullptr;
  std::unique_ptr<WindowTreeWorker> worker_;
  TreeBuildSettings settings_;
  bool finished_ = false;
};

TEST_F(WindowHierarchy, TheWorkersTreeIsTheSynchronousTree) {
  const TreeBuildSettings settings{Language::German, true};
  WorkerOwner owner;
  owner.Build(std::make_shared<Win32WindowSource>(), settings);

  Win32WindowSource source;
  WindowTree expected;
  BuildWindowTree(expected, source, DesktopWindowHandle(), true, settings);
  ASSERT_GT(expected.Count(), 250u);
  const TreeTextColumns columns{true, {"Klassenname", "Text / Titel", "Handle"}};
  EXPECT_EQ(TreeText(owner.tree, '\t', {}), TreeText(expected, '\t', {}));
  EXPECT_EQ(TreeText(owner.tree, '\t', columns), TreeText(expected, '\t', columns));
  EXPECT_EQ(owner.tree.VisibleRowCount(), expected.VisibleRowCount());
  // The fixture's dialog button, nested three deep, is where it belongs.
  const int ok = NodeOf(owner.tree, W("dialog_ok"));
  ASSERT_NE(ok, kNoNode);
  EXPECT_EQ(owner.tree.Node(owner.tree.Node(ok).Parent).Data.Handle, HandleValue(W("dialog")));
}

TEST(WindowTreeWorkerOnTheDesk, TheOwnersThreadAnswersWithin100MsWhileTenThousandWindowsAreRead) {
  FixtureProcess fixture(L"--children 10000");
  WorkerOwner owner;
  std::atomic<bool> building{true};
  std::atomic<int> probes{0}, missedTwice{0};
  std::thread prober([&] {
    // A probe that misses its 100 ms is sent once more at once: a thread busy
    // with a batch misses both, one the loaded machine did not schedule in
    // time answers the second.
    auto answers = [&] {
      DWORD_PTR ignored = 0;
      return ::SendMessageTimeoutW(owner.window(), WM_NULL, 0, 0, SMTO_NORMAL, 100, &ignored) != 0;
    };
    while (building) {
      if (!answers() && !answers()) ++missedTwice;
      ++probes;
      ::Sleep(20);
    }
  });
  owner.Build(std::make_shared<Win32WindowSource>(), {Language::German, true});
  building = false;
  prober.join();

  EXPECT_GT(owner.tree.Count(), 10000u);
  EXPECT_GT(owner.batches, 1);  // the tree grew while it was read
  EXPECT_LT(owner.longestBatch, std::chrono::milliseconds(100));
  EXPECT_GT(probes, 10);
  EXPECT_EQ(missedTwice, 0);
}

TEST(WindowTreeWorkerOnTheDesk, AHungThreadCostsOneTimeOutInTheWholeBuild) {
  FixtureProcess fixture(L"--children 50");
  HWND hung = fixture.Window("hung");
  ASSERT_TRUE(::PostMessageW(hung, WM_APP + 1, 0, 0));
  ::Sleep(300);  // let the thread take the message and block

  auto source = std::make_shared<Win32WindowSource>();
  WorkerOwner owner;
  owner.Build(source, {Language::German, true});
  EXPECT_TRUE(source->SilentThreads().contains(::GetWindowThreadProcessId(hung, nullptr)));
  EXPECT_EQ(source->UnansweredSends(), source->SilentThreads().size());
  const int node = NodeOf(owner.tree, fixture.Window("hung_edit"));
  ASSERT_NE(node, kNoNode);
  EXPECT_EQ(owner.tree.Node(node).Data.Text, "");
  EXPECT_EQ(owner.tree.Node(NodeOf(owner.tree, fixture.Window("main"))).Data.Text,
            "Quilbo Fixture");
}

TEST_F(WindowHierarchy, WindowListRowsFollowTheFilter) {
  const std::vector<WindowListRow> visible = ListTopLevelWindows(false);
  const std::vector<WindowListRow> invisible = ListTopLevelWindows(true);
  auto has = [](const std::vector<WindowListRow>& rows, HWND h) {
    return std::any_of(rows.begin(), rows.end(),
                       [h](const WindowListRow& r) { return r.handle == HandleValue(h); });
  };
  struct Case {
    const char* name;
    bool inVisible, inInvisible;
  } cases[] = {
      {"main", true, false},
      {"hidden", false, true},
      {"owned", false, false},  // owned by main, never listed
      {"dialog", false, false},  // a child window is no top-level window
  };
  for (const Case& c : cases) {
    EXPECT_EQ(has(visible, W(c.name)), c.inVisible) << c.name;
    EXPECT_EQ(has(invisible, W(c.name)), c.inInvisible) << c.name;
  }
  for (const WindowListRow& row : visible) {
    if (row.handle != HandleValue(W("main"))) continue;
    EXPECT_EQ(row.title, L"Quilbo Fixture");
    EXPECT_EQ(row.className, L"QuilboFixtureMain");
  }
}

}  // namespace
}  // namespace quilbo
