/*
 * An owner-drawn tree control that shows the nodes of a WindowTree, either as one caption column
 * or as three header columns, and builds the image list of class icons its rows show. Rows are the
 * tree's visible rows. top_ is the first row shown, and left_ is a horizontal offset in pixels
 * that the header window follows. The shared fields top_, left_, focused_, boldNode_ and
 * widestRow_ tie painting, hit testing, scrolling and key handling together. WM_CREATE must set
 * the font first, because row height comes from it. The tree is then attached with SetTree.
 * Changes reach the parent as WM_NOTIFY messages.
 */
#include "win/tree_list.h"

#include <windowsx.h>

#include <algorithm>
#include <vector>

#include "portable/glyphs.h"
#include "portable/system_lists.h"
#include "portable/utf.h"
#include "win/dpi.h"
#include "win/unicode.h"

namespace quilbo::win {

namespace {

// Default widths of the three columns in 96-dpi pixels. SetColumns scales them to the window's
// DPI.
constexpr int kColumnWidths[3] = {250, 120, 70};

// A negative height asks for the character height in pixels. For example, 8 points at 96 dpi gives
// -MulDiv(8, 96, 72) = -11, because MulDiv rounds 10.67 up.
HFONT CreatePointFont(const wchar_t* face, int points, UINT dpi) {
  return ::CreateFontW(-::MulDiv(points, static_cast<int>(dpi), 72), 0, 0, 0, FW_NORMAL, FALSE,
                       FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                       DEFAULT_QUALITY, DEFAULT_PITCH, face);
}
// Every icon bitmap starts filled with this colour, and ImageList_AddMasked makes exactly those
// pixels transparent. Any drawn pixel of this same colour would vanish too.
constexpr COLORREF kMaskColour = RGB(255, 0, 255);

// ---- Class icons -------------------------------------------------------------
// Each picture is laid out on a 16-unit grid and scaled, so it stays a
// picture of the same thing at any size.

class IconPainter {
 public:
  IconPainter(HDC dc, int size) : dc_(dc), size_(size) {}
  // Converts grid units to pixels with integer division. For example, at size 20, 15 units give 15
  // * 20 / 16 = 18 pixels.
  int U(int units) const { return units * size_ / 16; }
  // Draws a filled, outlined rectangle. The guards are declared after the brush and pen, so they
  // are destroyed first: the previous objects go back into the DC before the new ones are deleted.
  void Box(int l, int t, int r, int b, COLORREF fill, COLORREF edge) {
    UniqueBrush brush(::CreateSolidBrush(fill));
    UniquePen pen(::CreatePen(PS_SOLID, 1, edge));
    SelectGuard b1(dc_, brush.get());
    SelectGuard p1(dc_, pen.get());
    ::Rectangle(dc_, U(l), U(t), U(r), U(b));
  }
  // The ellipse counterpart of Box. It has the same selection order, so the temporary brush and
  // pen are never deleted while still selected.
  void Round(int l, int t, int r, int b, COLORREF fill, COLORREF edge) {
    UniqueBrush brush(::CreateSolidBrush(fill));
    UniquePen pen(::CreatePen(PS_SOLID, 1, edge));
    SelectGuard b1(dc_, brush.get());
    SelectGuard p1(dc_, pen.get());
    ::Ellipse(dc_, U(l), U(t), U(r), U(b));
  }
  // The pen thickens with the icon size. At 32 pixels it is 2 pixels wide, and below 32 it stays
  // at 1.
  void Line(int x1, int y1, int x2, int y2, COLORREF colour) {
    UniquePen pen(::CreatePen(PS_SOLID, std::max(1, size_ / 16), colour));
    SelectGuard p1(dc_, pen.get());
    ::MoveToEx(dc_, U(x1), U(y1), nullptr);
    ::LineTo(dc_, U(x2), U(y2));
  }
  // Fills without an outline. FillRect leaves out the right and bottom edges, so Fill(2, 3, 14, 6)
  // at size 16 covers x 2..13 and y 3..5.
  void Fill(int l, int t, int r, int b, COLORREF colour) {
    RECT rc{U(l), U(t), U(r), U(b)};
    UniqueBrush brush(::CreateSolidBrush(colour));
    ::FillRect(dc_, &rc, brush.get());
  }

