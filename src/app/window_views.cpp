#include "app/window_views.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <type_traits>
#include <string>
#include <vector>

#include "app/main_window_ids.h"
#include "core/window_hierarchy.h"
#include "core/window_system.h"
#include "portable/texts/texts.h"
#include "win/dpi.h"
#include "win/unicode.h"

namespace quilbo {

namespace {

constexpr UINT_PTR kPageSubclassId = 0x51C7;

std::wstring MainText(const char* key) { return win::Widen(texts::kMainWindow.Text(key)); }

// Texts compare as the program's lists always have: ASCII letters folded, the
// rest by code unit, so "100" sorts before "20".
template <typename Char>
int CompareTextNoCase(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    auto fold = [](Char c) -> unsigned {
      const unsigned u = static_cast<std::make_unsigned_t<Char>>(c);
      return (u >= 'a' && u <= 'z') ? u - 32 : u;
    };
    const unsigned x = fold(a[i]), y = fold(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::wstring ListItemText(HWND list, int item, int column) {
  wchar_t buffer[512] = {};
  LVITEMW lvItem{};
  lvItem.iSubItem = column;
  lvItem.pszText = buffer;
  lvItem.cchTextMax = static_cast<int>(std::size(buffer));
  ::SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&lvItem));
  return buffer;
}

// The comparison reads texts gathered before the sort: a list view may move
// rows while it sorts, so asking it for row texts in the callback is unsafe.
struct ListSortContext {
  const std::vector<std::wstring>* texts;
  bool descending;
};

int CALLBACK CompareListRows(LPARAM first, LPARAM second, LPARAM context) {
  const auto* sort = reinterpret_cast<const ListSortContext*>(context);
  const int order = CompareTextNoCase<wchar_t>((*sort->texts)[static_cast<size_t>(first)],
                                               (*sort->texts)[static_cast<size_t>(second)]);
  return sort->descending ? -order : order;
}

LPARAM ItemParam(HWND list, int item) {
  LVITEMW lvItem{};
  lvItem.mask = LVIF_PARAM;
  lvItem.iItem = item;
  ::SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&lvItem));
  return lvItem.lParam;
}

void SetItemParam(HWND list, int item, LPARAM param) {
  LVITEMW lvItem{};
  lvItem.mask = LVIF_PARAM;
  lvItem.iItem = item;
  lvItem.lParam = param;
  ::SendMessageW(list, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&lvItem));
}

HWND CreateReportList(HWND parent, unsigned id, DWORD extraStyle) {
  HWND list = ::CreateWindowExW(
      WS_EX_CLIENTEDGE, WC_LISTVIEWW, nullptr,
      WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL |
          LVS_SHAREIMAGELISTS | extraStyle,
      0, 0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
      ::GetModuleHandleW(nullptr), nullptr);
  ::SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                 LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  return list;
}

// The icon a window shows for itself: what it answers to WM_GETICON, else its
// class icon. A window that does not answer in time has none.
HICON WindowIcon(HWND window) {
  for (WPARAM kind : {static_cast<WPARAM>(ICON_SMALL), static_cast<WPARAM>(ICON_BIG)}) {
    DWORD_PTR icon = 0;
    if (::SendMessageTimeoutW(window, WM_GETICON, kind, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, 200,
                              &icon) &&
        icon)
      return reinterpret_cast<HICON>(icon);
  }
  if (auto icon = reinterpret_cast<HICON>(::GetClassLongPtrW(window, GCLP_HICONSM))) return icon;
  return reinterpret_cast<HICON>(::GetClassLongPtrW(window, GCLP_HICON));
}

int IconSize(HWND reference) {
  const int dpi = static_cast<int>(::GetDeviceCaps(win::WindowDc(reference).get(), LOGPIXELSY));
  return ::MulDiv(16, dpi > 0 ? dpi : 96, 96);
}

}  // namespace

