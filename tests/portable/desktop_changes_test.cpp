// The live desktop's data side: what a comparison of two reads reports, what
// a recheck after the system's events reports, and a tree that takes the
// changes ending up as a fresh build would be.
#include "portable/desktop_changes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_desktop.h"

namespace quilbo {
namespace {

using test::FakeDesktop;
using Kind = DesktopChangeKind;

// "created 1004" per change, in order.
std::vector<std::string> Names(const std::vector<DesktopChange>& changes) {
  std::vector<std::string> names;
  for (const DesktopChange& change : changes)
    names.push_back(std::string(ChangeName(change.kind)) + " " + std::to_string(change.window.handle));
  return names;
}
// N builds the same text as Names does for one expected change, so expected lists can be written
// as sequences of such strings.
std::string N(Kind kind, WindowHandle handle) {
  return std::string(ChangeName(kind)) + " " + std::to_string(handle);
}

TEST(DesktopWatch, TheFirstReadIsTheBaseAndLaterOnesReportEveryKindOfChangeInOrder) {
  FakeDesktop desk;
  const WindowHandle a = desk.Add(0, "A", "alpha");
  const WindowHandle b = desk.Add(0, "B", "beta");
  const WindowHandle c = desk.Add(0, "C", "gamma");
  const WindowHandle d = desk.Add(0, "D", "delta");
  const WindowHandle hidden = desk.Add(0, "H", "");
  desk.Show(hidden, false);
  // The first Compare only records the base. The hidden window is part of that base, so showing it
  // later is reported as Shown.
  DesktopWatch watch(FakeDesktop::kDesktop, false);
  EXPECT_TRUE(watch.Compare(desk).empty());
  EXPECT_TRUE(watch.Compare(desk).empty()) << "nothing changed";

  desk.Destroy(a);
  desk.Rename(b, "beta two");
  desk.Show(c, false);
  desk.Show(hidden, true);
  desk.Move(d, {10, 20, 110, 220});
  const WindowHandle e = desk.Add(0, "E", "epsilon");
  // Each kind of change appears once here, and the list comes back as destroyed, created, renamed,
  // hidden, moved, shown.
  const std::vector<DesktopChange> changes = watch.Compare(desk);
  EXPECT_EQ(Names(changes), (std::vector<std::string>{N(Kind::Destroyed, a), N(Kind::Created, e),
                                                      N(Kind::Renamed, b), N(Kind::Hidden, c),
                                                      N(Kind::Moved, d), N(Kind::Shown, hidden)}));
  // Each change carries the window as it is now; a gone one as it was last seen.
  EXPECT_EQ(changes[0].window.text, "alpha");
  EXPECT_EQ(changes[1].window.className, "E");
  // E was added last under the desktop, after H, so its previous sibling is the hidden window.
  EXPECT_EQ(changes[1].window.previous, hidden);
  EXPECT_EQ(changes[2].window.text, "beta two");
  EXPECT_EQ(changes[4].window.bounds, (WindowBounds{10, 20, 110, 220}));
  EXPECT_TRUE(watch.Compare(desk).empty());
}

TEST(DesktopWatch, WatchesChildrenOnlyOfTheParentsItIsGivenOrOfTheWholeSubtree) {
  FakeDesktop desk;
  const WindowHandle top = desk.Add(0, "Top", "top");
  const WindowHandle inner = desk.Add(top, "Inner", "");
  // The three watches cover the desktop's direct children only; those children plus the children
  // of top; and, with true, every window below top.
  DesktopWatch topOnly(FakeDesktop::kDesktop, false);
  DesktopWatch expanded(FakeDesktop::kDesktop, false);
  expanded.SetExtraParents({top});
  DesktopWatch subtree(top, true);
  for (DesktopWatch* watch : {&topOnly, &expanded, &subtree}) watch->Compare(desk);
  EXPECT_EQ(topOnly.Known().size(), 1u);
  EXPECT_EQ(expanded.Known().size(), 2u);

  const WindowHandle leaf = desk.Add(inner, "Leaf", "leaf");
  const WindowHandle second = desk.Add(top, "Second", "");
  const WindowHandle below = desk.Add(second, "Below", "");
  // leaf, second and below all lie under the top level, which topOnly does not go into. expanded
  // sees second, a child of top, but not leaf or below, whose parents it does not watch.
  EXPECT_TRUE(topOnly.Compare(desk).empty());
  EXPECT_EQ(Names(expanded.Compare(desk)), (std::vector<std::string>{N(Kind::Created, second)}));
  // Parents before their children, so a view always has the parent's node.
  EXPECT_EQ(Names(subtree.Compare(desk)),
            (std::vector<std::string>{N(Kind::Created, second), N(Kind::Created, leaf),
                                      N(Kind::Created, below)}));

  // A folded parent's children are forgotten, not gone.
  expanded.SetExtraParents({});
  EXPECT_TRUE(expanded.Compare(desk).empty());
  // Only top is still known.
  EXPECT_EQ(expanded.Known().size(), 1u);
  // A gone window takes the windows below it along.
  desk.Destroy(second);
  EXPECT_EQ(Names(subtree.Compare(desk)),
            (std::vector<std::string>{N(Kind::Destroyed, second), N(Kind::Destroyed, below)}));
}

TEST(DesktopWatch, ABusyWindowIsNotRenamedAndAClassIsReadOncePerWindow) {
  FakeDesktop desk;
  const WindowHandle busy = desk.Add(0, "Busy", "title");
  DesktopWatch watch(FakeDesktop::kDesktop, false);
  watch.Compare(desk);
  desk.Silence(busy);
  // Silence makes TryText fail, so the watch keeps the text it last read instead of reporting a
  // rename.
  EXPECT_TRUE(watch.Compare(desk).empty());
  EXPECT_EQ(watch.Known().at(busy).text, "title");
  // The class is read on the first Compare only and not again on the second.
  EXPECT_EQ(desk.classReads(busy), 1);
}

TEST(DesktopWatch, ARecheckReadsOnlyTheWindowsItIsToldAbout) {
  FakeDesktop desk;
  const WindowHandle top = desk.Add(0, "Top", "top");
  const WindowHandle inner = desk.Add(top, "Inner", "");
  const WindowHandle leaf = desk.Add(inner, "Leaf", "");
  const WindowHandle other = desk.Add(0, "Other", "other");
  DesktopWatch watch(FakeDesktop::kDesktop, true);
  // Recheck reports nothing until a Compare has set the base.
  EXPECT_TRUE(watch.Recheck(desk, {top}).empty()) << "no base yet";
  watch.Compare(desk);

  const WindowHandle made = desk.Add(0, "Made", "new");
  desk.Rename(other, "renamed");
  desk.Rename(top, "unseen");  // not told: waits for the next comparison
  // made is listed twice but reported once, and the rename of top is not seen because top is not
  // in the list.
  EXPECT_EQ(Names(watch.Recheck(desk, {made, other, made})),
            (std::vector<std::string>{N(Kind::Created, made), N(Kind::Renamed, other)}));
  // other was the last top-level window when made was added, so it is made's previous sibling.
  EXPECT_EQ(watch.Known().at(made).previous, other);

  // A gone window takes what was known below it along.
  desk.Destroy(top);
  const std::vector<DesktopChange> gone = watch.Recheck(desk, {top});
  // The three are top and the two windows known below it, inner and leaf.
  ASSERT_EQ(gone.size(), 3u);
  EXPECT_EQ(Names(gone)[0], N(Kind::Destroyed, top));
  EXPECT_EQ(watch.Known().count(inner) + watch.Known().count(leaf), 0u);
  // A second recheck of top finds it no longer known, so nothing is reported again.
  EXPECT_TRUE(watch.Recheck(desk, {top}).empty()) << "gone once";
}

TEST(DesktopWatch, AWindowOutsideTheWatchedListsIsLeftOut) {
  FakeDesktop desk;
  const WindowHandle top = desk.Add(0, "Top", "top");
  DesktopWatch watch(FakeDesktop::kDesktop, false);
  watch.Compare(desk);
  const WindowHandle child = desk.Add(top, "Child", "");
  // The parent of child, top, is not watched yet, so the recheck ignores child until top is given
  // as an extra parent.
  EXPECT_TRUE(watch.Recheck(desk, {child}).empty());
  watch.SetExtraParents({top});
  EXPECT_EQ(Names(watch.Recheck(desk, {child})), (std::vector<std::string>{N(Kind::Created, child)}));
}

// The tree a live view keeps, after the changes and the removal of the gone
// nodes, shows what a new build shows.
TEST(LiveTree, ChangesAppliedToABuiltTreeGiveTheTreeOfANewBuild) {
  FakeDesktop desk;
  test::MakeNestedDesktop(desk);
  const std::vector<WindowHandle> all = desk.All();
  const WindowHandle firstTop = all.front();
  const WindowHandle lastTop = desk.Children(FakeDesktop::kDesktop).back();
  TreeBuildSettings settings{Language::English, true};
  WindowTree tree;
  BuildWindowTree(tree, desk, FakeDesktop::kDesktop, true, settings);
  // With true, the watch covers the whole subtree below the desktop, so changes under the
  // top-level windows are reported too.
  DesktopWatch watch(FakeDesktop::kDesktop, true);
  watch.Compare(desk);

  const WindowHandle inner = desk.Children(firstTop).front();
  // inner is the first child of the first top-level window, and destroying it also destroys the
  // leaf below it.
  desk.Destroy(inner);
  desk.Rename(lastTop, "renamed top");
  const WindowHandle added = desk.Add(firstTop, "Added", "added");
  desk.Add(added, "AddedLeaf", "");
  desk.Add(0, "NewTop", "new top");
  const std::vector<DesktopChange> changes = watch.Compare(desk);
  ASSERT_TRUE(ApplyChangesToTree(tree, changes, FakeDesktop::kDesktop));
  // Searches every node in tree order for the one still holding inner's handle.
  int goneNode = kNoNode;
  for (int node = tree.First(); node != kNoNode; node = tree.Next(node))
    if (tree.Node(node).Data.Handle == inner) goneNode = node;
  ASSERT_NE(goneNode, kNoNode);
  EXPECT_TRUE(tree.Node(goneNode).Gone) << "marked before it goes";
  // The destroyed node stays in the tree, marked Gone, until RemoveGoneNodes takes it out. The
  // count is 1 here even though inner had a leaf below it.
  EXPECT_EQ(RemoveGoneNodes(tree), 1u);

  WindowTree fresh;
  BuildWindowTree(fresh, desk, FakeDesktop::kDesktop, true, settings);
  EXPECT_EQ(test::TreeDump(tree), test::TreeDump(fresh));
  EXPECT_EQ(tree.VisibleRowCount(), fresh.VisibleRowCount());
  // Nothing has changed since the last comparison, so applying its empty list returns false.
  EXPECT_FALSE(ApplyChangesToTree(tree, watch.Compare(desk), FakeDesktop::kDesktop));
}

TEST(LiveTree, RemovedNodesGiveTheirPlacesToLaterNodes) {
  WindowTree tree;
  const int a = tree.AddChild(kNoNode, NodeData(1, "A", "A | 1", ""));
  const int child = tree.AddChild(a, NodeData(2, "C", "C | 2", ""));
  const int b = tree.AddChild(kNoNode, NodeData(3, "B", "B | 3", ""));
  // Removing a also removes its child, marked Removed, and b becomes the first top-level node.
  tree.Remove(a);
  EXPECT_TRUE(tree.Node(child).Removed);
  EXPECT_EQ(tree.FirstTopLevel(), b);
  EXPECT_EQ(tree.VisibleRowCount(), 1u);
  // InsertAfter with no parent and no predecessor puts the node first at the top level; with b as
  // the predecessor it goes right after b.
  const int first = tree.InsertAfter(kNoNode, kNoNode, NodeData(4, "D", "D | 4", ""));
  const int last = tree.InsertAfter(kNoNode, b, NodeData(5, "E", "E | 5", ""));
  EXPECT_EQ(tree.Count(), 3u) << "the two free places are taken again";
  EXPECT_EQ(tree.FirstTopLevel(), first);
  EXPECT_EQ(tree.Last(), last);
  EXPECT_EQ(tree.VisibleNode(1), b);
  tree.Remove(last);
  EXPECT_EQ(tree.Last(), b) << "the last top-level node is the tail again";
  // AddChild with no parent appends at the end of the top level, after b, so it becomes the third
  // visible row.
  const int after = tree.AddChild(kNoNode, NodeData(6, "F", "F | 6", ""));
  EXPECT_EQ(tree.VisibleNode(2), after);
}

}  // namespace
}  // namespace quilbo