 private:
  HDC dc_;
  int size_;
};

constexpr COLORREF kInk = RGB(40, 40, 40);
constexpr COLORREF kFace = RGB(212, 208, 200);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlue = RGB(30, 90, 200);
constexpr COLORREF kGreen = RGB(40, 160, 60);

// The picture for any index without its own case: a white window with a blue title strip.
void PaintPlainWindow(IconPainter& p) {
  p.Box(1, 2, 15, 14, kWhite, kInk);
  p.Fill(2, 3, 14, 6, kBlue);
}

// Indices come from the loop in MakeTreeImageList, and each case paints one picture. Indices not
// listed here fall to the default plain window.
void PaintClassIcon(IconPainter& p, int index) {
  switch (index) {
    case 0:  // check box
      p.Box(3, 3, 13, 13, kWhite, kInk);
      p.Line(5, 8, 7, 10, kGreen);
      p.Line(7, 10, 11, 5, kGreen);
      break;
    case 1:  // button
      p.Box(1, 4, 15, 12, kFace, kInk);
      p.Line(2, 11, 14, 11, RGB(128, 128, 128));
      break;
    case 2:  // panel
      p.Box(1, 2, 15, 14, kFace, RGB(128, 128, 128));
      break;
    case 3:  // radio button
      p.Round(3, 3, 13, 13, kWhite, kInk);
      p.Round(6, 6, 10, 10, kInk, kInk);
      break;
    case 4:  // combo box
      p.Box(1, 4, 15, 12, kWhite, kInk);
      p.Fill(10, 5, 14, 11, kFace);
      p.Line(11, 7, 12, 9, kInk);
      p.Line(12, 9, 13, 7, kInk);
      break;
    case 5:  // list box
      p.Box(2, 1, 14, 15, kWhite, kInk);
      // Four lines, at y = 4, 7, 10 and 13.
      for (int y = 4; y < 14; y += 3) p.Line(4, y, 12, y, kBlue);
      break;
    case 7:  // edit field
      p.Box(1, 4, 15, 12, kWhite, kInk);
      p.Line(4, 6, 4, 10, kInk);
      break;
    case 8:  // label
      p.Line(3, 13, 8, 3, kInk);
      p.Line(8, 3, 13, 13, kInk);
      p.Line(5, 9, 11, 9, kInk);
      break;
    case 10:  // tree view
      p.Fill(2, 2, 6, 6, kBlue);
      p.Line(4, 6, 4, 12, kInk);
      p.Line(4, 9, 8, 9, kInk);
      p.Line(4, 12, 8, 12, kInk);
      p.Fill(8, 8, 12, 11, kGreen);
      p.Fill(8, 11, 12, 14, kGreen);
      break;
    case 11:  // list view
      p.Box(1, 1, 15, 15, kWhite, kInk);
      // A 3 by 3 grid of 3-unit squares, starting at 3, 7 and 11 on each axis.
      for (int y = 3; y < 13; y += 4)
        for (int x = 3; x < 13; x += 4) p.Fill(x, y, x + 3, y + 3, kBlue);
      break;
    case 12:  // group box
      p.Box(1, 4, 15, 15, kWhite, RGB(128, 128, 128));
      p.Fill(3, 3, 9, 6, kWhite);
      p.Line(3, 4, 9, 4, kInk);
      break;
    case 13:  // tool bar
      p.Box(0, 5, 16, 11, kFace, RGB(128, 128, 128));
      // Three buttons, at x = 2, 6 and 10.
      for (int x = 2; x < 14; x += 4) p.Fill(x, 6, x + 3, 10, kBlue);
      break;
    case 15:  // rich edit
      p.Box(2, 1, 14, 15, kWhite, kInk);
      p.Line(4, 4, 12, 4, RGB(200, 30, 30));
      p.Line(4, 7, 10, 7, kBlue);
      p.Line(4, 10, 12, 10, kGreen);
      break;
    case 18:  // status bar
      PaintPlainWindow(p);
      p.Fill(2, 11, 14, 13, kFace);
      p.Line(8, 11, 8, 13, RGB(128, 128, 128));
      break;
    case 19:  // tab control
      p.Box(1, 5, 15, 15, kWhite, kInk);
      p.Box(1, 2, 7, 6, kWhite, kInk);
      p.Box(7, 3, 12, 6, kFace, kInk);
      break;
    case 20:  // tray clock
      p.Round(2, 2, 14, 14, kWhite, kInk);
      p.Line(8, 8, 8, 4, kInk);
      p.Line(8, 8, 11, 8, kInk);
      break;
    case 21:  // task bar
      p.Box(0, 6, 16, 12, kFace, kInk);
      p.Fill(1, 7, 5, 11, kGreen);
      break;
    case 22:  // progress bar
      p.Box(1, 5, 15, 11, kWhite, kInk);
      p.Fill(2, 6, 10, 10, kGreen);
      break;
    case 23:  // browser view
      p.Round(2, 2, 14, 14, RGB(120, 170, 240), kBlue);
      p.Line(2, 8, 14, 8, kBlue);
      p.Line(8, 2, 8, 14, kBlue);
      break;
    case 25:  // memo
      p.Box(2, 1, 14, 15, kWhite, kInk);
      // Five lines, at y = 4, 6, 8, 10 and 12.
      for (int y = 4; y < 14; y += 2) p.Line(4, y, 12, y, RGB(128, 128, 128));
      break;
    case 26:  // hot-key field
      p.Box(1, 4, 15, 12, kWhite, kInk);
      p.Line(5, 6, 5, 10, kInk);
      p.Line(5, 8, 8, 6, kInk);
      p.Line(5, 8, 8, 10, kInk);
      break;
    case 29:  // desktop
      p.Box(1, 2, 15, 12, RGB(0, 128, 128), kInk);
      p.Fill(6, 12, 10, 14, kInk);
      p.Fill(4, 14, 12, 15, kInk);
      break;
    case 30:  // cool bar
      p.Box(0, 3, 16, 8, kFace, RGB(128, 128, 128));
      p.Box(0, 8, 16, 13, kFace, RGB(128, 128, 128));
      break;
    case 32:  // track bar
      p.Line(1, 8, 15, 8, kInk);
      p.Box(6, 4, 10, 12, kFace, kInk);
      break;
    case 33:  // grid
      p.Box(1, 1, 15, 15, kWhite, kInk);
      // Three grid lines in each direction, at 5, 9 and 13.
      for (int v = 5; v < 15; v += 4) {
        p.Line(1, v, 15, v, RGB(128, 128, 128));
        p.Line(v, 1, v, 15, RGB(128, 128, 128));
      }
      break;
    default:
      PaintPlainWindow(p);
      break;
  }
}

// The system lists' row icons are the pictures of their tool-bar buttons.
struct GlyphIcon {
  // The image-list slot this glyph replaces.
  int index;
  Glyph glyph;
};
// Lookup table for PaintGlyphIcon. Indices not listed here get the pictures of PaintClassIcon.
constexpr GlyphIcon kGlyphIcons[] = {
    {kDriverRowIcon, Glyph::Drivers},
    {kProcessRowIcon, Glyph::Processes},
};

// A glyph on the masked image list: pixels at least half covered take the
// glyph's colour as it looks over white; the rest stay transparent.
bool PaintGlyphIcon(HDC dc, int index, int size) {
  for (const GlyphIcon& icon : kGlyphIcons) {
    if (icon.index != index) continue;
    const Image image = DrawGlyph(icon.glyph, size);
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        // Alpha sits in the top byte and red, green and blue in the bytes below it. A pixel with
        // alpha under 128 keeps the mask colour and becomes transparent.
        const uint32_t pixel = image.At(x, y), alpha = pixel >> 24;
        if (alpha < 128) continue;
        // Adds the uncovered share of white to each channel. For example, alpha 200 and channel
        // 100 give 100 + 55 = 155.
        auto channel = [&](int shift) { return ((pixel >> shift) & 0xFF) + (255 - alpha); };
        ::SetPixelV(dc, x, y, RGB(channel(16), channel(8), channel(0)));
      }
    }
    // The first matching entry wins. A false result tells MakeTreeImageList to paint the class
    // picture instead.
    return true;
  }
  return false;
}

}  // namespace

