/*
 * Manages three pages of the main window: page 0 holds a lazily created tree list (window tree,
 * process tree, or one window's path in pick modes), page 1 a general report list filled from
 * columns and rows the caller supplies, and page 2 the list of top-level windows. The tree and the
 * window list are filled by BatchWorkers on other threads, which post kTreeNodesWaiting or
 * kWindowRowsWaiting to a page; PageSubclassProc then takes the waiting batch on the UI thread.
 * Each ShownList (windows_, general_) mirrors its control row for row, so a list item index is
 * also an index into rows. Switching pages or modes cancels the build that no longer shows, and
 * the Finish methods wait for a worker before code that needs every row or node. Clicks, menu keys
 * and notifications end in ChooseWindow, which sets the state's current handle, or in the
 * onContextMenu and onToggleInspector callbacks.
 */
#include "app/window_views.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "app/live_views.h"
#include "app/main_window_ids.h"
#include "core/desktop_watcher.h"
#include "portable/process_tree.h"
#include "core/window_hierarchy.h"
#include "core/window_system.h"
#include "portable/system_lists.h"
#include "portable/texts/texts.h"
#include "win/dpi.h"
#include "win/skin_switch.h"
#include "win/subclass.h"
#include "win/unicode.h"

namespace quilbo {

namespace {

// One subclass id serves every page and the general list; they are distinct windows, so the same
// id does not clash.
constexpr UINT_PTR kPageSubclassId = 0x51C7;
// Posted to the tree's page by the build's worker thread: nodes wait.
constexpr UINT kTreeNodesWaiting = WM_APP + 0x118;
// Posted to the window list's page by its worker thread: rows wait.
constexpr UINT kWindowRowsWaiting = WM_APP + 0x119;

// Looks the key up in the main window's text table and widens it for the wide-character API.
std::wstring MainText(const char* key) { return win::Widen(texts::kMainWindow.Text(key)); }

// Creates a single-selection, full-row report view with zero size; the page's WM_SIZE handling
// later stretches it over the page. With LVS_SHAREIMAGELISTS the control does not destroy image
// lists assigned to it, so windowIcons_ and treeImages_ stay owned by this class.
HWND CreateReportList(HWND parent, unsigned id, DWORD extraStyle) {
  HWND list =
      ::CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, nullptr,
                        WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS |
                            LVS_SINGLESEL | LVS_SHAREIMAGELISTS | extraStyle,
                        0, 0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                        ::GetModuleHandleW(nullptr), nullptr);
  ::SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  return list;
}

// Waits until the worker has ended, answering meanwhile what it asks this
// thread: it may be reading one of our own windows' texts, which would
// otherwise cost a time-out (or, for a title read without one, never end).
// A message answered here may cancel it.
template <typename Worker>
void AnswerUntilEnded(const std::unique_ptr<Worker>& worker) {
  // Waits in 20 ms slices. PeekMessage with PM_QS_SENDMESSAGE dispatches messages other threads
  // send to this one, and PM_NOREMOVE leaves posted messages, such as the rows-waiting notices,
  // queued for the normal loop.
  while (worker && !worker->WaitEnded(std::chrono::milliseconds(20))) {
    MSG message;
    ::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

// The modes whose tree holds every window: their top-level nodes are bold when all is open.
bool WholeTreeMode(TViewMode mode) {
  return mode == TViewMode::vmWindowTree || mode == TViewMode::vmProcessTree;
}

// The window list gives a window 200 ms to name its icon.
constexpr UINT kIconTimeoutMs = 200;

void SkinList(HWND list) { win::ApplySkinToList(list, win::CurrentSkin()); }

// Scales 16 pixels by the vertical DPI of the reference window's DC, and uses 96 when the DC
// reports none: at 144 dpi, MulDiv(16, 144, 96) gives 24; at 96 dpi it gives 16.
int IconSize(HWND reference) {
  const int dpi = static_cast<int>(::GetDeviceCaps(win::WindowDc(reference).get(), LOGPIXELSY));
  return ::MulDiv(16, dpi > 0 ? dpi : 96, 96);
}

}  // namespace

// Construction order matters: the list and its columns come first, captions are written only into
// columns that already exist, and pages are subclassed before FitViewToPage sends them the WM_SIZE
// that the subclass handles.
WindowViews::WindowViews(TfrmQuilbo& main) : main_(main) {
  const int iconSize = IconSize(main_.hwnd());

  nodes_.Clear();
  windowList_ = CreateReportList(main_.Page(2), ids::WindowList, 0);
  // The icon list starts with room for 64 images and grows by 64 at a time.
  windowIcons_.reset(::ImageList_Create(iconSize, iconSize, ILC_COLOR32 | ILC_MASK, 64, 64));
  ::SendMessageW(windowList_, LVM_SETIMAGELIST, LVSIL_SMALL,
                 reinterpret_cast<LPARAM>(windowIcons_.get()));
  const int widths[3] = {200, 100, 80};
  for (int column = 0; column < 3; ++column) {
    LVCOLUMNW lvColumn{};
    lvColumn.mask = LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
    lvColumn.fmt = column == 2 ? LVCFMT_CENTER : LVCFMT_LEFT;
    // Widths are given for 16-pixel icons and scale with the icon size: at 24-pixel icons the
    // title column becomes MulDiv(200, 24, 16) = 300.
    lvColumn.cx = ::MulDiv(widths[column], iconSize, 16);
    lvColumn.iSubItem = column;
    ::SendMessageW(windowList_, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column),
                   reinterpret_cast<LPARAM>(&lvColumn));
  }
  SetWindowListCaptions();

  // Made hidden; the views that read them show them (the window list at start).
  auto makeCheck = [&](unsigned id, bool checked) {
    // The checks are children of the status bar, not of a page; PlaceStatusChecks positions them
    // in its parts.
    HWND check = ::CreateWindowExW(
        0, L"BUTTON", nullptr, WS_CHILD | BS_AUTOCHECKBOX, 0, 0, 0, 0, main_.StatusBar(),
        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), ::GetModuleHandleW(nullptr), nullptr);
    ::SendMessageW(check, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    return check;
  };
  invisibleCheck_ = makeCheck(ids::InvisibleWindowsCheck, false);
  expandAllCheck_ = makeCheck(ids::ExpandAllCheck, true);
  SetCheckTexts();

  for (int page = 0; page < 3; ++page) {
    win::Subclass<&WindowViews::PageSubclassProc>(main_.Page(page), this, kPageSubclassId);
    FitViewToPage(page);
  }
  // activePage_ ends as the last visible page; if none is visible it keeps its initial value.
  for (int page = 0; page < 3; ++page)
    if (::GetWindowLongW(main_.Page(page), GWL_STYLE) & WS_VISIBLE) activePage_ = page;
}

// Live views go first, then both workers are cancelled while the pages they post to are still
// subclassed.
WindowViews::~WindowViews() {
  live_.reset();
  CancelTreeBuild();
  CancelWindowList();
  for (int page = 0; page < 3; ++page)
    win::RemoveSubclass<&WindowViews::PageSubclassProc>(main_.Page(page), kPageSubclassId);
  win::RemoveSubclass<&WindowViews::GeneralListProc>(generalList_, kPageSubclassId);
}

// The pages are plain containers: each view fills its page whenever the main
// window sizes it.
LRESULT WindowViews::PageSubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Both worker notices are handled here whichever page receives them; each Take method returns
  // early if its worker is gone.
  if (message == kTreeNodesWaiting) {
    TakeBuiltNodes();
    return 0;
  }
  if (message == kWindowRowsWaiting) {
    TakeWindowRows();
    return 0;
  }
  // Live views may claim a page message first; a claimed message skips both the resizing and
  // DefSubclassProc.
  if (live_ && live_->OnPageMessage(hwnd, message, wParam)) return 0;
  if (message == WM_SIZE) {
    // A page's first child is its view, which is stretched over the whole client area.
    if (HWND view = ::GetWindow(hwnd, GW_CHILD))
      ::MoveWindow(view, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
  }
  return ::DefSubclassProc(hwnd, message, wParam, lParam);
}

// A missing check counts as unchecked.
bool WindowViews::Checked(HWND check) const {
  return check && ::SendMessageW(check, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void WindowViews::SetCheckTexts() {
  ::SetWindowTextW(invisibleCheck_, MainText("chkInvisible").c_str());
  ::SetWindowTextW(expandAllCheck_, MainText("chkExpandAll").c_str());
}

bool WindowViews::InvisibleWindowsChecked() const { return Checked(invisibleCheck_); }

// The state is updated before the callback runs, so the callback already sees the new current
// handle.
void WindowViews::ChooseWindow(HWND window) {
  main_.State().SetCurrentHandle(window);
  if (onCurrentWindow) onCurrentWindow(window);
}

void WindowViews::SetFont(HFONT font) {
  for (HWND check : {invisibleCheck_, expandAllCheck_})
    ::SendMessageW(check, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

void WindowViews::PlaceStatusChecks(const RECT& invisiblePart, const RECT& expandAllPart) {
  // Insets each check inside its status bar part: a part from x 100 to 200 gives x = 104 and width
  // 94, one pixel off the top and bottom.
  auto place = [](HWND check, const RECT& part) {
    ::MoveWindow(check, part.left + 4, part.top + 1, part.right - part.left - 6,
                 part.bottom - part.top - 2, TRUE);
  };
  place(invisibleCheck_, invisiblePart);
  place(expandAllCheck_, expandAllPart);
}

// Both check ids count as handled even when nothing is redrawn; the invisible-windows check only
// refills the list while the window list is the current mode.
bool WindowViews::OnCommand(unsigned id) {
  if (id == ids::ExpandAllCheck) {
    SetExpandAll(Checked(expandAllCheck_));
    return true;
  }
  if (id == ids::InvisibleWindowsCheck) {
    if (main_.State().ViewMode() == TViewMode::vmWindowList)
      ShowWindowList(Checked(invisibleCheck_));
    return true;
  }
  return false;
}

// Returns -1 when the general list does not exist yet or has no selected row.
int WindowViews::SelectedGeneralRow() const {
  if (!generalList_) return -1;
  return static_cast<int>(
      ::SendMessageW(generalList_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

// Index -1 clears selection and focus from every row first, so only the given row ends up
// selected; it is then scrolled into view, partly visible being enough.
void WindowViews::SelectRow(HWND list, int row) {
  ListView_SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  ListView_EnsureVisible(list, row, TRUE);
  ::SetFocus(list);
}

// Remembers the cursor position; GeneralListProc ignores hover selection until the cursor leaves
// this point.
void WindowViews::HoldHoverSelection() {
  POINT cursor{};
  if (::GetCursorPos(&cursor)) hoverHeldAt_ = cursor;
}

LRESULT WindowViews::GeneralListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
  // The list selects the row the pointer hovers on; a pointer that has not
  // moved since a menu closed chose nothing.
  if (message == WM_MOUSEHOVER && hoverHeldAt_) {
    POINT cursor{};
    ::GetCursorPos(&cursor);
    // The pointer has not moved since the hold: swallowing WM_MOUSEHOVER keeps hot-tracking from
    // selecting the row under it. Any movement ends the hold for good.
    if (cursor.x == hoverHeldAt_->x && cursor.y == hoverHeldAt_->y) return 0;
    hoverHeldAt_.reset();
  }
  return ::DefSubclassProc(list, message, wParam, lParam);
}

// Finishes any running fill first so windows_.rows and the control hold the same rows; then
// deletes the first matching row from both at the same index. An unlisted window changes nothing.
void WindowViews::RemoveWindowRow(HWND window) {
  FinishWindowList();
  for (size_t row = 0; row < windows_.rows.size(); ++row)
    if (windows_.rows[row].window == window) {
      windows_.rows.erase(windows_.rows.begin() + static_cast<std::ptrdiff_t>(row));
      ::SendMessageW(windowList_, LVM_DELETEITEM, row, 0);
      return;
    }
}

void WindowViews::ClearSelection(HWND list) {
  ListView_SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
}

// Texts compare as the program's lists always have (CompareListText); rows
// that compare equal keep their order.
void WindowViews::SortAndShow(HWND list, ShownList& shown, int column) {
  // The direction is read here, and the window list's header handling flips sortDescending_
  // afterwards, so the next click reverses the order.
  const bool descending = sortDescending_;
  const size_t at = static_cast<size_t>(column);
  auto cell = [at](const ListRow& row) -> std::wstring_view {
    // A row with fewer cells than the column sorts as an empty text.
    return at < row.cells.size() ? std::wstring_view(row.cells[at]) : std::wstring_view();
  };
  std::stable_sort(shown.rows.begin(), shown.rows.end(), [&](const ListRow& a, const ListRow& b) {
    const int order = CompareListText<wchar_t>(cell(a), cell(b));
    // Swapping the test (order > 0) keeps a strict ordering for descending sorts, so stable_sort
    // still keeps equal rows in their previous order.
    return descending ? order > 0 : order < 0;
  });
  ShowRows(list, shown);
}

void WindowViews::ShowRows(HWND list, const ShownList& shown) {
  // Closed in every case, so a failing fill never leaves the list frozen.
  struct RedrawBracket {
    HWND list;
    // Redraw is switched off for the refill and switched back on with a full invalidation when the
    // bracket leaves scope.
    explicit RedrawBracket(HWND l) : list(l) { ::SendMessageW(list, WM_SETREDRAW, FALSE, 0); }
    ~RedrawBracket() {
      ::SendMessageW(list, WM_SETREDRAW, TRUE, 0);
      ::InvalidateRect(list, nullptr, TRUE);
    }
  } bracket(list);
  ::SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
  // Rows are inserted at increasing indices, so item n in the control is shown.rows[n].
  int index = 0;
  for (const ListRow& row : shown.rows) AddRow(list, row, index++);
}

void WindowViews::AddRow(HWND list, const ListRow& row, int index) {
  // Cells are copied into local strings because LVITEMW takes a non-const text pointer.
  std::wstring first = row.cells.empty() ? std::wstring() : row.cells[0];
  LVITEMW item{};
  // A negative image leaves LVIF_IMAGE out, so the row gets no picture.
  item.mask = LVIF_TEXT | (row.image >= 0 ? LVIF_IMAGE : 0);
  item.iItem = index;
  item.pszText = first.data();
  item.iImage = row.image;
  // Subitems go to the index the control actually returned; a failed insert returns -1 and its
  // remaining cells are skipped.
  const int at =
      static_cast<int>(::SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
  for (size_t k = 1; k < row.cells.size() && at >= 0; ++k) {
    std::wstring text = row.cells[k];
    LVITEMW sub{};
    sub.iSubItem = static_cast<int>(k);
    sub.pszText = text.data();
    ::SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&sub));
  }
}

// Rebuilds the general list's columns and rows from scratch; rows without any cell are dropped
// from general_ and never shown.
void WindowViews::FillGeneralList(std::span<const ListColumn> columns,
                                  std::span<const ListRow> rows) {
  HWND list = MadeGeneralList();
  general_.columns.assign(columns.begin(), columns.end());
  general_.rows.clear();
  for (const ListRow& row : rows)
    if (!row.cells.empty()) general_.rows.push_back(row);
  {
    ::SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    ::SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    // Column 0 is deleted repeatedly until LVM_DELETECOLUMN fails, which leaves no columns.
    while (::SendMessageW(list, LVM_DELETECOLUMN, 0, 0)) {
    }
    const UINT dpi = win::WindowDpi(list);
    for (size_t i = 0; i < columns.size(); ++i) {
      LVCOLUMNW column{};
      column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
      std::wstring caption = columns[i].caption;
      column.pszText = caption.data();
      // Column widths are given at 96 dpi and scaled to the list's DPI: a width of 120 at 144 dpi
      // becomes 180.
      column.cx = ::MulDiv(columns[i].width, static_cast<int>(dpi), 96);
      column.iSubItem = static_cast<int>(i);
      ::SendMessageW(list, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
    }
    // The system lists' rows show the main icon list's pictures; rows without one none.
    const bool pictures = std::any_of(general_.rows.begin(), general_.rows.end(),
                                      [](const ListRow& row) { return row.image >= 0; });
    ::SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL,
                   reinterpret_cast<LPARAM>(pictures ? TreeImages() : nullptr));
    ::SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  }
  // Always sorted by the first column, in the direction sortDescending_ currently holds; only the
  // window list's header clicks flip that flag.
  SortAndShow(list, general_, 0);
  ::SetFocus(list);
}

void WindowViews::ShowListPage(int page) {
  // Page numbers outside 0 to 2 are ignored.
  if (page < 0 || page > 2) return;
  // The tree page needs its image list made before it shows.
  if (page == 0) TreeImages();
  // Another view: the tree or list being read is not shown any more.
  if (page != 0) CancelTreeBuild();
  if (page != 2) CancelWindowList();
  // Pages are only shown and hidden when the page changes or the wanted page is hidden, so
  // repeated calls do not flicker.
  if (page != activePage_ || !(::GetWindowLongW(main_.Page(page), GWL_STYLE) & WS_VISIBLE)) {
    ::ShowWindow(main_.Page(page), SW_SHOW);
    for (int other = 0; other < 3; ++other)
      if (other != page) ::ShowWindow(main_.Page(other), SW_HIDE);
    activePage_ = page;
  }
  // "alles ausklappen" belongs to the tree's modes.
  const TViewMode mode = main_.State().ViewMode();
  // Pick modes show the expand-all check too, because ShowPath fills the tree in those modes.
  const bool tree =
      mode == TViewMode::vmWindowTree || mode == TViewMode::vmProcessTree || IsPickMode(mode);
  ::ShowWindow(expandAllCheck_, tree ? SW_SHOW : SW_HIDE);
  ::ShowWindow(invisibleCheck_, mode == TViewMode::vmWindowList ? SW_SHOW : SW_HIDE);
}

// ---- Top-level window list ----------------------------------------------------

void WindowViews::ShowWindowList(bool invisible, bool fillNow) {
  // Cancelling first keeps rows of an earlier fill from arriving into the cleared list.
  CancelWindowList();
  main_.State().SetViewMode(TViewMode::vmWindowList);
  ::SendMessageW(windowList_, LVM_DELETEALLITEMS, 0, 0);
  ::ImageList_RemoveAll(windowIcons_.get());
  // Index 0 is the blank picture of a window without an icon.
  {
    // Builds picture 0 from a colour bitmap and a mask filled with white; white mask bits are
    // transparent, so the picture draws nothing.
    const int size = IconSize(main_.hwnd());
    win::WindowDc screen(nullptr);
    win::UniqueBitmap blank(::CreateCompatibleBitmap(screen.get(), size, size));
    win::UniqueBitmap mask(::CreateBitmap(size, size, 1, 1, nullptr));
    win::UniqueMemoryDc dc(::CreateCompatibleDC(screen.get()));
    {
      // The inner scope ends the selection guard before the mask is handed to ImageList_Add.
      win::SelectGuard select(dc.get(), mask.get());
      ::PatBlt(dc.get(), 0, 0, size, size, WHITENESS);
    }
    ::ImageList_Add(windowIcons_.get(), blank.get(), mask.get());
  }
  windows_.rows.clear();
  SetWindowListCaptions();
  // ShowListPage calls CancelWindowList, which drops heldFill_, so the fill is started or held
  // only after the page is shown.
  ShowListPage(2);
  // When fillNow is false the request waits in heldFill_ until StartHeldWindowListFill runs it;
  // any cancel drops it.
  if (fillNow)
    StartWindowListFill(invisible);
  else
    heldFill_ = invisible;
}

void WindowViews::StartHeldWindowListFill() {
  // Runs a held fill once: the held value is cleared before the fill starts.
  if (!heldFill_) return;
  const bool invisible = *heldFill_;
  heldFill_.reset();
  StartWindowListFill(invisible);
}

void WindowViews::StartWindowListFill(bool invisible) {
  // The hourglass stays on until the last batch arrives or the fill is cancelled.
  main_.ShowHourglass(true);
  // As with the tree: the page outlives the fill, and a message posted after
  // a cancel finds no fill or a newer one.
  HWND page = main_.Page(2);
  // The worker lists top-level windows with its cancel flag; its notice is posted, not sent, so
  // rows are taken on the UI thread.
  listBuild_ = std::make_unique<BatchWorker<WindowListRow>>(
      [invisible](const BatchWorker<WindowListRow>::Add& add, const std::atomic<bool>& cancel) {
        ListTopLevelWindows(invisible, add, &cancel);
      },
      [page] { ::PostMessageW(page, kWindowRowsWaiting, 0, 0); });
}

void WindowViews::TakeWindowRows() {
  if (!listBuild_) return;
  BatchWorker<WindowListRow>::Batch batch = listBuild_->Take();
  if (!batch.items.empty()) {
    ::SendMessageW(windowList_, WM_SETREDRAW, FALSE, 0);
    for (const WindowListRow& row : batch.items) {
      // Rows start on the blank picture 0; ImageList_ReplaceIcon with -1 appends the window's
      // icon, and a failed append (negative) falls back to 0.
      int image = 0;
      if (row.icon) image = ::ImageList_ReplaceIcon(windowIcons_.get(), -1, row.icon);
      // Cells are title, class and the handle as a decimal number; the row's window comes from the
      // same handle value.
      windows_.rows.push_back({{row.title, row.className, std::to_wstring(row.handle)},
                               image < 0 ? 0 : image,
                               HandleFromValue(row.handle),
                               {}});
      // Rows are appended in step with windows_.rows, keeping item index and row index equal.
      AddRow(windowList_, windows_.rows.back(), static_cast<int>(windows_.rows.size()) - 1);
    }
    ::SendMessageW(windowList_, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(windowList_, nullptr, TRUE);
  }
  // The worker is released only once it reports the end, so later notices find listBuild_ empty.
  if (batch.finished) {
    listBuild_.reset();
    main_.ShowHourglass(false);
  }
}

// Also drops a held fill. Releasing the worker ends the fill; the hourglass is reset only if a
// fill was running.
void WindowViews::CancelWindowList() {
  heldFill_.reset();
  if (!listBuild_) return;
  listBuild_.reset();
  main_.ShowHourglass(false);
}

// Waits for the fill while answering sent messages, then takes what the worker left.
void WindowViews::FinishWindowList() {
  if (!listBuild_) return;
  AnswerUntilEnded(listBuild_);
  TakeWindowRows();
}

void WindowViews::SetWindowListCaptions() {
  // Only the texts of the three existing columns change; windows_.columns keeps each caption with
  // width 0.
  const char* keys[3] = {"LVWindows.Title", "LVWindows.Class", "LVWindows.Handle"};
  windows_.columns.clear();
  for (int column = 0; column < 3; ++column) {
    const std::wstring caption = MainText(keys[column]);
    windows_.columns.push_back({caption, 0});
    LVCOLUMNW lvColumn{};
    lvColumn.mask = LVCF_TEXT;
    // LVM_SETCOLUMNW only reads the caption, which is why the const_cast is needed.
    lvColumn.pszText = const_cast<wchar_t*>(caption.c_str());
    ::SendMessageW(windowList_, LVM_SETCOLUMNW, static_cast<WPARAM>(column),
                   reinterpret_cast<LPARAM>(&lvColumn));
  }
}

HWND WindowViews::WindowListRowUnderCursor() const {
  POINT point{};
  ::GetCursorPos(&point);
  ::ScreenToClient(windowList_, &point);
  LVHITTESTINFO hit{};
  hit.pt = point;
  // Any point on the row's width counts, as on a full-row selection.
  hit.pt.x = 2;
  const int item =
      static_cast<int>(::SendMessageW(windowList_, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  // A row outside windows_.rows (or no hit) gives a null window.
  if (item < 0 || static_cast<size_t>(item) >= windows_.rows.size()) return nullptr;
  return windows_.rows[static_cast<size_t>(item)].window;
}

HWND WindowViews::SelectedListedWindow() const {
  if (!windowList_) return nullptr;
  const int item = ListView_GetNextItem(windowList_, -1, LVNI_SELECTED);
  if (item < 0 || static_cast<size_t>(item) >= windows_.rows.size()) return nullptr;
  return windows_.rows[static_cast<size_t>(item)].window;
}

int WindowViews::WindowListRowOf(HWND window) {
  // Finishes the fill first, so a window whose row was still pending is found; returns -1 if it is
  // not listed.
  FinishWindowList();
  for (size_t row = 0; row < windows_.rows.size(); ++row)
    if (windows_.rows[row].window == window) return static_cast<int>(row);
  return -1;
}

void WindowViews::OnWindowListClick(bool doubleClick) {
  HWND window = WindowListRowUnderCursor();
  if (!window) return;
  // A click chooses the window only in window-list mode, but a double-click on a row toggles the
  // inspector in any mode.
  if (main_.State().ViewMode() == TViewMode::vmWindowList) ChooseWindow(window);
  if (doubleClick && onToggleInspector) onToggleInspector();
}

// ---- Window tree ----------------------------------------------------------------

std::array<std::wstring, 3> WindowViews::TreeColumnCaptions() const {
  return {MainText("IDS_174"), MainText("IDS_175"), MainText("IDS_176")};
}

// Starts a fresh tree build: any build in progress is cancelled, the nodes are cleared and the
// tree is reset before the new worker starts.
void WindowViews::ShowWindowTree(bool byProcess) {
  CancelTreeBuild();
  main_.State().SetViewMode(byProcess ? TViewMode::vmProcessTree : TViewMode::vmWindowTree);
  ShowListPage(0);
  nodes_.Clear();
  win::TreeList& tree = TreeView();
  tree.SetTopLevelBold(false);
  tree.Reset(true);
  TreeBuildSettings settings;
  settings.language = CurrentLanguage();
  settings.expandAll = Checked(expandAllCheck_);
  // The check is copied when the build starts, so every node of this build expands the same way
  // even if the check changes while it runs.
  buildExpandsAll_ = settings.expandAll;
  // The page outlives the build (the views cancel it before they go), and a
  // message posted after a cancel finds no build or a newer one.
  HWND page = main_.Page(0);
  // Posts to page 0, which outlives the build; a notice arriving after a cancel finds treeBuild_
  // empty or a newer build.
  auto nodesWaiting = [page] { ::PostMessageW(page, kTreeNodesWaiting, 0, 0); };
  if (byProcess)
    treeBuild_ = std::make_unique<BatchWorker<BuiltNode>>(
        [](const BatchWorker<BuiltNode>::Add& add, const std::atomic<bool>& cancel) {
          // Adapts the worker's Add callback to the TreeNodeSink that StreamProcessTree feeds;
          // sink and source live on the worker thread's stack.
          struct Forward : TreeNodeSink {
            const BatchWorker<BuiltNode>::Add& add;
            explicit Forward(const BatchWorker<BuiltNode>::Add& a) : add(a) {}
            void Add(BuiltNode node) override { add(std::move(node)); }
          } sink(add);
          Win32DesktopSource source;
          StreamProcessTree(source, DesktopWindowHandle(), sink, &cancel);
        },
        nodesWaiting);
  else
    treeBuild_ = std::make_unique<WindowTreeWorker>(std::make_shared<Win32WindowSource>(),
                                                    DesktopWindowHandle(), true, settings,
                                                    nodesWaiting);
}

bool WindowViews::LiveReady() const { return live_ && live_->Ready(); }

// Does nothing when live views are already in the wanted state.
void WindowViews::SetLive(bool on) {
  if (on == Live()) return;
  if (on)
    live_ = std::make_unique<LiveViews>(*this, main_);
  else
    live_.reset();
}

void WindowViews::TakeBuiltNodes() {
  if (!treeBuild_) return;
  BatchWorker<BuiltNode>::Batch batch = treeBuild_->Take();
  for (BuiltNode& node : batch.items) {
    // Nodes are added to nodes_ in arrival order; with expand-all each new node is opened at once.
    const int index = AddBuiltNode(nodes_, std::move(node));
    if (buildExpandsAll_) nodes_.SetExpanded(index, true);
  }
  if (batch.finished) {
    treeBuild_.reset();
    // Live views are told only when the whole tree is built.
    if (live_) live_->TreeBuilt();
    // The user may have focused a node meanwhile: it keeps the focus.
    TreeView().SetTopLevelBold(WholeTreeMode(main_.State().ViewMode()) && buildExpandsAll_);
  }
  // The tree is redrawn only when a batch brought nodes or ended the build.
  if (!batch.items.empty() || batch.finished) TreeView().Reset(false);
}

void WindowViews::CancelTreeBuild() {
  // The worker is told to cancel before it is destroyed.
  if (treeBuild_) treeBuild_->Cancel();
  treeBuild_.reset();
}

void WindowViews::FinishTreeBuild() {
  if (!treeBuild_) return;
  // The hourglass covers the wait, which may last as long as the rest of the build.
  main_.ShowHourglass(true);
  AnswerUntilEnded(treeBuild_);
  TakeBuiltNodes();
  main_.ShowHourglass(false);
}

void WindowViews::ShowPath(HWND window) {
  // A pick mode never waits for a build: the path replaces it.
  CancelTreeBuild();
  Win32WindowSource source;
  TreeBuildSettings settings;
  settings.language = CurrentLanguage();
  settings.expandAll = Checked(expandAllCheck_);
  ShowWindowPath(nodes_, source, HandleValue(window), settings);
  UseRootIcon();
  AfterTreeFill(settings.expandAll);
  // The window's node is last in a chain, first in a subtree.
  const WindowHandle value = HandleValue(window);
  int found = kNoNode;
  // Scans all nodes for the window. A match at the first node is kept but the scan goes on; the
  // first match further down wins and ends the scan. With nodes A, B, A it picks the last A; with
  // only the first node matching, it picks that.
  for (int node = nodes_.First(); node != kNoNode; node = nodes_.Next(node)) {
    if (nodes_.Node(node).Data.Handle == value) {
      found = node;
      if (node != nodes_.First()) break;
    }
  }
  // A window missing from the path leaves bold node and focus unchanged.
  if (found == kNoNode) return;
  win::TreeList& tree = TreeView();
  tree.SetBoldNode(found);
  tree.SetFocusedNode(found, false);
}

HIMAGELIST WindowViews::TreeImages() {
  // Drawn when the tree or a list with pictures first shows: the program
  // starts on the window list, which has none of them.
  if (!treeImages_) {
    // Made once at the current icon size and handed to the tree if it already exists; TreeView
    // hands it over when the tree is created later.
    treeImages_ = win::MakeTreeImageList(IconSize(main_.hwnd()));
    if (tree_.hwnd()) tree_.SetImageList(treeImages_.get());
  }
  return treeImages_.get();
}

void WindowViews::UseRootIcon() {
  for (int node = nodes_.First(); node != kNoNode; node = nodes_.Next(node)) {
    if (!nodes_.Node(node).UsesWindowIcon) continue;
    // Each such node asks its window for an icon with a 200 ms limit; nodes whose window gives
    // none keep their image.
    HICON icon = Win32WindowSource().Icon(nodes_.Node(node).Data.Handle, kIconTimeoutMs);
    if (!icon) continue;
    // The slot after the class icons holds the root's own icon, replaced each build.
    const int count = ::ImageList_GetImageCount(TreeImages());
    // While the list holds only the kTreeImageCount class pictures, the icon is appended and lands
    // at index kTreeImageCount; once more exist, that slot is overwritten.
    const int slot = ::ImageList_ReplaceIcon(
        treeImages_.get(), count > win::kTreeImageCount ? win::kTreeImageCount : -1, icon);
    if (slot >= 0) nodes_.Data(node).ImageIndex = slot;
  }
}

void WindowViews::AfterTreeFill(bool expandAll) {
  win::TreeList& tree = TreeView();
  // Collapsing needs AllowCollapse on the tree first; with expand-all nothing is collapsed.
  if (!expandAll) tree.AllowCollapse();
  ApplyExpandState(nodes_, expandAll);
  // Top-level nodes are bold only in the whole-tree modes and only when everything is open.
  tree.SetTopLevelBold(WholeTreeMode(main_.State().ViewMode()) && expandAll);
  tree.Reset(true);
}

void WindowViews::SetExpandAll(bool expandAll) {
  win::TreeList& tree = TreeView();
  if (!expandAll) tree.AllowCollapse();
  ApplyExpandState(nodes_, expandAll);
  tree.SetTopLevelBold(WholeTreeMode(main_.State().ViewMode()) && expandAll);
  // Unlike AfterTreeFill, it keeps the focused node and scrolls it into view.
  tree.Reset(false);
  if (tree.FocusedNode() != kNoNode) tree.MakeVisible(tree.FocusedNode());
}

void WindowViews::SetTreeInColumns(bool inColumns) {
  // Remembered so a tree created later by TreeView gets the same layout.
  treeInColumns_ = inColumns;
  if (tree_.hwnd()) tree_.SetColumns(inColumns, TreeColumnCaptions());
}

// Sorts only the top-level nodes, after waiting for the build so none arrive later unsorted.
void WindowViews::SortTree(int column) {
  if (column < 0 || column > 2) return;
  FinishTreeBuild();
  const bool descending = treeSortDescending_;
  auto key = [column](const TTreeData& data) {
    if (column == 0) return data.ClassName;
    if (column == 1) return data.Text;
    // The handle column sorts as decimal text through CompareListText, like the other keys.
    return std::to_string(data.Handle);
  };
  nodes_.SortTopLevel([&](const TTreeData& a, const TTreeData& b) {
    const int order = CompareListText<char>(key(a), key(b));
    return descending ? order > 0 : order < 0;
  });
  win::TreeList& tree = TreeView();
  tree.SetSortArrow(column, descending);
  // One direction flag serves all columns: each header click flips it, whichever column it was.
  treeSortDescending_ = !treeSortDescending_;
  tree.Reset(false);
}

void WindowViews::OnTreeFocusChanged(int node) {
  // A focus change to no node keeps the bold node and the current window.
  if (node == kNoNode) return;
  TreeView().SetBoldNode(node);
  ChooseWindow(HandleFromValue(nodes_.Node(node).Data.Handle));
}

HWND WindowViews::FocusedNodeWindow() const {
  // With no tree yet, or nothing focused, the result is null.
  const int node = tree_.hwnd() ? tree_.FocusedNode() : kNoNode;
  if (node == kNoNode) return nullptr;
  return HandleFromValue(nodes_.Node(node).Data.Handle);
}

std::wstring WindowViews::FocusedNodeClassName() const {
  const int node = tree_.hwnd() ? tree_.FocusedNode() : kNoNode;
  // Returns an empty text when there is no tree or no focused node.
  if (node == kNoNode) return {};
  return win::Widen(nodes_.Node(node).Data.ClassName);
}

bool WindowViews::CanRefresh(TViewMode mode) const {
  return mode == TViewMode::vmWindowList || mode == TViewMode::vmWindowTree ||
         mode == TViewMode::vmProcessTree ||
         mode == TViewMode::vmProcesses || mode == TViewMode::vmDrivers;
}

// Rebuilds the list or tree of the given mode from scratch; other modes change nothing here.
void WindowViews::Refresh(TViewMode mode) {
  if (mode == TViewMode::vmWindowList) ShowWindowList(Checked(invisibleCheck_));
  if (mode == TViewMode::vmWindowTree || mode == TViewMode::vmProcessTree)
    ShowWindowTree(mode == TViewMode::vmProcessTree);
}

void WindowViews::ClearTree() {
  CancelTreeBuild();
  nodes_.Clear();
  // The control is reset only if it has been created.
  if (tree_.hwnd()) tree_.Reset(true);
}

bool WindowViews::OnNotify(NMHDR* header, LRESULT* result) {
  *result = 0;
  if (tree_.hwnd() && header->hwndFrom == tree_.hwnd()) {
    // Menu kinds passed to onContextMenu: 0 for a tree node, 1 for a general-list row, 2 for a
    // window-list row.
    auto* notify = reinterpret_cast<win::TreeListNotify*>(header);
    switch (header->code) {
      case win::TLN_FOCUSCHANGED:
        OnTreeFocusChanged(notify->node);
        return true;
      case win::TLN_DBLCLICK:
        if (onToggleInspector) onToggleInspector();
        return true;
      case win::TLN_HEADERCLICK:
        SortTree(notify->column);
        return true;
      case win::TLN_RIGHTCLICK:
        if (onContextMenu) onContextMenu(0, notify->node);
        return true;
      default:
        return false;
    }
  }
  if (header->hwndFrom == windowList_ || header->hwndFrom == generalList_) {
    switch (header->code) {
      case LVN_COLUMNCLICK:
        if (header->hwndFrom == generalList_)
          return true;  // the general list has no clickable header
        // Sorting needs every row, so the fill is finished first; the direction flips after
        // sorting.
        FinishWindowList();
        SortAndShow(windowList_, windows_, reinterpret_cast<NMLISTVIEW*>(header)->iSubItem);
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
        // A right click off any row (iItem -1) selects nothing but still opens the menu with -1.
        if (item->iItem >= 0) {
          LVITEMW state{};
          state.stateMask = state.state = LVIS_SELECTED | LVIS_FOCUSED;
          ::SendMessageW(header->hwndFrom, LVM_SETITEMSTATE, static_cast<WPARAM>(item->iItem),
                         reinterpret_cast<LPARAM>(&state));
        }
        if (header->hwndFrom == generalList_ && onContextMenu) onContextMenu(1, item->iItem);
        if (header->hwndFrom == windowList_) {
          HWND window = WindowListRowUnderCursor();
          // The window under the mouse becomes current only in window-list mode, before the menu
          // opens.
          if (window && main_.State().ViewMode() == TViewMode::vmWindowList) ChooseWindow(window);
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

bool WindowViews::OnMenuKey(HWND view) {
  // Handles the keyboard menu key for the view that has focus; without a callback nothing is
  // handled.
  if (!view || !onContextMenu) return false;
  if (tree_.hwnd() && view == tree_.hwnd()) {
    // The tree counts as handled even when no node is focused, though no menu opens.
    if (tree_.FocusedNode() != kNoNode) onContextMenu(0, tree_.FocusedNode());
    return true;
  }
  if (view == generalList_) {
    onContextMenu(1, SelectedGeneralRow());
    return true;
  }
  if (view == windowList_) {
    // Uses the focused row, not the selected one; -1 still opens the menu.
    const int row = static_cast<int>(
        ::SendMessageW(windowList_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
    if (row >= 0 && static_cast<size_t>(row) < windows_.rows.size() &&
        main_.State().ViewMode() == TViewMode::vmWindowList)
      ChooseWindow(windows_.rows[static_cast<size_t>(row)].window);
    onContextMenu(2, row);
    return true;
  }
  return false;
}

void WindowViews::ApplyLanguage() {
  SetWindowListCaptions();
  SetCheckTexts();
  // The tree's captions change only if it exists; otherwise TreeView sets them when it is created.
  if (tree_.hwnd()) tree_.SetColumnCaptions(TreeColumnCaptions());
}

win::TreeList& WindowViews::TreeView() {
  // Created on first use with zero size, then stretched over page 0 by FitViewToPage; image list
  // and column layout set earlier are applied now.
  if (!tree_.hwnd()) {
    const RECT none{0, 0, 0, 0};
    tree_.Create(main_.Page(0), ids::TreeView, none);
    tree_.SetTree(&nodes_);
    if (treeImages_) tree_.SetImageList(treeImages_.get());
    if (treeInColumns_) tree_.SetColumns(true, TreeColumnCaptions());
    FitViewToPage(0);
  }
  return tree_;
}

HWND WindowViews::MadeGeneralList() {
  if (!generalList_) {
    // Hot-tracking selects the row under the pointer and one click activates it, which is why
    // hover selection can be held after a menu closes.
    generalList_ = CreateReportList(main_.Page(1), ids::GeneralList, LVS_NOCOLUMNHEADER);
    ::SendMessageW(generalList_, LVM_SETEXTENDEDLISTVIEWSTYLE,
                   LVS_EX_TRACKSELECT | LVS_EX_ONECLICKACTIVATE,
                   LVS_EX_TRACKSELECT | LVS_EX_ONECLICKACTIVATE);
    SkinList(generalList_);
    win::Subclass<&WindowViews::GeneralListProc>(generalList_, this, kPageSubclassId);
    FitViewToPage(1);
  }
  return generalList_;
}

// Sends the page a WM_SIZE with its current client size, so PageSubclassProc stretches the view as
// on a real resize.
void WindowViews::FitViewToPage(int page) {
  // The page fits its view to itself when it is sized (PageSubclassProc).
  RECT client{};
  ::GetClientRect(main_.Page(page), &client);
  ::SendMessageW(main_.Page(page), WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
}

void WindowViews::ApplySkin() {
  // Lists not created yet are skipped; they are skinned when made.
  for (HWND list : {generalList_, windowList_})
    if (list) SkinList(list);
}

}  // namespace quilbo
