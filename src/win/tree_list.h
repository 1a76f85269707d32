#pragma once
// A virtual tree-list control over a WindowTree: it keeps no copy of the
// nodes, paints only the rows on screen and asks the store for row i, so
// scrolling and expanding cost the visible rows plus the store's row cache,
// whatever the tree's size. One column of node captions, or three columns
// (class name, text, handle) under a flat header.
//
// The owner hears of what the user does through WM_NOTIFY with the codes
// below; the NMHDR is the head of a TreeListNotify.
#include <windows.h>
#include <commctrl.h>

#include <array>
#include <string>

#include "portable/window_tree.h"
#include "win/glyph_bitmaps.h"
#include "win/handles.h"
#include "win/skin_switch.h"
#include "win/window_base.h"

namespace quilbo::win {

inline constexpr wchar_t kTreeListClass[] = L"QuilboTreeList";

// Our own notification codes, in the application range so they do not meet
// the common controls' codes that reach the same parent.
inline constexpr UINT TLN_FOCUSCHANGED = 0x8000 + 0x100;  // node: the new focused node
inline constexpr UINT TLN_DBLCLICK = TLN_FOCUSCHANGED + 1;  // node under the mouse (or kNoNode)
inline constexpr UINT TLN_HEADERCLICK = TLN_FOCUSCHANGED + 2;  // column: the clicked column
inline constexpr UINT TLN_RIGHTCLICK = TLN_FOCUSCHANGED + 3;  // node under the mouse, now focused

struct TreeListNotify {
  NMHDR hdr;
  int node;    // kNoNode when none
  int column;  // header click only, else -1
  POINT point; // client coordinates of the mouse, where a mouse did it
};

// Where a point falls.
struct TreeListHit {
  int node = kNoNode;
  long row = -1;
  bool onButton = false;  // the expand button of a node with children
  int column = 0;
};

// Pictures for the class icon indexes of the window tree (0 check box ... 33
// grid) and the rows of the driver (27) and process (28) lists, drawn at
// `size` pixels; an index without its own picture shows the plain window.
UniqueImageList MakeTreeImageList(int size);
inline constexpr int kTreeImageCount = 34;

class TreeList : public Window, public SkinAware {
 public:
  TreeList() = default;
  ~TreeList() override = default;

  static bool RegisterClass();
  bool Create(HWND parent, UINT id, const RECT& bounds);
  // Rows and header are painted in the current skin's colours.
  void ApplySkin() override {
    Invalidate();
    if (header_) ::InvalidateRect(header_, nullptr, TRUE);
  }

  // The store the control shows; it must outlive the control or be replaced.
  void SetTree(WindowTree* tree);
  WindowTree* Tree() const { return tree_; }
  // After the store's nodes or expansion changed: recounts rows, keeps the
  // focus where its node still is, repaints. Clears the focus when asked.
  void Reset(bool clearFocus);

  void SetImageList(HIMAGELIST images) { images_ = images; Invalidate(); }
  void SetFont(HFONT font);

  // Three columns with a header, or one column of captions without.
  void SetColumns(bool inColumns, const std::array<std::wstring, 3>& captions);
  bool InColumns() const { return inColumns_; }
  void SetColumnCaptions(const std::array<std::wstring, 3>& captions);
  HWND Header() const { return header_; }
  // Puts the header of a tree in columns away for a while and brings it
  // back; the columns stay, the rows move up. Choosing columns shows it.
  void ShowHeader(bool shown);
  bool HeaderShown() const { return inColumns_ && headerShown_; }

  // The node drawn bold (besides nodes whose Bold flag is set), and whether
  // top-level nodes are drawn bold too.
  void SetBoldNode(int node);
  int BoldNode() const { return boldNode_; }
  void SetTopLevelBold(bool bold);

  int FocusedNode() const { return focused_; }
  // Moves the focus (and the full-row selection) and scrolls it into view;
  // the owner hears TLN_FOCUSCHANGED when `notify`.
  void SetFocusedNode(int node, bool notify);
  // Expands every ancestor of the node and scrolls it into view.
  void MakeVisible(int node);
  // The header's arrow on `column` (the others lose theirs).
  void SetSortArrow(int column, bool descending);
  // Like MakeVisible, with the node's row in the middle of the view where the rows allow.
  void CenterNode(int node);

  // Expanding is always allowed; collapsing only while the last left press
  // landed on an expand button (or after AllowCollapse), so a double-click on
  // a node's text never folds it away.
  bool Expand(int node, bool expanded);
  void AllowCollapse() { lastPressOnButton_ = true; }
  bool CollapseAllowed() const { return lastPressOnButton_; }

  TreeListHit HitTest(POINT client) const;
  long TopRow() const { return top_; }
  int RowHeight() const { return rowHeight_; }
  int HeaderHeight() const;
  int Indent() const { return indent_; }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void OnPaint();
  void PaintRow(HDC dc, int node, long row, const RECT& rowRect);
  void OnSize();
  void OnVScroll(int code);
  void OnHScroll(int code);
  void OnMouseWheel(int delta);
  void OnButtonDown(POINT point, bool right);
  void OnDoubleClick(POINT point);
  bool OnKeyDown(UINT key);
  LRESULT OnNotify(NMHDR* header);

  void Invalidate() { if (hwnd()) ::InvalidateRect(hwnd(), nullptr, FALSE); }
  void UpdateScrollBars();
  void ScrollTo(long top);
  void LayoutHeader();
  void EnsureRowVisible(long row);
  long PageRows() const;
  long RowCount() const;
  int ColumnWidth(int column) const;
  RECT ColumnRect(int column) const;
  int ContentWidth() const;
  bool IsBold(int node) const;
  void Notify(UINT code, int node, int column, POINT point);
  void MoveFocusToRow(long row);
  int Scale(int pixels) const;

  WindowTree* tree_ = nullptr;
  HIMAGELIST images_ = nullptr;
  HFONT font_ = nullptr;
  UniqueFont ownFont_;
  UniqueFont boldFont_;
  UniqueFont headerFont_;
  HWND header_ = nullptr;
  bool inColumns_ = false;
  bool headerShown_ = true;
  int focused_ = kNoNode;
  int boldNode_ = kNoNode;
  bool topLevelBold_ = false;
  bool lastPressOnButton_ = false;
  long top_ = 0;
  int left_ = 0;  // horizontal scroll in pixels
  int rowHeight_ = 18;
  int indent_ = 18;
  mutable int widestRow_ = 0;  // grows as rows are painted; sizes the horizontal bar
};

}  // namespace quilbo::win