// Builds one masked 24-bit image per index, for kTreeImageCount images. Each bitmap is filled with
// the mask colour, then painted with a glyph or a class picture. If the list cannot be created,
// the empty list is returned.
UniqueImageList MakeTreeImageList(int size) {
  UniqueImageList list(::ImageList_Create(size, size, ILC_COLOR24 | ILC_MASK, kTreeImageCount, 4));
  if (!list) return list;
  WindowDc screen(nullptr);
  // The memory DC is shared by all icons. One bitmap at a time is selected into it.
  UniqueMemoryDc dc(::CreateCompatibleDC(screen.get()));
  for (int index = 0; index < kTreeImageCount; ++index) {
    // The bitmap is made compatible with the screen DC rather than the fresh memory DC, whose
    // initial bitmap is monochrome, so the icons keep their colours.
    UniqueBitmap bitmap(::CreateCompatibleBitmap(screen.get(), size, size));
    {
      // The inner block ends before ImageList_AddMasked, so the bitmap is deselected from the
      // memory DC when the list copies it.
      SelectGuard select(dc.get(), bitmap.get());
      RECT all{0, 0, size, size};
      UniqueBrush mask(::CreateSolidBrush(kMaskColour));
      ::FillRect(dc.get(), &all, mask.get());
      if (!PaintGlyphIcon(dc.get(), index, size)) {
        IconPainter painter(dc.get(), size);
        PaintClassIcon(painter, index);
      }
    }
    ::ImageList_AddMasked(list.get(), bitmap.get(), kMaskColour);
  }
  return list;
}

// ---- The control ------------------------------------------------------------

bool TreeList::RegisterClass() {
  // The static local means registration is tried only once. Its result, a failure included, is
  // reused by every later call.
  static const bool registered =
      Window::RegisterWindowClass(kTreeListClass, nullptr, nullptr, nullptr, CS_DBLCLKS) != 0;
  return registered;
}

bool TreeList::Create(HWND parent, UINT id, const RECT& bounds) {
  if (!RegisterClass()) return false;
  // A child window's id travels in the menu parameter.
  HWND created = CreateWindowObject(
      WS_EX_CLIENTEDGE, kTreeListClass, nullptr,
      WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | WS_CLIPCHILDREN, bounds.left,
      bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, parent,
      reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)));
  return created != nullptr;
}

// Converts 96-dpi pixels to the window's DPI. For example, 18 at 144 dpi becomes 27.
int TreeList::Scale(int pixels) const {
  return ::MulDiv(pixels, static_cast<int>(WindowDpi(hwnd())), 96);
}

// Node indices belong to the tree, so a new tree starts scrolled to the origin with no focus and
// no bold node.
void TreeList::SetTree(WindowTree* tree) {
  tree_ = tree;
  top_ = 0;
  left_ = 0;
  Reset(true);
}

// With clearFocus false, the focus and bold mark survive unless their node has gone. widestRow_ is
// cleared so the next paint measures rows again. ScrollTo(top_) clamps the old position to the new
// row count.
void TreeList::Reset(bool clearFocus) {
  if (clearFocus) {
    focused_ = kNoNode;
    boldNode_ = kNoNode;
  }
  // A node removed from a live tree takes its focus and bold mark along.
  auto stale = [this](int node) {
    // A node counts as stale when its index is past the tree's end or the node is flagged Removed.
    return node != kNoNode &&
           (static_cast<size_t>(node) >= tree_->Count() || tree_->Node(node).Removed);
  };
  if (tree_ && stale(focused_)) focused_ = kNoNode;
  if (tree_ && stale(boldNode_)) boldNode_ = kNoNode;
  widestRow_ = 0;
  ScrollTo(top_);
  UpdateScrollBars();
  Invalidate();
}

// The font passed in is only stored. The bold copy is rebuilt from its LOGFONT on each call. Row
// height is the text height plus 3 scaled pixels, and never less than 18 scaled pixels: with
// tmHeight 13 at 96 dpi, max(16, 18) = 18. The indent is 18 scaled pixels.
void TreeList::SetFont(HFONT font) {
  font_ = font;
  LOGFONTW logFont{};
  ::GetObjectW(font, sizeof logFont, &logFont);
  logFont.lfWeight = FW_BOLD;
  boldFont_.reset(::CreateFontIndirectW(&logFont));
  WindowDc dc(hwnd());
  SelectGuard select(dc.get(), font);
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(dc.get(), &metrics);
  rowHeight_ = std::max<int>(metrics.tmHeight + Scale(3), Scale(18));
  indent_ = Scale(18);
  UpdateScrollBars();
  Invalidate();
}

// Reads the header window's own height, which LayoutHeader sets to 0 when HeaderShown() is false.
// The result is 0 when there is no header.
int TreeList::HeaderHeight() const {
  if (!HeaderShown() || !header_) return 0;
  RECT rc{};
  ::GetWindowRect(header_, &rc);
  return rc.bottom - rc.top;
}

// Calling this with the current mode only replaces the captions. Switching to columns inserts
// three left-aligned items at scaled default widths and shows the header. Switching back deletes
// every item and hides it. Either switch sets headerShown_ back to true and resets left_, because
// the content width changes.
void TreeList::SetColumns(bool inColumns, const std::array<std::wstring, 3>& captions) {
  if (inColumns == inColumns_) {
    SetColumnCaptions(captions);
    return;
  }
  inColumns_ = inColumns;
  headerShown_ = true;
  if (inColumns) {
    for (int column = 0; column < 3; ++column) {
      HDITEMW item{};
      item.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT;
      item.cxy = Scale(kColumnWidths[column]);
      item.fmt = HDF_LEFT | HDF_STRING;
      item.pszText = const_cast<wchar_t*>(captions[static_cast<size_t>(column)].c_str());
      ::SendMessageW(header_, HDM_INSERTITEMW, static_cast<WPARAM>(column),
                     reinterpret_cast<LPARAM>(&item));
    }
    ::ShowWindow(header_, SW_SHOWNA);
  } else {
    // Deleting item 0 repeatedly empties the header whatever its item count.
    while (::SendMessageW(header_, HDM_GETITEMCOUNT, 0, 0) > 0)
      ::SendMessageW(header_, HDM_DELETEITEM, 0, 0);
    ::ShowWindow(header_, SW_HIDE);
  }
  left_ = 0;
  LayoutHeader();
  UpdateScrollBars();
  Invalidate();
}

