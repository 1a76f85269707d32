#pragma once
// What the main window's three pages show: the window tree (page 0), the
// general list that the process, driver and service lists fill (page 1) and
// the top-level window list (page 2). The main window owns one WindowViews,
// calls it from its commands and hands it every WM_NOTIFY; the views tell the
// main window back through the two callbacks below.
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/main_state.h"
#include "app/main_window.h"
#include "core/window_hierarchy.h"
#include "portable/window_tree.h"
#include "portable/window_tree_worker.h"
#include "win/glyph_bitmaps.h"
#include "win/language_switch.h"
#include "win/tree_list.h"

namespace quilbo {

// Control IDs of the views, after the main window's child controls.
namespace ids {
inline constexpr unsigned TreeView = 1340;
inline constexpr unsigned GeneralList = 1341;
inline constexpr unsigned WindowList = 1342;
}  // namespace ids

class LiveViews;

class WindowViews : public win::LanguageAware {
 public:
  // Creates the three views inside main.Page(0..2); the pages must exist.
  explicit WindowViews(TfrmQuilbo& main);
  ~WindowViews() override;

  // A tree focus change or a window-list click chose `window`; the main
  // window's state already holds it.
  std::function<void(HWND window)> onCurrentWindow;
  // A double-click in the tree or the window list: toggle the object inspector.
  std::function<void()> onToggleInspector;
  // A right-click on page 0 (the tree; the node under the mouse, now focused)
  // page 1 (the general list; its row, now selected, or -1) or page 2 (the
  // window list; its row, or -1): open that view's context menu.
  std::function<void(int page, int item)> onContextMenu;

  // Shows page 0, 1 or 2, hides the others and shows "alles ausklappen"
  // where it applies.
  void ShowListPage(int page);
  int ActivePage() const { return activePage_; }

  // F4 after the main window's own steps (pick timer stopped,
  // ResetViewState): mode vmWindowList, shows the invisible-windows check
  // box, refills the top-level window list (only invisible windows when
  // `invisible`), shows page 2. The list is read on a worker thread, its rows
  // show as they arrive and the hourglass shows until the last; a new fill,
  // the tree or any other view cancels it.
  // At start the fill is held (`fillNow` false) until the main window shows:
  // its reads would compete with the window's making for the window server.
  void ShowWindowList(bool invisible, bool fillNow = true);
  // Starts a held fill; nothing when none is held or another view came since.
  void StartHeldWindowListFill();
  // The window list is being read.
  bool ListBuilding() const { return listBuild_ != nullptr; }
  // Waits, with the hourglass, until a running list fill has ended and its
  // rows show; returns at once without one.
  void FinishWindowList();
  bool InvisibleWindowsChecked() const;
  // F6: mode vmWindowTree, page 0, the tree of every window and control,
  // expanded when "alles ausklappen" is checked. The tree is read on a worker
  // thread and shows its nodes as they arrive, top-level windows first; a
  // build still running is cancelled, as it is by any other view.
  // `byProcess` (Shift+F6): mode vmProcessTree, the top-level windows under
  // nodes of their process and thread, read in the same way.
  void ShowWindowTree(bool byProcess = false);
  // "Live": the window list and the tree follow the desktop as it changes
  // (LiveViews); off, they show what was read last.
  void SetLive(bool on);
  bool Live() const { return live_ != nullptr; }
  // Live is on and has read the desktop once: what changes from now on shows.
  bool LiveReady() const;
  // A tree build is running.
  bool TreeBuilding() const { return treeBuild_ != nullptr; }
  // Waits, with the hourglass, until a running build has ended and its nodes
  // are in the tree; returns at once without one.
  void FinishTreeBuild();
  // The chain or subtree of `window` (ShowWindowPath), its node bold, focused
  // and in view. The mode and the page stay as they are.
  void ShowPath(HWND window);
  // F5: vmWindowList refills the window list, vmWindowTree the tree. The
  // pick modes refresh nothing; the main window refills the process, driver
  // and service lists. The refresh button is offered for both views and the
  // process and driver lists (F5 refreshes the services too).
  bool CanRefresh(TViewMode mode) const;
  void Refresh(TViewMode mode);
  // The check boxes' clicks; true when `id` was one of them.
  bool OnCommand(unsigned id);
  // The status bar's parts for the two check boxes, in its client coordinates.
  void PlaceStatusChecks(const RECT& invisiblePart, const RECT& expandAllPart);
  void SetFont(HFONT font);

  // "Baumstruktur in Spalten" (Alt+C): three columns with a header, or captions.
  void SetTreeInColumns(bool inColumns);
  bool TreeInColumns() const { return treeInColumns_; }
  // The check box "alles ausklappen" was set to `expandAll`: expands or
  // collapses every node.
  void SetExpandAll(bool expandAll);

  // The menu key or Shift+F10 in `view`: that view's context menu for its
  // focused node or row, as a right-click on it would open it. False when
  // `view` is none of ours.
  bool OnMenuKey(HWND view);

  // Every WM_NOTIFY the main window receives; true when it was one of ours.
  bool OnNotify(NMHDR* header, LRESULT* result);

  // Forgets the tree's nodes; the control shows none.
  void ClearTree();

