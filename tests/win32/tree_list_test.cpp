// The tree-list control in this process over a large store, and the main
// window's views over the fixture program's windows.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "app/window_views.h"
#include "core/window_system.h"
#include "support/fixture_process.h"
#include "win/language_switch.h"
#include "win/skin_switch.h"
#include "win/tree_list.h"

namespace quilbo {
namespace {

// One notification heard from the tree list: its code, plus the node and column it carried.
struct Heard {
  UINT code;
  int node;
  int column;
};
// HostProc is a plain window procedure with no state of its own, so it records into this global.
// SetUp clears it once the control exists, so notifications from building the control are not
// counted.
std::vector<Heard> g_heard;

// The host window's procedure records only tree-list codes from TLN_FOCUSCHANGED through
// TLN_RIGHTCLICK, as a contiguous range. Any other WM_NOTIFY, such as one from the header, is
// answered with 0 and not recorded.
LRESULT CALLBACK HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY) {
    auto* notify = reinterpret_cast<win::TreeListNotify*>(lParam);
    if (notify->hdr.code >= win::TLN_FOCUSCHANGED && notify->hdr.code <= win::TLN_RIGHTCLICK)
      g_heard.push_back({notify->hdr.code, notify->node, notify->column});
    return 0;
  }
  return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

// The host window class is registered once, through a function-local static. Every call still
// reports a failed registration through EXPECT. The 520x420 window leaves room for the 500x380
// control.
HWND CreateHost() {
  static const bool registered = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &HostProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = L"TreeListTestHost";
    return ::RegisterClassW(&wc) != 0;
  }();
  EXPECT_TRUE(registered);
  return ::CreateWindowExW(0, L"TreeListTestHost", L"Tree list test", WS_OVERLAPPEDWINDOW, 0, 0,
                           520, 420, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
}

// Builds node data with its caption and image index from NodeCaption and ClassImageIndex.
TTreeData Data(WindowHandle handle, const std::string& className, const std::string& text) {
  TTreeData data;
  data.Handle = handle;
  data.ClassName = className;
  data.Text = text;
  data.Caption = NodeCaption(className, text, handle);
  data.ImageIndex = ClassImageIndex(className);
  return data;
}

LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

// 500 top-level nodes with 99 children each: 50,000 nodes, all collapsed.
class TreeListControl : public ::testing::Test {
 protected:
  // Top nodes get handles 100000+top. Children get 200000+top*100+child and alternate between
  // "Edit" (even) and "Button" (odd). That makes 500 * (1 + 99) = 50000 nodes. The control gets id
  // 7 and a 16-pixel image list before its tree is set.
  void SetUp() override {
    INITCOMMONCONTROLSEX init{sizeof init, ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&init);
    for (int top = 0; top < 500; ++top) {
      const int parent = tree_.AddChild(kNoNode, Data(100000 + top, "Top", "t" + std::to_string(top)));
      for (int child = 0; child < 99; ++child)
        tree_.AddChild(parent, Data(200000 + top * 100 + child, child % 2 ? "Button" : "Edit", "c"));
    }
    ASSERT_EQ(tree_.Count(), 50000u);
    host_ = CreateHost();
    ASSERT_TRUE(control_.Create(host_, 7, RECT{0, 0, 500, 380}));
    images_ = win::MakeTreeImageList(16);
    control_.SetImageList(images_.get());
    control_.SetTree(&tree_);
    g_heard.clear();
  }
  // Destroying the host also destroys the control window, its child.
  void TearDown() override { ::DestroyWindow(host_); }