// In single-column mode only the flag changes. SetColumns sets it to true again when it switches
// modes.
void TreeList::ShowHeader(bool shown) {
  if (shown == headerShown_) return;
  headerShown_ = shown;
  if (!inColumns_) return;
  ::ShowWindow(header_, shown ? SW_SHOWNA : SW_HIDE);
  LayoutHeader();
  UpdateScrollBars();
  Invalidate();
}

// Clears both arrow flags on every item and then marks only the given item index. An index outside
// the items clears every arrow.
void TreeList::SetSortArrow(int column, bool descending) {
  if (!header_) return;
  const int count = static_cast<int>(::SendMessageW(header_, HDM_GETITEMCOUNT, 0, 0));
  for (int index = 0; index < count; ++index) {
    HDITEMW item{};
    item.mask = HDI_FORMAT;
    ::SendMessageW(header_, HDM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
    if (index == column) item.fmt |= descending ? HDF_SORTDOWN : HDF_SORTUP;
    ::SendMessageW(header_, HDM_SETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
  }
}

// Changes the text of at most three existing items. With no items, as in single-column mode, it
// only repaints the header.
void TreeList::SetColumnCaptions(const std::array<std::wstring, 3>& captions) {
  const int count = static_cast<int>(::SendMessageW(header_, HDM_GETITEMCOUNT, 0, 0));
  for (int column = 0; column < count && column < 3; ++column) {
    HDITEMW item{};
    item.mask = HDI_TEXT;
    item.pszText = const_cast<wchar_t*>(captions[static_cast<size_t>(column)].c_str());
    ::SendMessageW(header_, HDM_SETITEMW, static_cast<WPARAM>(column),
                   reinterpret_cast<LPARAM>(&item));
  }
  ::InvalidateRect(header_, nullptr, TRUE);
}

// Repaints only when the bold node actually changes.
void TreeList::SetBoldNode(int node) {
  if (node == boldNode_) return;
  boldNode_ = node;
  Invalidate();
}

void TreeList::SetTopLevelBold(bool bold) {
  if (bold == topLevelBold_) return;
  topLevelBold_ = bold;
  Invalidate();
}

// A node is bold when it is the chosen node, carries its own Bold flag, or is top-level while
// topLevelBold_ is set.
bool TreeList::IsBold(int node) const {
  const TreeNode& n = tree_->Node(node);
  return node == boldNode_ || n.Bold || (topLevelBold_ && n.Parent == kNoNode);
}

long TreeList::RowCount() const { return tree_ ? static_cast<long>(tree_->VisibleRowCount()) : 0; }

// Counts whole rows below the header, with at least 1. For example, a 200-pixel client, a 21-pixel
// header and 18-pixel rows give 179 / 18 = 9.
long TreeList::PageRows() const {
  RECT rc{};
  ::GetClientRect(hwnd(), &rc);
  return std::max<long>(1, (rc.bottom - HeaderHeight()) / rowHeight_);
}

// Returns 0 in single-column mode, or when the header has no item with this index.
int TreeList::ColumnWidth(int column) const {
  if (!inColumns_) return 0;
  RECT rc{};
  if (!::SendMessageW(header_, HDM_GETITEMRECT, static_cast<WPARAM>(column),
                      reinterpret_cast<LPARAM>(&rc)))
    return 0;
  return rc.right - rc.left;
}

// Where a column sits in the header, in content coordinates: columns can be
// dragged into another order, so positions come from the header itself.
RECT TreeList::ColumnRect(int column) const {
  // In single-column mode the rectangle stays empty. Column 0 then starts at 0 for both PaintRow
  // and HitTest.
  RECT rc{};
  if (inColumns_)
    ::SendMessageW(header_, HDM_GETITEMRECT, static_cast<WPARAM>(column),
                   reinterpret_cast<LPARAM>(&rc));
  return rc;
}

// In column mode this is the sum of the three header widths. Otherwise it is the widest caption
// measured while painting.
int TreeList::ContentWidth() const {
  if (inColumns_) return ColumnWidth(0) + ColumnWidth(1) + ColumnWidth(2);
  return widestRow_;
}

// The vertical bar counts rows and the horizontal bar counts pixels. For example, with 30 rows and
// a 9-row page, nMax is 29 and the thumb runs over positions 0..21. The horizontal page is the
// client width.
void TreeList::UpdateScrollBars() {
  if (!hwnd()) return;
  RECT rc{};
  ::GetClientRect(hwnd(), &rc);
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMin = 0;
  info.nMax = std::max<long>(0, RowCount() - 1);
  info.nPage = static_cast<UINT>(PageRows());
  info.nPos = top_;
  ::SetScrollInfo(hwnd(), SB_VERT, &info, TRUE);
  info.nMax = std::max(0, ContentWidth() - 1);
  info.nPage = static_cast<UINT>(std::max<LONG>(1, rc.right));
  info.nPos = left_;
  ::SetScrollInfo(hwnd(), SB_HORZ, &info, TRUE);
}

// Clamps so the last page is full. With 30 rows and 9 per page, highest is 21. An unchanged
// position returns early without repainting, so callers can pass top_ just to re-clamp after the
// row count changes.
void TreeList::ScrollTo(long top) {
  const long highest = std::max<long>(0, RowCount() - PageRows());
  top = std::clamp<long>(top, 0, highest);
  if (top == top_) return;
  top_ = top;
  ::SetScrollPos(hwnd(), SB_VERT, top_, TRUE);
  Invalidate();
}

// The header is shifted left by left_ so it scrolls with the columns. It is always at least a
// client width wider than the content, so its right part never shows a gap. Its height is 0 while
// hidden.
void TreeList::LayoutHeader() {
  if (!header_) return;
  RECT rc{};
  ::GetClientRect(hwnd(), &rc);
  const int height = Scale(21);
  // For example, with a 400-pixel client, a 440-pixel content width and left_ 40, the width is
  // max(440, 840) = 840.
  const int width = std::max<int>(rc.right + left_, ContentWidth() + rc.right);
  ::SetWindowPos(header_, nullptr, -left_, 0, width, HeaderShown() ? height : 0,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// Scrolls as little as possible. A row below the page becomes the last line shown: with top 0, a
// 9-row page and row 12, the new top is 4. A negative row, meaning the node is hidden, is ignored.
void TreeList::EnsureRowVisible(long row) {
  if (row < 0) return;
  if (row < top_) ScrollTo(row);
  else if (row >= top_ + PageRows()) ScrollTo(row - PageRows() + 1);
}

// Expands every collapsed ancestor so the node gets a row. The scroll range is then refreshed
// before scrolling the node's row into view.
void TreeList::MakeVisible(int node) {
  if (!tree_ || node == kNoNode) return;
  bool changed = false;
  for (int parent = tree_->Node(node).Parent; parent != kNoNode;
       parent = tree_->Node(parent).Parent) {
    if (!tree_->Node(parent).Expanded) {
      tree_->SetExpanded(parent, true);
      changed = true;
    }
  }
  if (changed) UpdateScrollBars();
  EnsureRowVisible(tree_->RowOfNode(node));
  Invalidate();
}

// Puts the node's row half a page below the top. For example, row 40 with a 9-row page gives top
// 36. ScrollTo pulls the position back near the end of the list.
void TreeList::CenterNode(int node) {
  if (!tree_ || node == kNoNode) return;
  MakeVisible(node);
  const long row = tree_->RowOfNode(node);
  if (row < 0) return;
  ScrollTo(std::max(0L, row - PageRows() / 2));
  Invalidate();
}

// Always repaints. The parent hears TLN_FOCUSCHANGED only when the node changed, notify is set,
// and the node is not kNoNode.
void TreeList::SetFocusedNode(int node, bool notify) {
  if (!tree_) return;
  if (node != kNoNode) MakeVisible(node);
  const bool changed = node != focused_;
  focused_ = node;
  Invalidate();
  if (changed && notify && node != kNoNode) Notify(TLN_FOCUSCHANGED, node, -1, POINT{-1, -1});
}

// Clamps the targets of the key handlers. For example, Down on the last row stays on it, and Page
// Up near the top lands on row 0.
void TreeList::MoveFocusToRow(long row) {
  const long count = RowCount();
  if (count == 0) return;
  row = std::clamp<long>(row, 0, count - 1);
  SetFocusedNode(tree_->VisibleNode(static_cast<size_t>(row)), true);
}

// Returns false for a leaf or for a node already in the requested state. A collapse goes ahead
// only when lastPressOnButton_ is set, that is, when the last left press or double-click press
// landed on an expand button.
bool TreeList::Expand(int node, bool expanded) {
  if (!tree_ || node == kNoNode) return false;
  const TreeNode& n = tree_->Node(node);
  if (n.FirstChild == kNoNode || n.Expanded == expanded) return false;
  if (!expanded && !lastPressOnButton_) return false;
  // A focus inside the branch that folds moves to the branch's node, so the
  // selection never hides in a collapsed branch.
  bool focusInside = false;
  // Walks every ancestor of the focused node to see whether it lies in the branch being folded.
  if (!expanded && focused_ != kNoNode)
    for (int p = tree_->Node(focused_).Parent; p != kNoNode; p = tree_->Node(p).Parent)
      if (p == node) focusInside = true;
  tree_->SetExpanded(node, expanded);
  // Collapsing removes rows, so the top is re-clamped before the scroll range is refreshed.
  ScrollTo(top_);
  UpdateScrollBars();
  Invalidate();
  // The focus moves only after the collapse, once the branch's node is a visible row again.
  if (focusInside) SetFocusedNode(node, true);
  return true;
}

// The row comes from the distance below the header. x is turned into content coordinates by adding
// left_. The button zone is the indent cell at the node's level: with indent 18, level 2 and
// column 0 at 0, it is x 36..53, the same cell where PaintRow centres the box.
TreeListHit TreeList::HitTest(POINT client) const {
  TreeListHit hit;
  if (!tree_) return hit;
  const int headerHeight = HeaderHeight();
  if (client.y < headerHeight) return hit;
  const long row = top_ + (client.y - headerHeight) / rowHeight_;
  if (row < 0 || row >= RowCount()) return hit;
  hit.row = row;
  hit.node = tree_->VisibleNode(static_cast<size_t>(row));
  const TreeNode& n = tree_->Node(hit.node);
  const int x = client.x + left_;
  const int cellLeft = ColumnRect(0).left + n.Level * indent_;
  hit.onButton = n.FirstChild != kNoNode && x >= cellLeft && x < cellLeft + indent_;
  // In columns, the column is found from the header's rectangles, so dragged orders still match.
  // The button counts only in column 0.
  if (inColumns_) {
    for (int column = 0; column < 3; ++column) {
      const RECT rc = ColumnRect(column);
      if (x >= rc.left && x < rc.right) hit.column = column;
    }
    if (hit.column != 0) hit.onButton = false;
  }
  return hit;
}

// Sends the notification synchronously to the parent, using the control id as both the WM_NOTIFY
// wParam and idFrom.
void TreeList::Notify(UINT code, int node, int column, POINT point) {
  TreeListNotify notify{};
  notify.hdr.hwndFrom = hwnd();
  notify.hdr.idFrom = static_cast<UINT_PTR>(::GetDlgCtrlID(hwnd()));
  notify.hdr.code = code;
  notify.node = node;
  notify.column = column;
  notify.point = point;
  ::SendMessageW(::GetParent(hwnd()), WM_NOTIFY, notify.hdr.idFrom,
                 reinterpret_cast<LPARAM>(&notify));
}

// ---- Messages ---------------------------------------------------------------

LRESULT TreeList::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      // The header starts without WS_VISIBLE and with zero size. SetColumns shows it and
      // LayoutHeader sizes it.
      header_ = ::CreateWindowExW(0, WC_HEADERW, nullptr,
                                  WS_CHILD | HDS_BUTTONS | HDS_HORZ | HDS_FULLDRAG | HDS_DRAGDROP, 0, 0, 0, 0,
                                  hwnd(), nullptr, ::GetModuleHandleW(nullptr), nullptr);
      ownFont_.reset(CreatePointFont(L"Arial", 8, WindowDpi(hwnd())));
      headerFont_.reset(CreatePointFont(L"Verdana", 8, WindowDpi(hwnd())));
      ::SendMessageW(header_, WM_SETFONT, reinterpret_cast<WPARAM>(headerFont_.get()), FALSE);
      // The row height and indent must exist before the first paint or hit test, because both
      // divide by rowHeight_.
      SetFont(ownFont_.get());
      return 0;
    }
    case WM_SIZE:
      OnSize();
      return 0;
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_ERASEBKGND:
      // Reporting the background as erased is correct because OnPaint fills every dirty row
      // itself. This avoids a flash of the class background.
      return 1;
    case WM_VSCROLL:
      OnVScroll(LOWORD(wParam));
      return 0;
    case WM_HSCROLL:
      OnHScroll(LOWORD(wParam));
      return 0;
    case WM_MOUSEWHEEL:
      OnMouseWheel(GET_WHEEL_DELTA_WPARAM(wParam));
      return 0;
    case WM_LBUTTONDOWN:
      OnButtonDown(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, false);
      return 0;
    case WM_RBUTTONDOWN:
      OnButtonDown(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, true);
      return 0;
    case WM_LBUTTONDBLCLK:
      OnDoubleClick(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_KEYDOWN:
      if (OnKeyDown(static_cast<UINT>(wParam))) return 0;
      return Default(message, wParam, lParam);
    case WM_GETDLGCODE:
      // Inside a dialog, the arrow keys and characters reach this control instead of moving focus
      // away.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // The selection shows only while the control has the focus.
      Invalidate();
      return 0;
    case WM_NOTIFY:
      return OnNotify(reinterpret_cast<NMHDR*>(lParam));
    default:
      return Default(message, wParam, lParam);
  }
}

// The header is laid out first, because HeaderHeight feeds PageRows, which ScrollTo uses to clamp.
void TreeList::OnSize() {
  LayoutHeader();
  ScrollTo(top_);
  UpdateScrollBars();
  Invalidate();
}

void TreeList::OnVScroll(int code) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  ::GetScrollInfo(hwnd(), SB_VERT, &info);
  long top = top_;
  switch (code) {
    case SB_LINEUP: --top; break;
    case SB_LINEDOWN: ++top; break;
    case SB_PAGEUP: top -= PageRows(); break;
    case SB_PAGEDOWN: top += PageRows(); break;
    case SB_THUMBTRACK:
    // nTrackPos gives the 32-bit thumb position while dragging.
    case SB_THUMBPOSITION: top = info.nTrackPos; break;
    case SB_TOP: top = 0; break;
    // Asking for the row count goes past the end, and ScrollTo turns that into the last full page.
    case SB_BOTTOM: top = RowCount(); break;
    default: return;
  }
  ScrollTo(top);
}

void TreeList::OnHScroll(int code) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  ::GetScrollInfo(hwnd(), SB_HORZ, &info);
  int left = left_;
  switch (code) {
    // One line step is one indent.
    case SB_LINELEFT: left -= indent_; break;
    case SB_LINERIGHT: left += indent_; break;
    case SB_PAGELEFT: left -= static_cast<int>(info.nPage); break;
    case SB_PAGERIGHT: left += static_cast<int>(info.nPage); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: left = info.nTrackPos; break;
    default: return;
  }
  // Clamps to the last position where a full page still shows content. For example, content 600
  // wide in a 400-pixel client gives nMax 599 and a largest offset of 200.
  left = std::clamp(left, 0, std::max(0, info.nMax - static_cast<int>(info.nPage) + 1));
  if (left == left_) return;
  left_ = left;
  ::SetScrollPos(hwnd(), SB_HORZ, left_, TRUE);
  // The header is moved together with the rows.
  LayoutHeader();
  Invalidate();
}

