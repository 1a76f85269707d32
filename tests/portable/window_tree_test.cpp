// The window tree against a fake desktop that counts what the builds read.
#include "portable/window_tree.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "fake_desktop.h"

namespace quilbo {
namespace {

using test::FakeDesktop;
using test::MakeNestedDesktop;
using test::TreeDump;

const TreeBuildSettings kGerman{Language::German, true};
const TreeBuildSettings kEnglish{Language::English, true};

std::vector<WindowHandle> HandlesInTreeOrder(const WindowTree& tree) {
  std::vector<WindowHandle> out;
  // First and Next walk the nodes depth first, each parent before its children, in the order they
  // were added.
  for (int n = tree.First(); n != kNoNode; n = tree.Next(n)) out.push_back(tree.Node(n).Data.Handle);
  return out;
}

// This is a linear search that returns kNoNode when the handle has no node.
int NodeOf(const WindowTree& tree, WindowHandle handle) {
  for (int n = tree.First(); n != kNoNode; n = tree.Next(n)) {
    if (tree.Node(n).Data.Handle == handle) return n;
  }
  return kNoNode;
}

WindowHandle ParentHandle(const WindowTree& tree, WindowHandle handle) {
  // The handle must have a node, because the result of NodeOf is passed straight to Node. A
  // top-level node gives 0.
  const int parent = tree.Node(NodeOf(tree, handle)).Parent;
  return parent == kNoNode ? 0 : tree.Node(parent).Data.Handle;
}

// ---- Texts and icons -------------------------------------------------------

TEST(NodeText, AppendsDotsBeyondFortyFiveCharactersWithoutCutting) {
  struct Case {
    std::string text;
    bool dotted;
  } cases[] = {
      {"", false},
      {std::string(45, 'a'), false},
      {std::string(46, 'a'), true},
      {std::string(50, 'x'), true},
      // 45 two-byte characters are 90 bytes but still 45 characters.
      {[] { std::string s; for (int i = 0; i < 45; ++i) s += "\xC3\xBC"; return s; }(), false},
      {[] { std::string s; for (int i = 0; i < 46; ++i) s += "\xC3\xBC"; return s; }(), true},
  };
  // The limit counts UTF-8 characters, not bytes. A longer text keeps every character and only
  // gets "..." appended.
  for (const Case& c : cases) {
    EXPECT_EQ(NodeText(c.text), c.dotted ? c.text + "..." : c.text) << c.text.size();
  }
}

TEST(NodeCaption, Forms) {
  // An empty text leaves out the quoted part, and the handle is printed in decimal up to the full
  // 32-bit range.
  EXPECT_EQ(NodeCaption("Button", "OK", 1234), "Button \"OK\" | 1234");
  EXPECT_EQ(NodeCaption("Static", "", 4294967295u), "Static | 4294967295");
  // The root caption always quotes the title, even when it is empty, and its labels follow the
  // language.
  EXPECT_EQ(RootCaption("Edit", "a", 7, Language::German),
            "Klassen Name: \"Edit\" | Titel: \"a\" | Handle: 7");
  EXPECT_EQ(RootCaption("Edit", "", 7, Language::English),
            "Class Name: \"Edit\" | Title: \"\" | Handle: 7");
}

TEST(ClassImageIndex, TableRules) {
  struct Case {
    const char* className;
    int index;
  } cases[] = {
      {"Button", 1},          {"TButton", 1},           {"button", 1},
      {"tbutton", 1},         {"BUTTON", 1},            {"TTButton", 9},
      {"Buttons", 9},         {"coolbar", 13},          {"CoolBar", 13},
      {"TCoolBar", 13},       {"ControlBar", 30},       {"#32770", 9},
      {"", 9},                {"TRadioButton", 3},      {"TTRadioButton", 3},
      {"RadioButton", 9},     {"TAdvStringgrid", 33},   {"TTAdvStringgrid", 33},
      {"TVirtualStringTree", 10}, {"VirtualStringTree", 9}, {"SysTreeView32", 10},
      {"Edit", 7},            {"TEdit", 7},             {"TMemo", 25},
      {"msctls_statusbar32", 18}, {"Internet Explorer_Server", 23}, {"Shell_TrayWnd", 21},
      {"TPanel", 2},          {"Static", 8},            {"TLabel", 8},
      {"ComboBoxEx32", 4},    {"InspListBox", 5},       {"Progman", 29},
      {"StringGrid", 33},     {"TrackBar", 32},         {"HotKey", 26},
      // Case folding is ASCII only: a dotless capital I is not "i".
      {"L\xC4\xB0stbox", 9},
  };
  // Class names match without regard to ASCII case, and some entries also match with one leading
  // T. A name that matches no entry, including "" and "#32770", gets index 9.
  for (const Case& c : cases) EXPECT_EQ(ClassImageIndex(c.className), c.index) << c.className;
}

// ---- Builds ----------------------------------------------------------------

TEST(BuildWindowTree, WholeDesktopPutsEveryWindowUnderItsParentInEnumerationOrder) {
  FakeDesktop desk;
  const WindowHandle main = desk.Add(0, "TForm1", "Main");
  const WindowHandle panel = desk.Add(main, "TPanel", "");
  const WindowHandle button = desk.Add(panel, "TButton", "OK");
  const WindowHandle edit = desk.Add(main, "TEdit", "text");
  // Windows added with no parent are top-level however they are owned, so the build puts them at
  // the top level in the order they were added.
  const WindowHandle owned = desk.Add(0, "Owned", "Owned Window", 0);
  const WindowHandle popup = desk.Add(0, "Popup", "", main);

  WindowTree tree;
  // Rooting at kDesktop with the flag set builds the whole desktop with no node for the desktop
  // itself.
  BuildWindowTree(tree, desk, FakeDesktop::kDesktop, true, kGerman);

  EXPECT_EQ(HandlesInTreeOrder(tree), (std::vector<WindowHandle>{main, panel, button, edit, owned, popup}));
  EXPECT_EQ(ParentHandle(tree, main), 0u);
  EXPECT_EQ(ParentHandle(tree, panel), main);
  EXPECT_EQ(ParentHandle(tree, button), panel);
  EXPECT_EQ(ParentHandle(tree, edit), main);
  // Owned windows are top-level windows: they sit beside their owner.
  EXPECT_EQ(ParentHandle(tree, owned), 0u);
  EXPECT_EQ(ParentHandle(tree, popup), 0u);

  const TTreeData& b = tree.Node(NodeOf(tree, button)).Data;
  EXPECT_EQ(b.Caption, NodeCaption("TButton", "OK", button));
  EXPECT_EQ(b.ClassName, "TButton");
  EXPECT_EQ(b.Text, "OK");
  EXPECT_EQ(b.ImageIndex, 1);
  EXPECT_EQ(tree.Node(NodeOf(tree, panel)).Data.Caption, NodeCaption("TPanel", "", panel));
}

TEST(BuildWindowTree, ReadsEachWindowsClassAndTextExactlyOnce) {
  FakeDesktop desk;
  WindowHandle parent = 0;
  // This builds a chain six levels deep with a leaf at each level, plus a separate top-level
  // window.
  for (int level = 0; level < 6; ++level) {
    parent = desk.Add(parent, "Level", "level " + std::to_string(level));
    desk.Add(parent, "Leaf", "leaf");
  }
  desk.Add(0, "Other", "other");
  for (bool noRoot : {true, false}) {
    // Each pass copies the untouched desktop, so its read counters start at zero for that build
    // alone.
    FakeDesktop copy = desk;
    WindowTree tree;
    // The second pass roots the build at the first window that was added instead of the desktop.
    const WindowHandle root = noRoot ? FakeDesktop::kDesktop : copy.All().front();
    BuildWindowTree(tree, copy, root, noRoot, kGerman);
    for (WindowHandle w : HandlesInTreeOrder(tree)) {
      EXPECT_EQ(copy.classReads(w), 1) << w << " noRoot " << noRoot;
      EXPECT_EQ(copy.textReads(w), 1) << w << " noRoot " << noRoot;
    }
    // The two counters above are only checked for windows that have nodes, and one begin per build
    // rules out a second walk.
    EXPECT_EQ(copy.beginBuilds, 1);
  }
}

TEST(BuildWindowTree, AWindowListedTwiceGetsOneNodeAndOneReadWhereItWasMetFirst) {
  FakeDesktop desk;
  const WindowHandle main = desk.Add(0, "Main", "m");
  const WindowHandle child = desk.Add(main, "Child", "c");
  const WindowHandle other = desk.Add(0, "Other", "o");
  // This makes child and main also show up in other lists, beside their real places, so later
  // sightings must be skipped.
  desk.ListAlsoUnder(other, child);
  desk.ListAlsoUnder(FakeDesktop::kDesktop, main);
  desk.ListAlsoUnder(child, main);  // a circle: the walk must not follow it
  WindowTree tree;
  BuildWindowTree(tree, desk, FakeDesktop::kDesktop, true, kGerman);
  EXPECT_EQ(HandlesInTreeOrder(tree), (std::vector<WindowHandle>{main, child, other}));
  EXPECT_EQ(ParentHandle(tree, child), main);
  for (WindowHandle w : {main, child, other}) {
    EXPECT_EQ(desk.textReads(w), 1) << w;
    EXPECT_EQ(desk.classReads(w), 1) << w;
  }
  // Four child lists are the desktop's, main's, child's and other's. So a window met again is
  // neither read nor has its children listed again.
  EXPECT_EQ(desk.childLists, 4);  // the desktop's and each window's, once
}

// Keeps what a build streams, and may cancel it after a number of nodes.
class Recorder : public TreeNodeSink {
 public:
  std::vector<BuiltNode> nodes;
  // The flag is atomic because StreamWindowTree gets it as a pointer to check between windows.
  std::atomic<bool> cancel{false};
  // SIZE_MAX means the recorder never cancels on its own.
  size_t cancelAfter = SIZE_MAX;
  void Add(BuiltNode node) override {
    nodes.push_back(std::move(node));
    // The cancel is raised inside Add, just after the node that reaches the count, so the stream
    // must see it before reading the next window.
    if (nodes.size() >= cancelAfter) cancel = true;
  }
};

TEST(StreamWindowTree, TopLevelNodesComeFirstAndEveryNodeAfterItsParent) {
  FakeDesktop desk;
  const std::vector<WindowHandle> all = MakeNestedDesktop(desk);
  Recorder recorder;
  EXPECT_TRUE(StreamWindowTree(desk, FakeDesktop::kDesktop, true, kGerman, recorder));
  ASSERT_EQ(recorder.nodes.size(), all.size());
  for (size_t i = 0; i < recorder.nodes.size(); ++i) {
    const BuiltNode& node = recorder.nodes[i];
    EXPECT_EQ(node.parent == kNoNode, i < 3) << i;  // the three top-level windows first
    // A node's parent is an index into the stream, so it must point at a node that was streamed
    // earlier.
    EXPECT_LT(node.parent, static_cast<int>(i)) << i;
    if (node.parent != kNoNode) {
      const WindowHandle parent = recorder.nodes[static_cast<size_t>(node.parent)].data.Handle;
      EXPECT_EQ(desk.Parent(node.data.Handle), parent) << i;
    }
  }
  // A desktop-wide stream has no root node, so the first node does not use the window icon.
  EXPECT_FALSE(recorder.nodes.front().usesWindowIcon);
}

TEST(StreamWindowTree, StreamedNodesMakeTheTreeTheBuildMakes) {
  for (bool noRoot : {true, false}) {
    FakeDesktop desk;
    const std::vector<WindowHandle> all = MakeNestedDesktop(desk);
    const WindowHandle root = noRoot ? FakeDesktop::kDesktop : all.front();
    WindowTree built;
    BuildWindowTree(built, desk, root, noRoot, {Language::English, false});
    Recorder recorder;
    ASSERT_TRUE(StreamWindowTree(desk, root, noRoot, {Language::English, false}, recorder));
    WindowTree streamed;
    // Replaying the stream through AddBuiltNode must give the same dump as a direct build, with
    // and without a root.
    for (BuiltNode& node : recorder.nodes) AddBuiltNode(streamed, std::move(node));
    EXPECT_EQ(TreeDump(streamed), TreeDump(built)) << noRoot;
    // A rooted build only covers the first window's subtree, which has six nodes in this fixture.
    EXPECT_EQ(streamed.Count(), noRoot ? all.size() : 6u);
  }
}

TEST(StreamWindowTree, ACancelStopsBeforeTheNextWindowIsRead) {
  for (size_t after : {size_t{1}, size_t{3}, size_t{7}}) {
    FakeDesktop desk;
    const std::vector<WindowHandle> all = MakeNestedDesktop(desk);
    Recorder recorder;
    recorder.cancelAfter = after;
    EXPECT_FALSE(
        StreamWindowTree(desk, FakeDesktop::kDesktop, true, kGerman, recorder, &recorder.cancel));
    // The stream returns false on cancel. It has added exactly as many nodes as were allowed and
    // read no text beyond them.
    EXPECT_EQ(recorder.nodes.size(), after);
    int reads = 0;
    for (WindowHandle w : all) reads += desk.textReads(w);
    EXPECT_EQ(reads, static_cast<int>(after));
  }
}

TEST(BuildWindowTree, RootNodeTextFollowsTheLanguageAndMarksTheWindowIcon) {
  for (const auto& [settings, expected] :
       {std::pair{kGerman, "Klassen Name: \"Top\" | Titel: \"Alone\" | Handle: "},
        std::pair{kEnglish, "Class Name: \"Top\" | Title: \"Alone\" | Handle: "}}) {
    FakeDesktop desk;
    // This is a single window with nothing under it, so the rooted build has one node.
    const WindowHandle top = desk.Add(0, "Top", "Alone", 0, true);
    WindowTree tree;
    BuildWindowTree(tree, desk, top, false, settings);
    ASSERT_EQ(tree.Count(), 1u);
    // The root caption ends with the handle in decimal.
    EXPECT_EQ(tree.Node(0).Data.Caption, expected + std::to_string(top));
    EXPECT_EQ(tree.Node(0).Data.Handle, top);
    EXPECT_TRUE(tree.Node(0).UsesWindowIcon);
  }
}

// ---- Paths -----------------------------------------------------------------

struct PathCase {
  const char* name;
  // Builds a desktop and returns the window whose path is shown, and the chain
  // expected (outermost first).
  std::vector<WindowHandle> (*make)(FakeDesktop&, WindowHandle&);
};

// Each case builds its own desktop and says where the chain should stop. It stops at a #32770
// whose parent's class is exactly "Static", and at a window owned by TApplication. Otherwise it
// climbs through parents, and an owned pop-up's owner.
const PathCase kPathCases[] = {
    {"button in dialog in main window",
     [](FakeDesktop& d, WindowHandle& target) {
       const WindowHandle main = d.Add(0, "MainWindow", "Main");
       const WindowHandle dialog = d.Add(main, "#32770", "");
       d.Add(dialog, "Edit", "e");
       target = d.Add(dialog, "Button", "OK");
       return std::vector<WindowHandle>{main, dialog, target};
     }},
    {"#32770 under Static ends the chain",
     [](FakeDesktop& d, WindowHandle& target) {
       const WindowHandle main = d.Add(0, "MainWindow", "Main");
       const WindowHandle label = d.Add(main, "Static", "");
       const WindowHandle dialog = d.Add(label, "#32770", "");
       target = d.Add(dialog, "Button", "OK");
       return std::vector<WindowHandle>{dialog, target};
     }},
    {"the class comparison is exact: #32770 under static goes on",
     [](FakeDesktop& d, WindowHandle& target) {
       const WindowHandle main = d.Add(0, "MainWindow", "Main");
       const WindowHandle label = d.Add(main, "static", "");
       const WindowHandle dialog = d.Add(label, "#32770", "");
       target = d.Add(dialog, "Button", "OK");
       return std::vector<WindowHandle>{main, label, dialog, target};
     }},
    {"a form owned by TApplication ends the chain",
     [](FakeDesktop& d, WindowHandle& target) {
       const WindowHandle application = d.Add(0, "TApplication", "Project1");
       const WindowHandle form = d.Add(0, "TForm1", "Form1", application);
       const WindowHandle panel = d.Add(form, "TPanel", "");
       target = d.Add(panel, "TEdit", "x");
       return std::vector<WindowHandle>{form, panel, target};
     }},
    {"a pop-up goes on to its owner",
     [](FakeDesktop& d, WindowHandle& target) {
       const WindowHandle owner = d.Add(0, "Owner", "o");
       const WindowHandle popup = d.Add(0, "Popup", "p", owner);
       target = d.Add(popup, "Button", "b");
       return std::vector<WindowHandle>{owner, popup, target};
     }},
};

TEST(ShowWindowPath, ChainsOutermostFirstWithTheWindowLast) {
  for (const PathCase& c : kPathCases) {
    FakeDesktop desk;
    WindowHandle target = 0;
    const std::vector<WindowHandle> expected = c.make(desk, target);
    // WindowPathChain gives the chain itself, and ShowWindowPath below must show the same chain as
    // a tree.
    EXPECT_EQ(WindowPathChain(desk, target), expected) << c.name;

    FakeDesktop again;
    // A second desktop built the same way keeps the read counters of the chain separate from those
    // of the tree.
    c.make(again, target);
    WindowTree tree;
    ShowWindowPath(tree, again, target, kGerman);
    EXPECT_EQ(HandlesInTreeOrder(tree), expected) << c.name;
    ASSERT_EQ(tree.Count(), expected.size()) << c.name;
    for (int n = tree.First(); n != kNoNode; n = tree.Next(n)) {
      // The path is one line of nodes: no node has more than one child.
      EXPECT_LE(tree.ChildCount(n), 1) << c.name;
      const TTreeData& data = tree.Node(n).Data;
      // Both desktops were made alike, so the first one tells the texts.
      EXPECT_EQ(data.Caption, NodeCaption(data.ClassName, desk.Text(data.Handle), data.Handle));
      EXPECT_EQ(again.classReads(data.Handle), 1) << c.name;
      EXPECT_EQ(again.textReads(data.Handle), 1) << c.name;
    }
    // The target is always the deepest, last node of the path.
    EXPECT_EQ(tree.Node(tree.Last()).Data.Handle, target) << c.name;
  }
}

TEST(ShowWindowPath, AWindowWithoutAncestorShowsItsSubtreeWithItselfFirst) {
  FakeDesktop desk;
  const WindowHandle owner = desk.Add(0, "Owner", "o");
  // An overlapped owned window: GetParent gives 0, so it has no ancestor.
  const WindowHandle owned = desk.Add(0, "Owned", "Owned Window", 0);
  const WindowHandle inner = desk.Add(owned, "Button", "b");
  (void)owner;
  WindowTree tree;
  ShowWindowPath(tree, desk, owned, kEnglish);
  // With no ancestor, the window's whole subtree is shown instead of a path, with the window
  // itself as a root node that has a root caption.
  EXPECT_EQ(HandlesInTreeOrder(tree), (std::vector<WindowHandle>{owned, inner}));
  EXPECT_EQ(tree.Node(tree.First()).Data.Caption,
            RootCaption("Owned", "Owned Window", owned, Language::English));
  EXPECT_EQ(desk.classReads(owned), 1);
  EXPECT_EQ(desk.textReads(owned), 1);
}

TEST(ShowWindowPath, AHandleOfNoWindowGivesOneRootNodeWithEmptyTexts) {
  FakeDesktop desk;
  WindowTree tree;
  // 4242 is not a window of this desktop, so only one root node is made, with an empty class and
  // an empty text.
  ShowWindowPath(tree, desk, 4242, kGerman);
  ASSERT_EQ(tree.Count(), 1u);
  EXPECT_EQ(tree.Node(0).Data.ClassName, "");
  EXPECT_EQ(tree.Node(0).Data.Text, "");
  EXPECT_EQ(tree.Node(0).Data.Caption, RootCaption("", "", 4242, Language::German));
}

// ---- Rows and expansion ----------------------------------------------------

TEST(WindowTree, VisibleRowsFollowTheExpandState) {
  FakeDesktop desk;
  const WindowHandle a = desk.Add(0, "A", "");
  const WindowHandle a1 = desk.Add(a, "A1", "");
  const WindowHandle a11 = desk.Add(a1, "A11", "");
  const WindowHandle a2 = desk.Add(a, "A2", "");
  const WindowHandle b = desk.Add(0, "B", "");
  const WindowHandle b1 = desk.Add(b, "B1", "");
  WindowTree tree;
  // This build starts with only the top-level rows visible, which the first check below relies on.
  BuildWindowTree(tree, desk, FakeDesktop::kDesktop, true, {Language::German, false});

  auto rows = [&tree] {
    std::vector<WindowHandle> out;
    for (size_t r = 0; r < tree.VisibleRowCount(); ++r) {
      const int node = tree.VisibleNode(r);
      // Inside the lambda, RowOfNode must be the inverse of VisibleNode for every visible row.
      EXPECT_EQ(tree.RowOfNode(node), static_cast<long>(r));
      out.push_back(tree.Node(node).Data.Handle);
    }
    return out;
  };
  EXPECT_EQ(rows(), (std::vector<WindowHandle>{a, b}));
  ApplyExpandState(tree, true);
  EXPECT_EQ(rows(), (std::vector<WindowHandle>{a, a1, a11, a2, b, b1}));
  // Collapsing a1 hides a11 only, and a hidden node's row is -1.
  tree.SetExpanded(NodeOf(tree, a1), false);
  EXPECT_EQ(rows(), (std::vector<WindowHandle>{a, a1, a2, b, b1}));
  EXPECT_EQ(tree.RowOfNode(NodeOf(tree, a11)), -1);
  // Collapsing a hides a's children but leaves b expanded. ApplyExpandState(false) then collapses
  // every node.
  tree.SetExpanded(NodeOf(tree, a), false);
  EXPECT_EQ(rows(), (std::vector<WindowHandle>{a, b, b1}));
  ApplyExpandState(tree, false);
  EXPECT_EQ(rows(), (std::vector<WindowHandle>{a, b}));
}

TEST(WindowTree, SortMovesOnlyTopLevelNodes) {
  FakeDesktop desk;
  const WindowHandle z = desk.Add(0, "Z", "");
  const WindowHandle z2 = desk.Add(z, "Y", "");
  const WindowHandle z1 = desk.Add(z, "X", "");
  const WindowHandle a = desk.Add(0, "A", "");
  WindowTree tree;
  BuildWindowTree(tree, desk, FakeDesktop::kDesktop, true, kGerman);
  // Only top-level nodes are reordered. The children of Z keep their order Y, X, and the visible
  // rows follow the new order.
  tree.SortTopLevel([](const TTreeData& l, const TTreeData& r) { return l.ClassName < r.ClassName; });
  EXPECT_EQ(HandlesInTreeOrder(tree), (std::vector<WindowHandle>{a, z, z2, z1}));
  EXPECT_EQ(tree.VisibleNode(0), NodeOf(tree, a));
}

// ---- Text export -----------------------------------------------------------

TEST(TreeText, OneLinePerNodeIndentedBySeparators) {
  FakeDesktop desk;
  const WindowHandle main = desk.Add(0, "Main", "Title");
  const WindowHandle edit = desk.Add(main, "Edit", "two\r\nlines");
  const WindowHandle deep = desk.Add(edit, "Tab\tClass", "say \"hi\"");
  WindowTree tree;
  BuildWindowTree(tree, desk, FakeDesktop::kDesktop, true, kGerman);
  const std::string m = std::to_string(main), e = std::to_string(edit), d = std::to_string(deep);

  // Each line is indented by one separator per level. CR LF inside a text becomes two spaces,
  // while tabs and quotes in the plain form are kept as they are.
  EXPECT_EQ(TreeText(tree, '\t', {}), "Main \"Title\" | " + m + "\r\n" +
                                          "\tEdit \"two  lines\" | " + e + "\r\n" +
                                          "\t\tTab\tClass \"say \"hi\"\" | " + d + "\r\n");
  EXPECT_EQ(TreeText(tree, ' ', {}).substr(0, 5), "Main ");

  TreeTextColumns columns{true, {"Klassenname", "Text / Titel", "Handle"}};
  // In the column form the class column is padded with separators, so every text starts in the
  // same column: Main is at depth 0 of a tree two levels deep and gets three tabs. A field that
  // holds the separator or a quote is quoted, with its quotes doubled.
  EXPECT_EQ(TreeText(tree, '\t', columns),
            "Klassenname\t\t\tText / Titel\tHandle\r\n"
            "Main\t\t\tTitle\t" + m + "\r\n" +
            "\tEdit\t\ttwo  lines\t" + e + "\r\n" +
            "\t\t\"Tab\tClass\"\t\"say \"\"hi\"\"\"\t" + d + "\r\n");
}

// ---- Window list -----------------------------------------------------------

TEST(ShowsInWindowList, SystemMenuOwnerAndVisibility) {
  struct Case {
    // A window is listed only when it has a system menu, is not owned, and is visible exactly when
    // invisibleWanted is false. Asking for invisible windows lists the invisible ones only.
    bool sysMenu, owned, visible, invisibleWanted, shown;
  } cases[] = {
      {true, false, true, false, true},   {true, false, true, true, false},
      {true, false, false, true, true},   {true, false, false, false, false},
      {false, false, true, false, false}, {false, false, false, true, false},
      {true, true, true, false, false},   {true, true, false, true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShowsInWindowList({c.sysMenu, c.owned, c.visible}, c.invisibleWanted), c.shown)
        << c.sysMenu << c.owned << c.visible << c.invisibleWanted;
  }
}

}  // namespace
}  // namespace quilbo