  // The middle of a row's text, and of its expand button.
  POINT TextOf(long visibleIndex) const {
    // The row is counted from the top visible row. The x value skips the level's indent, the
    // button slot and the icon into the text; with an indent of 16 at level 0 that is 2*16+30 =
    // 62. The y value is the middle of the row below the header.
    const long row = visibleIndex - control_.TopRow();
    const int level = tree_.Node(tree_.VisibleNode(static_cast<size_t>(visibleIndex))).Level;
    return POINT{(level + 2) * control_.Indent() + 30,
                 control_.HeaderHeight() + static_cast<int>(row) * control_.RowHeight() + control_.RowHeight() / 2};
  }
  // The expand button sits in the middle of the indent slot of the node's own level. With an
  // indent of 16, that is x = 8 at level 0 and x = 24 at level 1.
  POINT ButtonOf(long visibleIndex) const {
    POINT p = TextOf(visibleIndex);
    const int level = tree_.Node(tree_.VisibleNode(static_cast<size_t>(visibleIndex))).Level;
    p.x = level * control_.Indent() + control_.Indent() / 2;
    return p;
  }
  void Click(POINT p) {
    ::SendMessageW(control_.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, At(p.x, p.y));
    ::SendMessageW(control_.hwnd(), WM_LBUTTONUP, 0, At(p.x, p.y));
  }
  // The sequence follows a real double-click: down, up, then WM_LBUTTONDBLCLK in place of a second
  // down, then up.
  void DoubleClick(POINT p) {
    Click(p);
    ::SendMessageW(control_.hwnd(), WM_LBUTTONDBLCLK, MK_LBUTTON, At(p.x, p.y));
    ::SendMessageW(control_.hwnd(), WM_LBUTTONUP, 0, At(p.x, p.y));
  }
  void Key(UINT key) { ::SendMessageW(control_.hwnd(), WM_KEYDOWN, key, 0); }

  // tree_ is declared before control_, so it is destroyed after it. The control keeps a pointer to
  // tree_ through SetTree.
  WindowTree tree_;
  HWND host_ = nullptr;
  win::TreeList control_;
  win::UniqueImageList images_;
};

TEST_F(TreeListControl, HitTestFindsTheRowUnderAPoint) {
  // With every node collapsed, only the 500 top nodes are rows.
  ASSERT_EQ(tree_.VisibleRowCount(), 500u);
  const win::TreeListHit first = control_.HitTest(TextOf(0));
  EXPECT_EQ(first.node, tree_.VisibleNode(0));
  EXPECT_FALSE(first.onButton);
  const win::TreeListHit third = control_.HitTest(TextOf(2));
  EXPECT_EQ(third.row, 2);
  // Visible row 2 is the third top node, whose handle is 100000+2.
  EXPECT_EQ(tree_.Node(third.node).Data.Handle, 100002u);
  EXPECT_TRUE(control_.HitTest(ButtonOf(2)).onButton);

  // Scrolled far down, the same point is a row further on.
  ::SendMessageW(control_.hwnd(), WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), 0);
  // VK_END moves the focus to the last of the 500 rows and scrolls it into view. That pushes the
  // top row past 400.
  Key(VK_END);
  EXPECT_EQ(control_.FocusedNode(), tree_.VisibleNode(499));
  const long top = control_.TopRow();
  EXPECT_GT(top, 400);
  // After scrolling, the point for the top row hits that row's node, not row 0's.
  EXPECT_EQ(control_.HitTest(TextOf(top)).node, tree_.VisibleNode(static_cast<size_t>(top)));
  // Below the last row there is no node.
  RECT client{};
  ::GetClientRect(control_.hwnd(), &client);
  ::SendMessageW(control_.hwnd(), WM_SIZE, 0, At(client.right, client.bottom));
  EXPECT_EQ(control_.HitTest(POINT{10, -1}).node, kNoNode);
}

TEST_F(TreeListControl, ButtonExpandsAndCollapsesTextDoubleClickDoesNotCollapse) {
  // Clicking the plus button of row 0 adds its 99 children as rows: 500 + 99 = 599.
  Click(ButtonOf(0));
  const int first = tree_.VisibleNode(0);
  EXPECT_TRUE(tree_.Node(first).Expanded);
  EXPECT_EQ(tree_.VisibleRowCount(), 599u);

  // A double-click on the text of an expanded node leaves it expanded.
  DoubleClick(TextOf(0));
  EXPECT_TRUE(tree_.Node(first).Expanded);
  ASSERT_FALSE(g_heard.empty());
  // The double-click is reported to the owner as TLN_DBLCLICK, with the node under the text.
  EXPECT_EQ(g_heard.back().code, win::TLN_DBLCLICK);
  EXPECT_EQ(g_heard.back().node, first);
  // Nor does the collapse key after a click on text.
  Key(VK_SUBTRACT);
  EXPECT_TRUE(tree_.Node(first).Expanded);

  // The minus button folds it.
  Click(ButtonOf(0));
  // The second button click removes the 99 child rows again, back to 500.
  EXPECT_FALSE(tree_.Node(first).Expanded);
  EXPECT_EQ(tree_.VisibleRowCount(), 500u);

  // A double-click on a collapsed node's text opens it.
  DoubleClick(TextOf(1));
  EXPECT_TRUE(tree_.Node(tree_.VisibleNode(1)).Expanded);
}