// One notch of 120 scrolls three rows, and a positive delta scrolls up. Because of integer
// division, a partial delta such as 60 scrolls nothing.
void TreeList::OnMouseWheel(int delta) { ScrollTo(top_ - delta / WHEEL_DELTA * 3); }

// The control takes the keyboard focus first. Only left presses update lastPressOnButton_, the
// guard that Expand and the Left key read.
void TreeList::OnButtonDown(POINT point, bool right) {
  ::SetFocus(hwnd());
  const TreeListHit hit = HitTest(point);
  if (!right) lastPressOnButton_ = hit.onButton;
  if (hit.node == kNoNode) return;
  // A left press on a button toggles the branch and leaves the focus where it was.
  if (!right && hit.onButton) {
    Expand(hit.node, !tree_->Node(hit.node).Expanded);
    return;
  }
  SetFocusedNode(hit.node, true);
  // A right click focuses the node first, then passes the column and client point to the parent.
  if (right) Notify(TLN_RIGHTCLICK, hit.node, hit.column, point);
}

// A double-click toggles the branch wherever it lands on the row. The parent gets TLN_DBLCLICK
// only when the press was off the button.
void TreeList::OnDoubleClick(POINT point) {
  // The second press of a double-click is a press too: it decides the guard.
  const TreeListHit hit = HitTest(point);
  lastPressOnButton_ = hit.onButton;
  if (hit.node == kNoNode) return;
  Expand(hit.node, !tree_->Node(hit.node).Expanded);
  if (!hit.onButton) Notify(TLN_DBLCLICK, hit.node, hit.column, point);
}