WindowViews::WindowViews(TfrmQuilbo& main) : main_(main) {
  const int iconSize = IconSize(main_.hwnd());
  treeImages_ = win::MakeTreeImageList(iconSize);

  RECT none{0, 0, 0, 0};
  tree_.Create(main_.Page(0), ids::TreeView, none);
  nodes_.Clear();
  tree_.SetTree(&nodes_);
  tree_.SetImageList(treeImages_.get());

  generalList_ = CreateReportList(main_.Page(1), ids::GeneralList, LVS_NOCOLUMNHEADER);
  ::SendMessageW(generalList_, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_TRACKSELECT | LVS_EX_ONECLICKACTIVATE,
                 LVS_EX_TRACKSELECT | LVS_EX_ONECLICKACTIVATE);

  windowList_ = CreateReportList(main_.Page(2), ids::WindowList, 0);
  windowIcons_.reset(::ImageList_Create(iconSize, iconSize, ILC_COLOR32 | ILC_MASK, 64, 64));
  ::SendMessageW(windowList_, LVM_SETIMAGELIST, LVSIL_SMALL,
                 reinterpret_cast<LPARAM>(windowIcons_.get()));
  const int widths[3] = {200, 100, 80};
  for (int column = 0; column < 3; ++column) {
    LVCOLUMNW lvColumn{};
    lvColumn.mask = LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
    lvColumn.fmt = column == 2 ? LVCFMT_CENTER : LVCFMT_LEFT;
    lvColumn.cx = ::MulDiv(widths[column], iconSize, 16);
    lvColumn.iSubItem = column;
    ::SendMessageW(windowList_, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column),
                   reinterpret_cast<LPARAM>(&lvColumn));
  }
  SetWindowListCaptions();

  for (int page = 0; page < 3; ++page) {
    ::SetWindowSubclass(main_.Page(page), &WindowViews::PageSubclassProc, kPageSubclassId, 0);
    RECT client{};
    ::GetClientRect(main_.Page(page), &client);
    ::SendMessageW(main_.Page(page), WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
  }
  for (int page = 0; page < 3; ++page)
    if (::GetWindowLongW(main_.Page(page), GWL_STYLE) & WS_VISIBLE) activePage_ = page;
}

WindowViews::~WindowViews() {
  for (int page = 0; page < 3; ++page)
    if (main_.Page(page))
      ::RemoveWindowSubclass(main_.Page(page), &WindowViews::PageSubclassProc, kPageSubclassId);
}