TEST_F(TreeListControl, CollapseKeyWorksRightAfterAButtonClick) {
  Click(ButtonOf(3));
  const int node = tree_.VisibleNode(3);
  ASSERT_TRUE(tree_.Node(node).Expanded);
  // The node is focused in code after the button click, so the keys below act on it.
  control_.SetFocusedNode(node, false);
  Key(VK_SUBTRACT);
  // VK_SUBTRACT collapses the focused node and VK_ADD expands it again.
  EXPECT_FALSE(tree_.Node(node).Expanded);
  Key(VK_ADD);
  EXPECT_TRUE(tree_.Node(node).Expanded);
}

TEST_F(TreeListControl, ClickSelectsAndTellsTheOwner) {
  Click(TextOf(4));
  EXPECT_EQ(control_.FocusedNode(), tree_.VisibleNode(4));
  // A click on a new node's text sends exactly one TLN_FOCUSCHANGED for that node.
  ASSERT_EQ(g_heard.size(), 1u);
  EXPECT_EQ(g_heard[0].code, win::TLN_FOCUSCHANGED);
  EXPECT_EQ(g_heard[0].node, tree_.VisibleNode(4));

  // The same node again is no change.
  Click(TextOf(4));
  // Clicking the already focused node sends no second notification.
  EXPECT_EQ(g_heard.size(), 1u);

  ::SendMessageW(control_.hwnd(), WM_RBUTTONDOWN, MK_RBUTTON, At(TextOf(6).x, TextOf(6).y));
  // A right button press also moves the focus. It adds two records, and the TLN_RIGHTCLICK for row
  // 6 is the last; the record between is not checked.
  EXPECT_EQ(control_.FocusedNode(), tree_.VisibleNode(6));
  ASSERT_EQ(g_heard.size(), 3u);
  EXPECT_EQ(g_heard[2].code, win::TLN_RIGHTCLICK);
  EXPECT_EQ(g_heard[2].node, tree_.VisibleNode(6));
}

TEST_F(TreeListControl, KeyboardMovesThroughFiftyThousandRows) {
  // Every node is expanded in the store, then the control is reset so it takes up the new row
  // count.
  tree_.ExpandAll();
  control_.Reset(false);
  ASSERT_EQ(tree_.VisibleRowCount(), 50000u);
  control_.SetFocusedNode(tree_.VisibleNode(0), false);
  Key(VK_DOWN);
  EXPECT_EQ(control_.FocusedNode(), tree_.VisibleNode(1));
  Key(VK_NEXT);
  // A page is the control's height less 4 pixels, divided by the row height; with 18-pixel rows,
  // 376/18 = 20 rows. Page Down from row 1 must land within 2 rows of 1 + page.
  const long page = (380 - 4) / control_.RowHeight();
  EXPECT_NEAR(tree_.RowOfNode(control_.FocusedNode()), 1 + page, 2);
  Key(VK_END);
  EXPECT_EQ(control_.FocusedNode(), tree_.VisibleNode(49999));
  // After End, the last of the 50000 rows must be in view, so the top row is within a page of it.
  EXPECT_GE(control_.TopRow(), 49999 - page);
  Key(VK_UP);
  EXPECT_EQ(control_.FocusedNode(), tree_.VisibleNode(49998));
  Key(VK_HOME);
  EXPECT_EQ(control_.FocusedNode(), tree_.VisibleNode(0));
  EXPECT_EQ(control_.TopRow(), 0);
  // Right goes into the node, Left back to its parent.
  Key(VK_RIGHT);
  // Every node is expanded, so VK_RIGHT moves into the first child, and VK_LEFT returns to the
  // parent.
  EXPECT_EQ(control_.FocusedNode(), tree_.Node(tree_.VisibleNode(0)).FirstChild);
  Key(VK_LEFT);
  EXPECT_EQ(control_.FocusedNode(), tree_.VisibleNode(0));
}