  // The window of the tree's focused node, nullptr without one.
  HWND FocusedNodeWindow() const;
  // The class name stored in the tree's focused node, empty without one.
  std::wstring FocusedNodeClassName() const;
  // The window of the window list's row under the mouse cursor, nullptr below the last row.
  HWND WindowListRowUnderCursor() const;
  // The window of the window list's selected row, nullptr without one.
  HWND SelectedListedWindow() const;
  // The window list's row that `window` fills, -1 for none; waits for a
  // running fill.
  int WindowListRowOf(HWND window);

  // Building the general list (processes, drivers, services, browser
  // elements): within one redraw bracket, closed also on failure, every row
  // and column goes, the given columns come (captions in the current
  // language, widths at 96 dpi), then the rows, kept sorted on column 0 in
  // the shared direction; the list takes the focus.
  struct ListColumn {
    std::wstring caption;
    int width = 100;
  };
  struct ListRow {
    std::vector<std::wstring> cells{};  // first column, then the sub-items
    int image = -1;                     // index in the list's icon list, -1 none
    HWND window = nullptr;              // the window the row shows, if any
    std::wstring path{};                // the file the row shows, if any
    std::wstring service{};             // the service the row shows, if any
  };
  void FillGeneralList(std::span<const ListColumn> columns, std::span<const ListRow> rows);

  // What a list shows, row for row as on screen: save, copy, find and the
  // row commands work on these, never on the control's texts.
  struct ShownList {
    std::vector<ListColumn> columns;
    std::vector<ListRow> rows;
  };
  const ShownList& GeneralRows() const { return general_; }
  // The window list waits for a running fill.
  const ShownList& WindowRows() {
    FinishWindowList();
    return windows_;
  }
  // The general list's selected row, -1 for none.
  int SelectedGeneralRow() const;
  // Selects a row of a list, scrolls it into view and gives the list the focus.
  void SelectRow(HWND list, int row);
  // A context menu over the general list has closed: the row the pointer now
  // rests on (where the chosen entry was) is not selected by the list's hot
  // tracking until the pointer moves.
  void HoldHoverSelection();
  // Takes a closed window's row out of the window list; the other rows and
  // the selection stay.
  void RemoveWindowRow(HWND window);
  void ClearSelection(HWND list);

  // The one sort direction of the general list and the window list.
  bool SortDescending() const { return sortDescending_; }

  void ApplyLanguage() override;

  // The tree header's captions: class name, text / title, handle.
  std::array<std::wstring, 3> TreeColumnCaptions() const;

  // The views' controls and data, for the list commands and for tests. What
  // reads the tree sees a finished build: Tree() waits for a running one.
  win::TreeList& TreeControl() { return TreeView(); }
  WindowTree& Tree() {
    FinishTreeBuild();
    return nodes_;
  }
  // Null until a general list is first filled.
  HWND GeneralList() const { return generalList_; }
  HWND WindowList() const { return windowList_; }
  // The tree's pictures, also the process and driver lists'.
  HIMAGELIST TreeImages();
  // The skin's colours on the list views that exist; a list made later takes them then.
  void ApplySkin();

 private:
  // It adds, marks and removes the views' rows as the desktop changes.
  friend class LiveViews;
  LRESULT PageSubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT GeneralListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam);
  void CancelWindowList();
  void StartWindowListFill(bool invisible);
  // Adds the rows the worker has read; ends the fill after its last.
  void TakeWindowRows();
  void SetWindowListCaptions();
  // Sorts the rows by a column in the shared direction and shows them in `list`.
  void SortAndShow(HWND list, ShownList& shown, int column);
  static void ShowRows(HWND list, const ShownList& shown);
  // Inserts `row` as the list's row `index`.
  static void AddRow(HWND list, const ListRow& row, int index);
  bool Checked(HWND check) const;
  void SetCheckTexts();
  void ChooseWindow(HWND window);
  void SortTree(int column);
  void AfterTreeFill(bool expandAll);
  void CancelTreeBuild();
  // Adds the nodes the worker has made; ends the build after its last.
  void TakeBuiltNodes();
  void UseRootIcon();
  void OnTreeFocusChanged(int node);
  void OnWindowListClick(bool doubleClick);
  // The program starts on the window list: the tree and the general list are
  // made when first used (about 9 ms of the start under Wine).
  win::TreeList& TreeView();
  HWND MadeGeneralList();
  // Sizes the page's view to the page, as the page does whenever it is sized.
  void FitViewToPage(int page);

  TfrmQuilbo& main_;
  WindowTree nodes_;
  win::TreeList tree_;
  HWND generalList_ = nullptr;
  HWND windowList_ = nullptr;
  ShownList general_;
  ShownList windows_;
  // The status bar's check boxes: which windows the list shows, whether the tree opens fully.
  HWND invisibleCheck_ = nullptr;
  HWND expandAllCheck_ = nullptr;
  std::unique_ptr<BatchWorker<BuiltNode>> treeBuild_;
  std::unique_ptr<LiveViews> live_;
  std::unique_ptr<BatchWorker<WindowListRow>> listBuild_;
  std::optional<bool> heldFill_;  // a held window list fill: its `invisible`
  bool buildExpandsAll_ = true;  // "alles ausklappen" when the running build started
  std::optional<POINT> hoverHeldAt_;  // HoldHoverSelection's pointer position
  win::UniqueImageList treeImages_;
  win::UniqueImageList windowIcons_;
  int activePage_ = 2;
  bool treeInColumns_ = false;
  bool sortDescending_ = false;      // FSortDescending
  bool treeSortDescending_ = false;  // the tree header's own direction
};

}  // namespace quilbo