// Navigation works even with no focus: row -1 makes Up and Down land on row 0 and Page Down on the
// last line of the first page. A false result sends the key to Default.
bool TreeList::OnKeyDown(UINT key) {
  if (!tree_ || RowCount() == 0) return false;
  const long row = focused_ == kNoNode ? -1 : tree_->RowOfNode(focused_);
  switch (key) {
    case VK_UP: MoveFocusToRow(row < 0 ? 0 : row - 1); return true;
    case VK_DOWN: MoveFocusToRow(row + 1); return true;
    case VK_PRIOR: MoveFocusToRow(row - PageRows()); return true;
    case VK_NEXT: MoveFocusToRow(row < 0 ? PageRows() - 1 : row + PageRows()); return true;
    case VK_HOME: MoveFocusToRow(0); return true;
    case VK_END: MoveFocusToRow(RowCount() - 1); return true;
    default: break;
  }
  if (focused_ == kNoNode) return false;
  const TreeNode& n = tree_->Node(focused_);
  switch (key) {
    case VK_ADD:
    case VK_OEM_PLUS:
      Expand(focused_, true);
      return true;
    case VK_SUBTRACT:
    case VK_OEM_MINUS:
      Expand(focused_, false);
      return true;
    case VK_RIGHT:
      // On a leaf the key is consumed and nothing happens.
      if (n.FirstChild == kNoNode) return true;
      if (!n.Expanded) Expand(focused_, true);
      else SetFocusedNode(n.FirstChild, true);
      return true;
    case VK_LEFT:
      // Left collapses an open branch only while lastPressOnButton_ is set. Otherwise it moves the
      // focus to the parent.
      if (n.FirstChild != kNoNode && n.Expanded && lastPressOnButton_) Expand(focused_, false);
      else if (n.Parent != kNoNode) SetFocusedNode(n.Parent, true);
      return true;
    default:
      return false;
  }
}