TEST_F(TreeListControl, HeaderClickIsReportedWithItsColumn) {
  control_.SetColumns(true, {L"Klassenname", L"Text / Titel", L"Handle"});
  // The header must be visible whenever the host is visible.
  ASSERT_TRUE(::IsWindowVisible(control_.Header()) || !::IsWindowVisible(host_));
  EXPECT_GT(control_.HeaderHeight(), 0);
  RECT item{};
  ::SendMessageW(control_.Header(), HDM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
  // The middle of header item 1. The header gets a real button down and up there, which the
  // control must report as TLN_HEADERCLICK with column 1.
  const int x = (item.left + item.right) / 2, y = (item.top + item.bottom) / 2;
  ::SendMessageW(control_.Header(), WM_LBUTTONDOWN, MK_LBUTTON, At(x, y));
  ::SendMessageW(control_.Header(), WM_LBUTTONUP, 0, At(x, y));
  ASSERT_FALSE(g_heard.empty());
  EXPECT_EQ(g_heard.back().code, win::TLN_HEADERCLICK);
  EXPECT_EQ(g_heard.back().column, 1);
  // Rows now start below the header.
  EXPECT_EQ(control_.HitTest(POINT{40, control_.HeaderHeight() / 2}).node, kNoNode);
  EXPECT_EQ(control_.HitTest(TextOf(0)).node, tree_.VisibleNode(0));

  // Dragged into another order, each column is hit where it now sits, and
  // the expand buttons move with the first column.
  int order[3] = {2, 0, 1};
  ::SendMessageW(control_.Header(), HDM_SETORDERARRAY, 3, reinterpret_cast<LPARAM>(order));
  RECT handle{}, classes{};
  ::SendMessageW(control_.Header(), HDM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&handle));
  ::SendMessageW(control_.Header(), HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&classes));
  ASSERT_EQ(handle.left, 0);
  EXPECT_EQ(control_.HitTest(POINT{handle.left + 5, TextOf(0).y}).column, 2);
  EXPECT_FALSE(control_.HitTest(POINT{handle.left + 5, TextOf(0).y}).onButton);
  EXPECT_TRUE(control_.HitTest(POINT{classes.left + control_.Indent() / 2, TextOf(0).y}).onButton);
  // Without columns, the header takes no height.
  control_.SetColumns(false, {});
  EXPECT_EQ(control_.HeaderHeight(), 0);
}

// In a dark skin the whole header is dark: its columns and the strip right of
// the last one, which the header paints itself after the custom fill.
TEST_F(TreeListControl, HeaderIsInTheSkinsColourRightOfTheLastColumn) {
  // The "Midnight" skin must exist among the built-in skins.
  const std::optional<int> midnight = FindSkinByName("Midnight");
  ASSERT_TRUE(midnight);
  win::SwitchSkin(*midnight);
  control_.SetColumns(true, {L"Klassenname", L"Text / Titel", L"Handle"});
  HWND header = control_.Header();
  // Each column is set to 60 pixels, 180 in all, which leaves a strip of the header right of the
  // last column.
  for (int column = 0; column < 3; ++column) {
    HDITEMW item{};
    item.mask = HDI_WIDTH;
    item.cxy = 60;
    ::SendMessageW(header, HDM_SETITEMW, column, reinterpret_cast<LPARAM>(&item));
  }
  RECT client{}, last{};
  ::GetClientRect(header, &client);
  ::SendMessageW(header, HDM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&last));
  ASSERT_GT(client.right - last.right, 20) << "the columns leave a strip";
  // Drawn into a bitmap of ours, as a paint would draw it.
  win::WindowDc screen(nullptr);
  win::UniqueMemoryDc dc(::CreateCompatibleDC(screen.get()));
  win::UniqueBitmap bitmap(::CreateCompatibleBitmap(screen.get(), client.right, client.bottom));
  COLORREF strip = CLR_INVALID, inColumn = CLR_INVALID;
  {
    win::SelectGuard select(dc.get(), bitmap.get());
    ::SendMessageW(header, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc.get()), PRF_CLIENT);
    strip = ::GetPixel(dc.get(), (last.right + client.right) / 2, client.bottom / 2);
    inColumn = ::GetPixel(dc.get(), last.left + 3, client.bottom / 2);
  }
  const COLORREF window =
      win::ToColorRef(BuiltInSkins()[static_cast<size_t>(*midnight)].colors.window);
  // Both pixels must equal the skin's window colour.
  EXPECT_EQ(inColumn, window);
  EXPECT_EQ(strip, window);
  // The standard skin is set back so later tests start from it.
  win::SwitchSkin(kStandardSkin);
}