// The pages are plain containers: each view fills its page whenever the main
// window sizes it.
LRESULT CALLBACK WindowViews::PageSubclassProc(HWND hwnd, UINT message, WPARAM wParam,
                                               LPARAM lParam, UINT_PTR /*id*/, DWORD_PTR /*data*/) {
  if (message == WM_SIZE) {
    if (HWND view = ::GetWindow(hwnd, GW_CHILD))
      ::MoveWindow(view, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
  }
  return ::DefSubclassProc(hwnd, message, wParam, lParam);
}

bool WindowViews::ExpandAllChecked() const {
  HWND check = ::GetDlgItem(main_.StatusBar(), ids::chkExpandAll);
  return check && ::SendMessageW(check, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void WindowViews::FillGeneralList(std::span<const ListColumn> columns, std::span<const ListRow> rows) {
  HWND list = generalList_;
  // Closed in every case, so a failing filler never leaves the list frozen.
  struct RedrawBracket {
    HWND list;
    explicit RedrawBracket(HWND l) : list(l) { ::SendMessageW(list, WM_SETREDRAW, FALSE, 0); }
    ~RedrawBracket() {
      ::SendMessageW(list, WM_SETREDRAW, TRUE, 0);
      ::InvalidateRect(list, nullptr, TRUE);
    }
  } bracket(list);
  ::SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
  while (::SendMessageW(list, LVM_DELETECOLUMN, 0, 0)) {
  }
  const UINT dpi = win::WindowDpi(list);
  for (size_t i = 0; i < columns.size(); ++i) {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    std::wstring caption = columns[i].caption;
    column.pszText = caption.data();
    column.cx = ::MulDiv(columns[i].width, static_cast<int>(dpi), 96);
    column.iSubItem = static_cast<int>(i);
    ::SendMessageW(list, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
  }
  for (const ListRow& row : rows) {
    if (row.cells.empty()) continue;
    LVITEMW item{};
    item.mask = LVIF_TEXT | (row.image >= 0 ? LVIF_IMAGE : 0);
    item.iItem = static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    std::wstring first = row.cells[0];
    item.pszText = first.data();
    item.iImage = row.image;
    int index = static_cast<int>(::SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    for (size_t k = 1; k < row.cells.size() && index >= 0; ++k) {
      std::wstring cell = row.cells[k];
      LVITEMW sub{};
      sub.iSubItem = static_cast<int>(k);
      sub.pszText = cell.data();
      ::SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&sub));
    }
  }
  SortList(list, 0);
  ::SetFocus(list);
}

void WindowViews::ShowListPage(int page) {
  if (page < 0 || page > 2) return;
  if (page != activePage_ || !(::GetWindowLongW(main_.Page(page), GWL_STYLE) & WS_VISIBLE)) {
    ::ShowWindow(main_.Page(page), SW_SHOW);
    for (int other = 0; other < 3; ++other)
      if (other != page) ::ShowWindow(main_.Page(other), SW_HIDE);
    activePage_ = page;
  }
  const TViewMode mode = main_.FViewMode;
  const bool refreshes = mode == TViewMode::vmProcesses || mode == TViewMode::vmDrivers ||
                         mode == TViewMode::vmWindowList || mode == TViewMode::vmWindowTree;
  ::SendMessageW(main_.StandardToolbar(), TB_ENABLEBUTTON, ids::TbRefresh, MAKELPARAM(refreshes, 0));
  HWND expandAll = ::GetDlgItem(main_.StatusBar(), ids::chkExpandAll);
  ::ShowWindow(expandAll, (!refreshes || mode == TViewMode::vmWindowTree) ? SW_SHOW : SW_HIDE);
}

// ---- Top-level window list ----------------------------------------------------

void WindowViews::ShowWindowList(bool invisible) {
  main_.FViewMode = TViewMode::vmWindowList;
  ::ShowWindow(::GetDlgItem(main_.StatusBar(), ids::chkInvisible), SW_SHOW);
  FillWindowList(invisible);
  SetWindowListCaptions();
  ShowListPage(2);
}

void WindowViews::FillWindowList(bool invisible) {
  ::SendMessageW(windowList_, WM_SETREDRAW, FALSE, 0);
  ::SendMessageW(windowList_, LVM_DELETEALLITEMS, 0, 0);
  ::ImageList_RemoveAll(windowIcons_.get());
  // Index 0 is the blank picture of a window without an icon.
  {
    const int size = IconSize(main_.hwnd());
    win::WindowDc screen(nullptr);
    win::UniqueBitmap blank(::CreateCompatibleBitmap(screen.get(), size, size));
    win::UniqueBitmap mask(::CreateBitmap(size, size, 1, 1, nullptr));
    win::UniqueMemoryDc dc(::CreateCompatibleDC(screen.get()));
    {
      win::SelectGuard select(dc.get(), mask.get());
      ::PatBlt(dc.get(), 0, 0, size, size, WHITENESS);
    }
    ::ImageList_Add(windowIcons_.get(), blank.get(), mask.get());
  }
  const std::vector<WindowListRow> rows = ListTopLevelWindows(invisible);
  int index = 0;
  for (const WindowListRow& row : rows) {
    int image = 0;
    if (HICON icon = WindowIcon(HandleFromValue(row.handle)))
      image = ::ImageList_ReplaceIcon(windowIcons_.get(), -1, icon);
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = index;
    item.pszText = const_cast<wchar_t*>(row.title.c_str());
    item.iImage = image < 0 ? 0 : image;
    const int at = static_cast<int>(
        ::SendMessageW(windowList_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    const std::wstring handle = std::to_wstring(row.handle);
    const std::wstring* texts[2] = {&row.className, &handle};
    for (int column = 1; column <= 2; ++column) {
      LVITEMW sub{};
      sub.iSubItem = column;
      sub.pszText = const_cast<wchar_t*>(texts[column - 1]->c_str());
      ::SendMessageW(windowList_, LVM_SETITEMTEXTW, static_cast<WPARAM>(at),
                     reinterpret_cast<LPARAM>(&sub));
    }
    ++index;
  }
  ::SendMessageW(windowList_, WM_SETREDRAW, TRUE, 0);
  ::InvalidateRect(windowList_, nullptr, TRUE);
}

void WindowViews::SetWindowListCaptions() {
  const char* keys[3] = {"LVWindows.Title", "LVWindows.Class", "LVWindows.Handle"};
  for (int column = 0; column < 3; ++column) {
    const std::wstring caption = MainText(keys[column]);
    LVCOLUMNW lvColumn{};
    lvColumn.mask = LVCF_TEXT;
    lvColumn.pszText = const_cast<wchar_t*>(caption.c_str());
    ::SendMessageW(windowList_, LVM_SETCOLUMNW, static_cast<WPARAM>(column),
                   reinterpret_cast<LPARAM>(&lvColumn));
  }
}

void WindowViews::SortList(HWND list, int column) const {
  // Each row's own item data is lent to the sort as its index and given back after.
  const int count = static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  std::vector<std::wstring> texts;
  std::vector<LPARAM> params;
  texts.reserve(static_cast<size_t>(count));
  params.reserve(static_cast<size_t>(count));
  for (int item = 0; item < count; ++item) {
    texts.push_back(ListItemText(list, item, column));
    params.push_back(ItemParam(list, item));
    SetItemParam(list, item, item);
  }
  ListSortContext context{&texts, sortDescending_};
  ::SendMessageW(list, LVM_SORTITEMS, reinterpret_cast<WPARAM>(&context),
                 reinterpret_cast<LPARAM>(&CompareListRows));
  for (int item = 0; item < count; ++item)
    SetItemParam(list, item, params[static_cast<size_t>(ItemParam(list, item))]);
}

HWND WindowViews::WindowListRowUnderCursor() const {
  POINT point{};
  ::GetCursorPos(&point);
  ::ScreenToClient(windowList_, &point);
  LVHITTESTINFO hit{};
  hit.pt = point;
  // Any point on the row's width counts, as on a full-row selection.
  hit.pt.x = 2;
  const int item = static_cast<int>(
      ::SendMessageW(windowList_, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  if (item < 0) return nullptr;
  const std::wstring handle = ListItemText(windowList_, item, 2);
  if (handle.empty()) return nullptr;
  return HandleFromValue(static_cast<uint32_t>(std::wcstoul(handle.c_str(), nullptr, 10)));
}

void WindowViews::OnWindowListClick(bool doubleClick) {
  HWND window = WindowListRowUnderCursor();
  if (!window) return;
  if (main_.FViewMode == TViewMode::vmWindowList) {
    main_.FCurrentHandle = window;
    if (onCurrentWindow) onCurrentWindow(window);
  }
  if (doubleClick && onToggleInspector) onToggleInspector();
}

// ---- Window tree ----------------------------------------------------------------

std::array<std::wstring, 3> WindowViews::TreeColumnCaptions() const {
  return {MainText("IDS_174"), MainText("IDS_175"), MainText("IDS_176")};
}

void WindowViews::ShowWindowTree() {
  main_.FViewMode = TViewMode::vmWindowTree;
  ShowListPage(0);
  Win32WindowSource source;
  TreeBuildSettings settings;
  settings.language = CurrentLanguage();
  settings.expandAll = ExpandAllChecked();
  BuildWindowTree(nodes_, source, DesktopWindowHandle(), true, settings);
  AfterTreeFill(settings.expandAll);
}

void WindowViews::ShowPath(HWND window) {
  Win32WindowSource source;
  TreeBuildSettings settings;
  settings.language = CurrentLanguage();
  settings.expandAll = ExpandAllChecked();
  ShowWindowPath(nodes_, source, HandleValue(window), settings);
  UseRootIcon();
  AfterTreeFill(settings.expandAll);
  // The window's node is last in a chain, first in a subtree.
  const WindowHandle value = HandleValue(window);
  int found = kNoNode;
  for (int node = nodes_.First(); node != kNoNode; node = nodes_.Next(node)) {
    if (nodes_.Node(node).Data.Handle == value) {
      found = node;
      if (node != nodes_.First()) break;
    }
  }
  if (found == kNoNode) return;
  tree_.SetBoldNode(found);
  tree_.SetFocusedNode(found, false);
}

void WindowViews::UseRootIcon() {
  for (int node = nodes_.First(); node != kNoNode; node = nodes_.Next(node)) {
    if (!nodes_.Node(node).UsesWindowIcon) continue;
    HICON icon = WindowIcon(HandleFromValue(nodes_.Node(node).Data.Handle));
    if (!icon) continue;
    // The slot after the class icons holds the root's own icon, replaced each build.
    const int count = ::ImageList_GetImageCount(treeImages_.get());
    const int slot = ::ImageList_ReplaceIcon(
        treeImages_.get(), count > win::kTreeImageCount ? win::kTreeImageCount : -1, icon);
    if (slot >= 0) nodes_.Data(node).ImageIndex = slot;
  }
}

void WindowViews::AfterTreeFill(bool expandAll) {
  if (!expandAll) tree_.AllowCollapse();
  ApplyExpandState(nodes_, expandAll);
  tree_.SetTopLevelBold(main_.FViewMode == TViewMode::vmWindowTree && expandAll);
  tree_.Reset(true);
}

void WindowViews::SetExpandAll(bool expandAll) {
  if (!expandAll) tree_.AllowCollapse();
  ApplyExpandState(nodes_, expandAll);
  tree_.SetTopLevelBold(main_.FViewMode == TViewMode::vmWindowTree && expandAll);
  tree_.Reset(false);
  if (tree_.FocusedNode() != kNoNode) tree_.MakeVisible(tree_.FocusedNode());
}

void WindowViews::SetTreeInColumns(bool inColumns) {
  tree_.SetColumns(inColumns, TreeColumnCaptions());
}

void WindowViews::SortTree(int column) {
  if (column < 0 || column > 2) return;
  const bool descending = treeSortDescending_;
  auto key = [column](const TTreeData& data) {
    if (column == 0) return data.ClassName;
    if (column == 1) return data.Text;
    return std::to_string(data.Handle);
  };
  nodes_.SortTopLevel([&](const TTreeData& a, const TTreeData& b) {
    const int order = CompareTextNoCase<char>(key(a), key(b));
    return descending ? order > 0 : order < 0;
  });
  treeSortDescending_ = !treeSortDescending_;
  tree_.Reset(false);
}

void WindowViews::OnTreeFocusChanged(int node) {
  if (node == kNoNode) return;
  tree_.SetBoldNode(node);
  HWND window = HandleFromValue(nodes_.Node(node).Data.Handle);
  main_.FCurrentHandle = window;
  if (onCurrentWindow) onCurrentWindow(window);
}

HWND WindowViews::FocusedNodeWindow() const {
  const int node = tree_.FocusedNode();
  if (node == kNoNode) return nullptr;
  return HandleFromValue(nodes_.Node(node).Data.Handle);
}

std::wstring WindowViews::FocusedNodeClassName() const {
  const int node = tree_.FocusedNode();
  if (node == kNoNode) return {};
  return win::Widen(nodes_.Node(node).Data.ClassName);
}

bool WindowViews::Refresh(TViewMode mode) {
  switch (mode) {
    case TViewMode::vmWindowList: {
      HWND check = ::GetDlgItem(main_.StatusBar(), ids::chkInvisible);
      ShowWindowList(::SendMessageW(check, BM_GETCHECK, 0, 0) == BST_CHECKED);
      return true;
    }
    case TViewMode::vmWindowTree:
      ShowWindowTree();
      return true;
    default:
      return false;
  }
}

bool WindowViews::OnNotify(NMHDR* header, LRESULT* result) {
  *result = 0;
  if (header->hwndFrom == tree_.hwnd()) {
    auto* notify = reinterpret_cast<win::TreeListNotify*>(header);
    switch (header->code) {
      case win::TLN_FOCUSCHANGED: OnTreeFocusChanged(notify->node); return true;
      case win::TLN_DBLCLICK:
        if (onToggleInspector) onToggleInspector();
        return true;
      case win::TLN_HEADERCLICK: SortTree(notify->column); return true;
      case win::TLN_RIGHTCLICK:
        if (onContextMenu) onContextMenu(0, notify->node);
        return true;
      default: return false;
    }
  }
  if (header->hwndFrom == windowList_ || header->hwndFrom == generalList_) {
    switch (header->code) {
      case LVN_COLUMNCLICK:
        if (header->hwndFrom == generalList_) return true;  // the general list has no clickable header
        SortList(windowList_, reinterpret_cast<NMLISTVIEW*>(header)->iSubItem);
        sortDescending_ = !sortDescending_;
        return true;
      case NM_CLICK:
        if (header->hwndFrom == windowList_) OnWindowListClick(false);
        return true;
      case NM_DBLCLK:
        if (header->hwndFrom == windowList_) OnWindowListClick(true);
        return true;
      case NM_RCLICK: {
        // The row under the mouse is selected before the context menu opens.
        auto* item = reinterpret_cast<NMITEMACTIVATE*>(header);
        if (item->iItem >= 0) {
          LVITEMW state{};
          state.stateMask = state.state = LVIS_SELECTED | LVIS_FOCUSED;
          ::SendMessageW(header->hwndFrom, LVM_SETITEMSTATE, static_cast<WPARAM>(item->iItem),
                         reinterpret_cast<LPARAM>(&state));
        }
        if (header->hwndFrom == windowList_) {
          HWND window = WindowListRowUnderCursor();
          if (window && main_.FViewMode == TViewMode::vmWindowList) main_.FCurrentHandle = window;
          if (onContextMenu) onContextMenu(2, item->iItem);
        }
        return true;
      }
      default:
        return false;
    }
  }
  return false;
}

void WindowViews::ApplyLanguage() {
  SetWindowListCaptions();
  tree_.SetColumnCaptions(TreeColumnCaptions());
}

}  // namespace quilbo