LRESULT TreeList::OnNotify(NMHDR* header) {
  // Only notifications from this control's own header are handled.
  if (header->hwndFrom != header_) return 0;
  switch (header->code) {
    case HDN_ITEMCLICKW:
    case HDN_ITEMCLICKA:
      // The header's item index is passed on as the column.
      Notify(TLN_HEADERCLICK, kNoNode, reinterpret_cast<NMHEADERW*>(header)->iItem, POINT{-1, -1});
      return 0;
    case HDN_ENDDRAG:
      // The new order is in place only after this notification returns.
      Invalidate();
      return FALSE;
    // A changed width changes the content width, so the header layout and horizontal range are
    // redone.
    case HDN_ITEMCHANGEDW:
    case HDN_ITEMCHANGEDA:
      LayoutHeader();
      UpdateScrollBars();
      Invalidate();
      return 0;
    case NM_CUSTOMDRAW: {
      // Flat header: only the background is ours; each item gets a flat frame
      // on the window colour and its caption, the rest of the bar the window colour.
      auto* draw = reinterpret_cast<NMCUSTOMDRAW*>(header);
      if (draw->dwDrawStage == CDDS_PREPAINT) {
        RECT all{};
        ::GetClientRect(header_, &all);
        ::FillRect(draw->hdc, &all, SkinBrush(CurrentSkin().colors.window));
        // Asks for a call per item and a call after the header has painted itself.
        return CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
      }
      if (draw->dwDrawStage == CDDS_POSTPAINT) {
        // The header paints the strip right of the last column itself, after
        // the fill above, in the system's face colour: it is covered again.
        RECT rest{};
        ::GetClientRect(header_, &rest);
        const int count = static_cast<int>(::SendMessageW(header_, HDM_GETITEMCOUNT, 0, 0));
        // The strip starts at the right edge of the rightmost item. The maximum is taken because
        // dragged items need not be in index order.
        rest.left = 0;
        for (int i = 0; i < count; ++i) {
          RECT item{};
          if (::SendMessageW(header_, HDM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&item)))
            rest.left = std::max(rest.left, item.right);
        }
        if (rest.left < rest.right)
          ::FillRect(draw->hdc, &rest, SkinBrush(CurrentSkin().colors.window));
        return CDRF_DODEFAULT;
      }
      if (draw->dwDrawStage == CDDS_ITEMPREPAINT) {
        RECT rc = draw->rc;
        ::InflateRect(&rc, -1, -2);
        RECT frame = rc;
        ::DrawFrameControl(draw->hdc, &frame, DFC_CAPTION,
                           DFCS_FLAT | DFCS_ADJUSTRECT | DFCS_TRANSPARENT);
        RECT inner = rc;
        ::InflateRect(&inner, -1, -1);
        ::FillRect(draw->hdc, &inner, SkinBrush(CurrentSkin().colors.window));
        wchar_t text[256] = {};
        HDITEMW item{};
        item.mask = HDI_TEXT;
        item.pszText = text;
        // 255 characters leave room for the terminator in the 256-element buffer.
        item.cchTextMax = 255;
        ::SendMessageW(header_, HDM_GETITEMW, draw->dwItemSpec, reinterpret_cast<LPARAM>(&item));
        RECT textRect = inner;
        textRect.left += 4;
        ::SetBkMode(draw->hdc, TRANSPARENT);
        ::SetTextColor(draw->hdc, ToColorRef(CurrentSkin().colors.text));
        ::DrawTextW(draw->hdc, text, -1, &textRect,
                    DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
        // The item is fully drawn here, so the header's own drawing is skipped.
        return CDRF_SKIPDEFAULT;
      }
      return CDRF_DODEFAULT;
    }
    default:
      return 0;
  }
}

// ---- Painting ---------------------------------------------------------------

void TreeList::OnPaint() {
  // Only rows that cross the dirty rectangle are drawn. Each is drawn into the row buffer and
  // copied out, and rows past the end get only the background. The header window covers the area
  // above the rows.
  PaintGuard paint(hwnd());
  RECT client{};
  ::GetClientRect(hwnd(), &client);
  const int headerHeight = HeaderHeight();
  const RECT& dirty = paint.paint().rcPaint;
  const int width = client.right;
  const int before = widestRow_;

  // Rows are drawn into a one-row buffer, so a repaint never flickers.
  UniqueMemoryDc memory(::CreateCompatibleDC(paint.dc()));
  UniqueBitmap buffer(::CreateCompatibleBitmap(paint.dc(), std::max(1, width), rowHeight_));
  SelectGuard selectBuffer(memory.get(), buffer.get());

  const long count = RowCount();
  for (int y = headerHeight; y < client.bottom; y += rowHeight_) {
    // Skips rows that lie fully above or below the dirty rectangle.
    if (y + rowHeight_ <= dirty.top || y >= dirty.bottom) continue;
    const long row = top_ + (y - headerHeight) / rowHeight_;
    RECT rowRect{0, 0, width, rowHeight_};
    ::FillRect(memory.get(), &rowRect, SkinBrush(CurrentSkin().colors.window));
    if (row < count) PaintRow(memory.get(), tree_->VisibleNode(static_cast<size_t>(row)), row, rowRect);
    ::BitBlt(paint.dc(), 0, y, width, std::min<int>(rowHeight_, client.bottom - y), memory.get(), 0,
             0, SRCCOPY);
  }
  // Painting may have measured a wider caption. The horizontal range is then refreshed, which
  // matters only in single-column mode.
  if (widestRow_ > before && !inColumns_) UpdateScrollBars();
}