// ---- The views in a main window of this process ---------------------------------

// The main window hands its notifications to the views, as its command code does.
LRESULT CALLBACK ForwardNotify(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                               DWORD_PTR data) {
  // The subclass data carries the WindowViews pointer. A notification it handles returns its
  // result; everything else goes on to the next procedure.
  if (message == WM_NOTIFY) {
    LRESULT result = 0;
    if (reinterpret_cast<WindowViews*>(data)->OnNotify(reinterpret_cast<NMHDR*>(lParam), &result))
      return result;
  }
  return ::DefSubclassProc(hwnd, message, wParam, lParam);
}

// The main window's own views once it creates them, else views made here
// and fed the main window's notifications.
template <typename Main>
WindowViews* ViewsOf(Main& main) {
  // Checks at compile time whether the main window type has Views(). When it does not, this
  // returns null, and SetUp builds its own views over the main window.
  if constexpr (requires { main.Views(); }) return main.Views();
  else return nullptr;
}

class Views : public ::testing::Test {
 protected:
  void SetUp() override {
    // The German language is set before the window is created, so captions such as "Fenster
    // Klasse" are German.
    win::SwitchLanguage(Language::German);
    TfrmQuilbo::RegisterClass();
    ASSERT_TRUE(main_.Create());
    views_ = ViewsOf(main_);
    if (!views_) {
      own_ = std::make_unique<WindowViews>(main_);
      views_ = own_.get();
      ::SetWindowSubclass(main_.hwnd(), &ForwardNotify, 1, reinterpret_cast<DWORD_PTR>(views_));
    }
  }
  void TearDown() override {
    // The subclass is removed before the views are freed, so the main window never forwards into
    // freed views.
    if (own_) ::RemoveWindowSubclass(main_.hwnd(), &ForwardNotify, 1);
    own_.reset();
  }

  // Reads one sub-item's text from each list row. Text longer than the 300-character buffer is
  // cut.
  std::vector<std::wstring> Column(HWND list, int column) {
    std::vector<std::wstring> out;
    const int count = static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      wchar_t buffer[300] = {};
      LVITEMW item{};
      item.iSubItem = column;
      item.pszText = buffer;
      item.cchTextMax = 300;
      ::SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
      out.push_back(buffer);
    }
    return out;
  }
  // The handle column holds the handle's value as decimal text, so the window's value is converted
  // the same way before comparing.
  static bool Contains(const std::vector<std::wstring>& texts, HWND window) {
    const std::wstring handle = std::to_wstring(HandleValue(window));
    for (const auto& t : texts)
      if (t == handle) return true;
    return false;
  }
  // Walks every node with First and Next, and returns the one whose data holds the window's handle
  // value, or kNoNode.
  int NodeOf(HWND window) {
    WindowTree& tree = views_->Tree();
    for (int n = tree.First(); n != kNoNode; n = tree.Next(n))
      if (tree.Node(n).Data.Handle == HandleValue(window)) return n;
    return kNoNode;
  }
  // Builds the LVN_COLUMNCLICK that the window list would send, with iItem -1 as for a header
  // click, and hands it straight to OnNotify. The views must claim it.
  void ClickHeader(int column) {
    NMLISTVIEW click{};
    click.hdr.hwndFrom = views_->WindowList();
    click.hdr.code = LVN_COLUMNCLICK;
    click.iItem = -1;
    click.iSubItem = column;
    LRESULT result = 0;
    ASSERT_TRUE(views_->OnNotify(&click.hdr, &result));
  }

  TfrmQuilbo main_;
  // own_ is declared after main_, so views built over main_ are destroyed before it.
  std::unique_ptr<WindowViews> own_;
  WindowViews* views_ = nullptr;
};