// origin is column 0's left edge on screen after scrolling. The selection fill shows only while
// this control has the keyboard focus.
void TreeList::PaintRow(HDC dc, int node, long /*row*/, const RECT& rowRect) {
  const TreeNode& n = tree_->Node(node);
  const bool selected = node == focused_ && ::GetFocus() == hwnd();
  if (selected) ::FillRect(dc, &rowRect, SkinBrush(CurrentSkin().colors.selection));
  const RECT firstColumn = ColumnRect(0);
  const int origin = -left_ + firstColumn.left;
  const int mid = rowRect.top + rowHeight_ / 2;

  // Tree lines: one for every ancestor that has a sibling below, then this
  // node's own joint.
  UniquePen linePen(::CreatePen(PS_DOT, 1, ToColorRef(CurrentSkin().colors.border)));
  SelectGuard selectPen(dc, linePen.get());
  ::SetBkColor(dc, ToColorRef(selected ? CurrentSkin().colors.selection : CurrentSkin().colors.window));
  {
    // Starts at the parent's level and goes one level up per ancestor. Each ancestor that has a
    // sibling below draws a dotted line through the full row at the centre of its indent cell.
    int level = n.Level - 1;
    for (int a = n.Parent; a != kNoNode; a = tree_->Node(a).Parent, --level) {
      if (tree_->Node(a).NextSibling == kNoNode) continue;
      const int x = origin + level * indent_ + indent_ / 2;
      ::MoveToEx(dc, x, rowRect.top, nullptr);
      ::LineTo(dc, x, rowRect.bottom);
    }
  }
  const int jointX = origin + n.Level * indent_ + indent_ / 2;
  // The first top-level node's line starts at mid-row, so nothing dangles above it. A node without
  // a next sibling stops its line at mid-row.
  const bool firstOfAll = n.Parent == kNoNode && node == tree_->FirstTopLevel();
  ::MoveToEx(dc, jointX, firstOfAll ? mid : rowRect.top, nullptr);
  ::LineTo(dc, jointX, n.NextSibling != kNoNode ? rowRect.bottom : mid);
  ::MoveToEx(dc, jointX, mid, nullptr);
  ::LineTo(dc, jointX + indent_ / 2 + 1, mid);

  if (n.FirstChild != kNoNode) {
    // Half the box size is at least 4 pixels. With indent 18 the box is 9 by 9 pixels, and with
    // indent 40 it is 21 by 21.
    const int half = std::max(4, indent_ / 4);
    RECT box{jointX - half, mid - half, jointX + half + 1, mid + half + 1};
    ::FillRect(dc, &box, SkinBrush(CurrentSkin().colors.window));
    ::FrameRect(dc, &box, SkinBrush(CurrentSkin().colors.border));
    UniquePen signPen(::CreatePen(PS_SOLID, 1, ToColorRef(CurrentSkin().colors.text)));
    SelectGuard selectSign(dc, signPen.get());
    ::MoveToEx(dc, jointX - half + 2, mid, nullptr);
    ::LineTo(dc, jointX + half - 1, mid);
    // The vertical stroke turns the minus into a plus, and only collapsed branches get it.
    if (!n.Expanded) {
      ::MoveToEx(dc, jointX, mid - half + 2, nullptr);
      ::LineTo(dc, jointX, mid + half - 1);
    }
  }

  // Content begins one cell past the button. For example, level 1 with indent 18 starts 37 pixels
  // right of origin.
  int x = origin + (n.Level + 1) * indent_ + 1;
  if (images_) {
    int iconWidth = 0, iconHeight = 0;
    ::ImageList_GetIconSize(images_, &iconWidth, &iconHeight);
    ::ImageList_Draw(images_, n.Data.ImageIndex, dc, x, rowRect.top + (rowHeight_ - iconHeight) / 2,
                     ILD_TRANSPARENT);
    x += iconWidth + 3;
  }

  SelectGuard selectFont(dc, IsBold(node) ? boldFont_.get() : font_);
  ::SetBkMode(dc, TRANSPARENT);
  // A gone window's node is drawn in the lines' colour until the live view removes it.
  ::SetTextColor(dc, ToColorRef(selected  ? CurrentSkin().colors.selectionText
                                : n.Gone ? CurrentSkin().colors.border
                                         : CurrentSkin().colors.text));
  const UINT format = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
  if (!inColumns_) {
    const std::wstring caption = Widen(ShownPart(n.Data.Caption));
    RECT textRect{x, rowRect.top, rowRect.right, rowRect.bottom};
    ::DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &textRect, format);
    SIZE extent{};
    ::GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &extent);
    // Recorded in content coordinates, with a 4-pixel margin, so ContentWidth stays stable while
    // scrolling.
    widestRow_ = std::max<int>(widestRow_, x + left_ + extent.cx + 4);
    return;
  }
  // The columns hold the class name, the text and the handle in decimal, by column index, while
  // ColumnRect places them where the header shows them.
  const std::wstring texts[3] = {Widen(ShownPart(n.Data.ClassName)), Widen(ShownPart(n.Data.Text)),
                                 std::to_wstring(n.Data.Handle)};
  for (int column = 0; column < 3; ++column) {
    const RECT rc = ColumnRect(column);
    // Column 0 starts after the indent and icon. The others start 4 pixels inside their left edge
    // and stop 2 pixels short of the right. Columns too narrow for any text are skipped.
    RECT textRect{column == 0 ? x : rc.left - left_ + 4, rowRect.top, rc.right - left_ - 2,
                  rowRect.bottom};
    if (textRect.right <= textRect.left) continue;
    ::DrawTextW(dc, texts[column].c_str(), static_cast<int>(texts[column].size()), &textRect,
                format | DT_END_ELLIPSIS);
  }
}

}  // namespace quilbo::win