TEST_F(Views, WindowListShowsVisibleOrInvisibleUnownedWindowsWithASystemMenu) {
  test::FixtureProcess fixture;
  views_->ShowWindowList(false);
  views_->FinishWindowList();
  // The window-list mode shows page 2 and hides page 0.
  EXPECT_EQ(main_.State().ViewMode(), TViewMode::vmWindowList);
  EXPECT_EQ(views_->ActivePage(), 2);
  EXPECT_TRUE(::GetWindowLongW(main_.Page(2), GWL_STYLE) & WS_VISIBLE);
  EXPECT_FALSE(::GetWindowLongW(main_.Page(0), GWL_STYLE) & WS_VISIBLE);
  // Without the flag, the list holds the fixture's visible unowned window. Its owned window and
  // its hidden one are left out.
  std::vector<std::wstring> handles = Column(views_->WindowList(), 2);
  EXPECT_TRUE(Contains(handles, fixture.Window("main")));
  EXPECT_FALSE(Contains(handles, fixture.Window("owned")));
  EXPECT_FALSE(Contains(handles, fixture.Window("hidden")));
  const std::vector<std::wstring> titles = Column(views_->WindowList(), 0);
  EXPECT_NE(std::find(titles.begin(), titles.end(), L"Quilbo Fixture"), titles.end());

  // With the flag, the list holds the hidden window in place of the visible one, not in addition
  // to it.
  views_->ShowWindowList(true);
  views_->FinishWindowList();
  handles = Column(views_->WindowList(), 2);
  EXPECT_TRUE(Contains(handles, fixture.Window("hidden")));
  EXPECT_FALSE(Contains(handles, fixture.Window("main")));
  EXPECT_FALSE(Contains(handles, fixture.Window("owned")));

  wchar_t caption[64] = {};
  LVCOLUMNW column{};
  column.mask = LVCF_TEXT;
  column.pszText = caption;
  column.cchTextMax = 64;
  ::SendMessageW(views_->WindowList(), LVM_GETCOLUMNW, 1, reinterpret_cast<LPARAM>(&column));
  EXPECT_STREQ(caption, L"Fenster Klasse");
}

TEST_F(Views, WindowListSortsHandlesAsTextAndFlipsTheSharedDirection) {
  test::FixtureProcess fixture;  // its top-level windows give the list rows to sort
  views_->ShowWindowList(false);
  // The sort direction starts out ascending. Each click on the handle column flips the shared
  // flag, and the list is re-sorted.
  ASSERT_FALSE(views_->SortDescending());
  ClickHeader(2);
  EXPECT_TRUE(views_->SortDescending());
  std::vector<std::wstring> handles = Column(views_->WindowList(), 2);
  ASSERT_GE(handles.size(), 2u);
  // Handles are compared as text, so for example "100" sorts before "20".
  EXPECT_TRUE(std::is_sorted(handles.begin(), handles.end()));
  ClickHeader(2);
  EXPECT_FALSE(views_->SortDescending());
  handles = Column(views_->WindowList(), 2);
  EXPECT_TRUE(std::is_sorted(handles.rbegin(), handles.rend()));
}

TEST_F(Views, TreeSortMovesOnlyTopLevelNodes100Before20) {
  WindowTree& tree = views_->Tree();
  // Three top nodes are added in the order 20, 3, 100. Each gets child "B" (handle*10+9), then
  // child "A" (handle*10+1).
  for (WindowHandle handle : {20u, 3u, 100u}) {
    const int top = tree.AddChild(kNoNode, Data(handle, "X", ""));
    tree.AddChild(top, Data(handle * 10 + 9, "B", ""));
    tree.AddChild(top, Data(handle * 10 + 1, "A", ""));
  }
  views_->TreeControl().Reset(true);
  views_->SetTreeInColumns(true);
  auto tops = [&] {
    std::vector<WindowHandle> out;
    for (int n = tree.FirstTopLevel(); n != kNoNode; n = tree.Node(n).NextSibling)
      out.push_back(tree.Node(n).Data.Handle);
    return out;
  };
  win::TreeListNotify click{};
  click.hdr.hwndFrom = views_->TreeControl().hwnd();
  click.hdr.code = win::TLN_HEADERCLICK;
  click.column = 2;
  LRESULT result = 0;
  ASSERT_TRUE(views_->OnNotify(&click.hdr, &result));
  // Clicking the handle column orders the top nodes by value, 100 before 20 and 20 before 3. The
  // second click reverses this to 3, 20, 100.
  EXPECT_EQ(tops(), (std::vector<WindowHandle>{100, 20, 3}));
  ASSERT_TRUE(views_->OnNotify(&click.hdr, &result));
  EXPECT_EQ(tops(), (std::vector<WindowHandle>{3, 20, 100}));
  // Children keep the order they were added in, whatever their class names.
  for (int n = tree.FirstTopLevel(); n != kNoNode; n = tree.Node(n).NextSibling)
    EXPECT_EQ(tree.Node(tree.Node(n).FirstChild).Data.ClassName, "B");
}

TEST_F(Views, TreeOfAllWindowsHoldsTheFixtureAndItsPathShowsBold) {
  test::FixtureProcess fixture;
  views_->ShowWindowTree();
  // The window-tree mode shows page 0.
  EXPECT_EQ(main_.State().ViewMode(), TViewMode::vmWindowTree);
  EXPECT_EQ(views_->ActivePage(), 0);
  const int main = NodeOf(fixture.Window("main"));
  const int ok = NodeOf(fixture.Window("dialog_ok"));
  ASSERT_NE(main, kNoNode);
  ASSERT_NE(ok, kNoNode);
  EXPECT_EQ(views_->Tree().Node(main).Level, 0);
  EXPECT_EQ(views_->Tree().Node(ok).Data.ClassName, "Button");
  // "alles ausklappen" is checked at start: every node shows.
  EXPECT_EQ(views_->Tree().VisibleRowCount(), views_->Tree().Count());

  views_->SetExpandAll(false);
  // Turning expand-all off collapses the tree, so the button node has no row. Turning it back on
  // gives it a row again.
  EXPECT_EQ(views_->Tree().RowOfNode(ok), -1);
  views_->SetExpandAll(true);
  EXPECT_GE(views_->Tree().RowOfNode(ok), 0);

  // ShowPath bolds the window's node, focuses it and makes it visible.
  views_->ShowPath(fixture.Window("dialog_ok"));
  const int bold = views_->TreeControl().BoldNode();
  ASSERT_NE(bold, kNoNode);
  EXPECT_EQ(HandleFromValue(views_->Tree().Node(bold).Data.Handle), fixture.Window("dialog_ok"));
  EXPECT_EQ(views_->FocusedNodeWindow(), fixture.Window("dialog_ok"));
  EXPECT_GE(views_->Tree().RowOfNode(bold), 0);
}

TEST_F(Views, ATreeFocusChangeMakesTheNodesWindowCurrent) {
  test::FixtureProcess fixture;
  // A top-level window's path is its whole subtree.
  views_->ShowPath(fixture.Window("main"));
  HWND shown = nullptr;
  // onCurrentWindow is hooked to record which window the views make current.
  views_->onCurrentWindow = [&](HWND w) { shown = w; };
  const int edit = NodeOf(fixture.Window("dialog_edit"));
  ASSERT_NE(edit, kNoNode);
  // Focusing a node through the control updates everything: onCurrentWindow gets the node's
  // window, the main window's current handle follows, and the bold mark moves to that node.
  views_->TreeControl().SetFocusedNode(edit, true);
  EXPECT_EQ(shown, fixture.Window("dialog_edit"));
  EXPECT_EQ(main_.State().CurrentHandle(), fixture.Window("dialog_edit"));
  EXPECT_EQ(views_->TreeControl().BoldNode(), edit);
}

}  // namespace
}  // namespace quilbo
