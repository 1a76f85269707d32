// The content viewer, created in this process: each page from what an opener
// hands in to the bytes saved and the text copied.
#include <gtest/gtest.h>

#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>
#include <dlgs.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "portable/texts/texts.h"
#include "support/fixture_process.h"
#include "system/computer_info.h"
#include "viewer/content_viewer.h"
#include "viewer/save_file_types.h"
#include "win/language_switch.h"
#include "win/screen_placement.h"
#include "win/unicode.h"

namespace quilbo::viewer {
namespace {

// One topmost window for the whole run, created on the first call and never destroyed. Every test
// hands it to the viewer as its main window, and the close test checks that its topmost style
// comes back.
HWND MainWindow() {
  static HWND main = ::CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"main", WS_OVERLAPPEDWINDOW, 100,
                                       100, 400, 300, nullptr, nullptr, nullptr, nullptr);
  return main;
}

// Every test reaches the viewer through here and closes it at the end, so whatever an opener set
// must not carry over into the next test.
TfrmInfo2& Viewer() { return frmInfo2(MainWindow()); }

// Deletes any file left by an earlier run. The checks then see only what this run writes, and
// FileExists means the viewer created the file.
std::wstring TempPath(const wchar_t* name) {
  wchar_t folder[MAX_PATH] = {};
  ::GetTempPathW(MAX_PATH, folder);
  std::wstring path = std::wstring(folder) + L"quilbo_viewer_" + name;
  ::DeleteFileW(path.c_str());
  return path;
}

bool FileExists(const std::wstring& path) {
  return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Binary mode keeps CR LF pairs as written. A missing file reads as an empty string.
std::string ReadBytes(const std::wstring& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Emptied before each copy, so a copy that does nothing cannot pass on text left by an earlier
// test.
void ClearClipboard() {
  if (::OpenClipboard(nullptr)) {
    ::EmptyClipboard();
    ::CloseClipboard();
  }
}

ListContent SampleList() {
  ListContent list;
  // The second column is right-aligned and 80 pixels wide, which is checked back through the list
  // view's column.
  list.Columns = {{"Name", ColumnAlign::Left, 120}, {"Wert", ColumnAlign::Right, 80}};
  // The first cell holds a comma, the second row's first cell is UTF-8 with a non-ASCII letter,
  // and the third row's last cell is empty.
  list.Rows = {{"first, row", "a b"}, {"zweite \xc3\xa4", "1"}, {"third", ""}};
  return list;
}

TreeContent SampleTree() {
  TreeContent tree;
  // Five nodes in three levels: two roots, root with two children, and child with one grandchild.
  tree.Roots = {{"root", {{"child", {{"grandchild", {}}}}, {"second", {}}}}, {"other", {}}};
  return tree;
}

// A picture whose every pixel tells its place: red = x, green = y.
HBITMAP GradientBitmap(int width, int height) {
  // A negative height makes the DIB top-down, so row 0 is the top row, as GetPixel counts rows.
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  auto* pixels = static_cast<uint32_t*>(bits);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels[y * width + x] = (x << 16) | (y << 8);
  return bitmap;
}

SIZE BitmapSize(HBITMAP bitmap) {
  BITMAP info{};
  ::GetObjectW(bitmap, sizeof info, &info);
  return {info.bmWidth, info.bmHeight};
}

// The bitmap is selected into a memory DC for GetPixel. The old object is restored before the DC
// is deleted, which leaves the bitmap free to be selected elsewhere.
COLORREF PixelAt(HBITMAP bitmap, int x, int y) {
  HDC dc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  const COLORREF colour = ::GetPixel(dc, x, y);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  return colour;
}

// Most significant byte first, as PNG and JPEG headers store numbers: the bytes 00 00 00 28 give
// 40.
uint32_t BigEndian(const std::string& bytes, size_t at, int count) {
  uint32_t value = 0;
  for (int i = 0; i < count; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

TEST(SaveFileTypes, TypeChangeRewritesTheTypedName) {
  const std::wstring systemInfo = L"Text Datei (*.txt)|*.txt|Html Datei (*.html)|*.html";
  const std::wstring tree = L"Text Datei (*.txt)|*.txt|MS Excel Datei (*.xls)|*.xls";
  // Filter indices count from 1 over the description and pattern pairs, so 2 is the second pair's
  // *.html. An index past the last pair gives an empty extension.
  EXPECT_EQ(FilterExtension(systemInfo, 2), L"html");
  EXPECT_EQ(FilterExtension(tree, 1), L"txt");
  EXPECT_EQ(FilterExtension(tree, 3), L"");
  struct Case {
    const wchar_t* typed;
    const wchar_t* extension;
    const wchar_t* expected;
  } cases[] = {
      {L"info.txt", L"html", L"info.html"},
      {L"tree.xls", L"txt", L"tree.txt"},
      {L"", L"txt", L""},
      {L"noext", L"xls", L"noext.xls"},
      {L"my.data.bmp", L"jpg", L"my.data.jpg"},
      {L"C:\\dir.d\\name", L"txt", L"C:\\dir.d\\name.txt"},
  };
  // Only the extension after the last dot of the file name part is replaced: my.data.bmp keeps
  // my.data. A dot in a folder name such as dir.d is not taken as an extension, a name without one
  // gets one added, and an empty name stays empty.
  for (const Case& c : cases)
    EXPECT_EQ(NameForFileType(c.typed, c.extension), c.expected) << c.typed;
}

// Wherever it was left (a main window in a corner once centred it half off
// the desk), the viewer opens wholly on a monitor, its title bar in reach.
TEST(ContentViewer, OpensWhollyOnAMonitor) {
  TfrmInfo2& viewer = Viewer();
  viewer.Close();
  const Rect work = win::MonitorWorkAreas().front();
  // Three places partly outside the work area: past its top-left corner, at its right edge and
  // below its bottom.
  const POINT places[] = {{-38, -31}, {work.right - 20, 40}, {40, work.bottom + 300}};
  for (const POINT& place : places) {
    ::SetWindowPos(viewer.Handle(), nullptr, place.x, place.y, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    viewer.SetList(SampleList());
    // Open must move the window so that it lies wholly inside the work area, whatever position it
    // had before.
    viewer.Open(ViewerPage::List, false);
    RECT shown{};
    ASSERT_TRUE(::GetWindowRect(viewer.Handle(), &shown));
    EXPECT_GE(shown.left, work.left) << place.x << "," << place.y;
    EXPECT_GE(shown.top, work.top) << place.x << "," << place.y;
    EXPECT_LE(shown.right, work.right) << place.x << "," << place.y;
    EXPECT_LE(shown.bottom, work.bottom) << place.x << "," << place.y;
    viewer.Close();
  }
}

TEST(ContentViewer, ListPageShowsSavesAndCopiesTheRows) {
  TfrmInfo2& viewer = Viewer();
  viewer.SetList(SampleList());
  viewer.Open(ViewerPage::List, false);
  test::PumpMessages();
  // The list page's control is a list view, read back with the common-control messages.
  const HWND list = viewer.PageControl(ViewerPage::List);
  EXPECT_TRUE(::IsWindowVisible(list));
  EXPECT_EQ(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 3);
  wchar_t cell[64] = {};
  LVITEMW item{};
  item.iSubItem = 1;
  item.pszText = cell;
  item.cchTextMax = 64;
  ::SendMessageW(list, LVM_GETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&item));
  EXPECT_STREQ(cell, L"a b");
  wchar_t caption[32] = {};
  LVCOLUMNW column{};
  column.mask = LVCF_TEXT | LVCF_FMT | LVCF_WIDTH;
  column.pszText = caption;
  column.cchTextMax = 32;
  ASSERT_TRUE(::SendMessageW(list, LVM_GETCOLUMNW, 1, reinterpret_cast<LPARAM>(&column)));
  EXPECT_STREQ(caption, L"Wert");
  EXPECT_EQ(column.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_RIGHT);
  EXPECT_EQ(column.cx, 80);

  const std::wstring path = TempPath(L"list.txt");
  // Filter 1 writes tab-separated cells with CR LF after each row, in UTF-8.
  ASSERT_TRUE(viewer.SaveToFile(path, 1));
  EXPECT_EQ(ReadBytes(path), "first, row\ta b\r\nzweite \xc3\xa4\t1\r\nthird\t\r\n");

  ClearClipboard();
  viewer.tlbCopyClick();
  // The clipboard gets comma-separated rows. As the expected text shows, the second column is
  // quoted when it holds a space or is empty, and the first column is not quoted.
  EXPECT_EQ(test::ClipboardText(), L"first, row,\"a b\"\r\nzweite \u00e4,1\r\nthird,\"\"\r\n");

  // An empty list still saves successfully and writes an empty file, unlike the empty tree below.
  viewer.SetList(ListContent{});
  ASSERT_TRUE(viewer.SaveToFile(path, 1));
  EXPECT_TRUE(FileExists(path));
  EXPECT_EQ(ReadBytes(path), "");
  viewer.Close();
}

TEST(ContentViewer, TreePageSavesAndCopiesIndentedLinesAndWritesNothingWhenEmpty) {
  TfrmInfo2& viewer = Viewer();
  viewer.SetTree(SampleTree());
  viewer.Open(ViewerPage::Tree, false);
  const HWND tree = viewer.PageControl(ViewerPage::Tree);
  EXPECT_EQ(::SendMessageW(tree, TVM_GETCOUNT, 0, 0), 5);
  // The tree control indents 19 pixels per level.
  EXPECT_EQ(::SendMessageW(tree, TVM_GETINDENT, 0, 0), 19);

  // Two spaces per level below a root and CR LF after each node, in depth-first order.
  const char* expected = "root\r\n  child\r\n    grandchild\r\n  second\r\nother\r\n";
  // Filter 2 is the xls type, yet it writes the same plain indented text as filter 1.
  for (int filter : {1, 2}) {
    const std::wstring path = TempPath(filter == 1 ? L"tree.txt" : L"tree.xls");
    ASSERT_TRUE(viewer.SaveToFile(path, filter));
    EXPECT_EQ(ReadBytes(path), expected);
  }
  ClearClipboard();
  viewer.tlbCopyClick();
  EXPECT_EQ(test::ClipboardText(), win::Widen(expected));

  viewer.SetTree(TreeContent{});
  const std::wstring empty = TempPath(L"empty_tree.txt");
  // An empty tree saves nothing: SaveToFile returns false and creates no file.
  EXPECT_FALSE(viewer.SaveToFile(empty, 1));
  EXPECT_FALSE(FileExists(empty));
  viewer.Close();
}

TEST(ContentViewer, TextPageSavesLinesEndedByCrLfInUtf8AndCopiesAll) {
  TfrmInfo2& viewer = Viewer();
  viewer.SetText(L"begin\r\n  x := '\u00e4';\r\nend.");
  viewer.Open(ViewerPage::Text, false);
  const std::wstring path = TempPath(L"text.txt");
  ASSERT_TRUE(viewer.SaveToFile(path, 1));
  // The saved text is UTF-8 and gets a CR LF after its last line too. The copied text is exactly
  // what was set.
  EXPECT_EQ(ReadBytes(path), "begin\r\n  x := '\xc3\xa4';\r\nend.\r\n");
  ClearClipboard();
  viewer.tlbCopyClick();
  EXPECT_EQ(test::ClipboardText(), L"begin\r\n  x := '\u00e4';\r\nend.");
  viewer.Close();
}

TEST(ContentViewer, TextThatLooksLikeRtfStaysText) {
  TfrmInfo2& viewer = Viewer();
  // Starts like an RTF document but must not be parsed as one, so the copy returns the characters
  // unchanged.
  viewer.SetText(L"{\\rtf1 plain}");
  viewer.Open(ViewerPage::Text, false);
  ClearClipboard();
  viewer.tlbCopyClick();
  EXPECT_EQ(test::ClipboardText(), L"{\\rtf1 plain}");
  viewer.Close();
}

TEST(ContentViewer, ImagePageWritesRealBmpJpegAndPng) {
  TfrmInfo2& viewer = Viewer();
  viewer.SetImage(GradientBitmap(40, 30));
  viewer.Open(ViewerPage::Image, false);

  // The immediately called lambda saves the file and yields its path, so saving and reading happen
  // in one expression. Filter 1 is BMP, 2 is JPEG and 3 is PNG.
  const std::string bmp = ReadBytes([&] {
    const std::wstring path = TempPath(L"shot.bmp");
    EXPECT_TRUE(viewer.SaveToFile(path, 1));
    return path;
  }());
  // The 54 bytes are the 14-byte file header plus the 40-byte info header, whose width sits at
  // offset 18 and height at offset 22. The height is negative for a top-down picture, hence the
  // abs.
  ASSERT_GT(bmp.size(), 54u);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  EXPECT_EQ(*reinterpret_cast<const int32_t*>(bmp.data() + 18), 40);
  EXPECT_EQ(std::abs(*reinterpret_cast<const int32_t*>(bmp.data() + 22)), 30);

  const std::string png = ReadBytes([&] {
    const std::wstring path = TempPath(L"shot.png");
    EXPECT_TRUE(viewer.SaveToFile(path, 3));
    return path;
  }());
  ASSERT_GT(png.size(), 24u);
  // The eight-byte PNG signature. The IHDR chunk follows with its length and type, which puts the
  // width at offset 16 and the height at offset 20, both big-endian.
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(BigEndian(png, 16, 4), 40u);
  EXPECT_EQ(BigEndian(png, 20, 4), 30u);

  const std::string jpeg = ReadBytes([&] {
    const std::wstring path = TempPath(L"shot.jpg");
    EXPECT_TRUE(viewer.SaveToFile(path, 2));
    return path;
  }());
  ASSERT_GT(jpeg.size(), 4u);
  // A JPEG starts with the start-of-image marker FF D8, followed by the FF of the first segment's
  // marker.
  EXPECT_EQ(BigEndian(jpeg, 0, 3), 0xFFD8FFu);
  // The frame header (SOF0 or SOF2) carries height and width.
  size_t frame = jpeg.find("\xff\xc0");
  if (frame == std::string::npos) frame = jpeg.find("\xff\xc2");
  ASSERT_NE(frame, std::string::npos);
  // After the two marker bytes come a two-byte length and a one-byte precision, so the height is
  // at +5 and the width at +7.
  EXPECT_EQ(BigEndian(jpeg, frame + 5, 2), 30u);
  EXPECT_EQ(BigEndian(jpeg, frame + 7, 2), 40u);

  ClearClipboard();
  viewer.tlbCopyClick();
  // The handle from GetClipboardData belongs to the clipboard and is valid only while it is open,
  // so size and pixel are read before closing and checked afterwards.
  ASSERT_TRUE(::OpenClipboard(nullptr));
  const HBITMAP copied = static_cast<HBITMAP>(::GetClipboardData(CF_BITMAP));
  const bool asDib = ::IsClipboardFormatAvailable(CF_DIB);
  const SIZE copiedSize = copied ? BitmapSize(copied) : SIZE{0, 0};
  const COLORREF copiedPixel = copied ? PixelAt(copied, 7, 9) : 0;
  ::CloseClipboard();
  EXPECT_TRUE(asDib);
  EXPECT_EQ(copiedSize.cx, 40);
  EXPECT_EQ(copiedSize.cy, 30);
  // Pixel (7, 9) of the gradient, so the copy kept both the size and the pixel layout.
  EXPECT_EQ(copiedPixel, RGB(7, 9, 0));
  viewer.Close();
}

TEST(ContentViewer, CropTakesExactlyTheDraggedPixelsAndCanBeRepeated) {
  TfrmInfo2& viewer = Viewer();
  viewer.SetImage(GradientBitmap(60, 50));
  viewer.EnableImageTools();
  viewer.Open(ViewerPage::Image, false);
  test::PumpMessages();
  EXPECT_TRUE(viewer.CropEnabled());
  EXPECT_TRUE(::IsWindowVisible(viewer.OptionsPanel()));
  const HWND image = viewer.PageControl(ViewerPage::Image);
  auto drag = [&](int x1, int y1, int x2, int y2) {
    ::SendMessageW(image, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x1, y1));
    ::SendMessageW(image, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM((x1 + x2) / 2, (y1 + y2) / 2));
    ::SendMessageW(image, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x2, y2));
    ::SendMessageW(image, WM_LBUTTONUP, 0, MAKELPARAM(x2, y2));
  };
  // The drag's corners are normalised. Dragging from (25, 20) to (5, 6) keeps x 5..24 and y 6..19,
  // without the end column and row. That gives 20 by 14, with a first pixel of RGB(5, 6, 0) and a
  // last of RGB(24, 19, 0).
  drag(25, 20, 5, 6);  // dragged up and to the left
  ::SendMessageW(viewer.Handle(), WM_COMMAND, kViewerCropCommand, 0);
  SIZE size = BitmapSize(viewer.Image());
  EXPECT_EQ(size.cx, 20);
  EXPECT_EQ(size.cy, 14);
  EXPECT_EQ(PixelAt(viewer.Image(), 0, 0), RGB(5, 6, 0));
  EXPECT_EQ(PixelAt(viewer.Image(), 19, 13), RGB(24, 19, 0));

  // The second crop, by the button this time, works on the already cropped picture. x 2..11 and y
  // 3..7 give 10 by 5, and its first pixel is original (5 + 2, 6 + 3), RGB(7, 9, 0).
  drag(2, 3, 12, 8);
  viewer.btnCropImageClick();
  size = BitmapSize(viewer.Image());
  EXPECT_EQ(size.cx, 10);
  EXPECT_EQ(size.cy, 5);
  EXPECT_EQ(PixelAt(viewer.Image(), 0, 0), RGB(7, 9, 0));
  viewer.Close();
}

TEST(ContentViewer, CloseHidesAndResetsTheOpenersExtras) {
  TfrmInfo2& viewer = Viewer();
  viewer.SetImage(GradientBitmap(10, 10));
  viewer.EnableImageTools();
  viewer.SetToolBarVisible(false);
  viewer.Open(ViewerPage::Image, false);
  test::PumpMessages();
  EXPECT_FALSE(::IsWindowVisible(viewer.ToolBar()));
  // Something took the main window's stay-on-top away meanwhile.
  ::SetWindowPos(MainWindow(), HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

  // The hook must run exactly once per close. It is removed before the checks so it cannot outlive
  // the counter it captured.
  int closeHooks = 0;
  viewer.SetCloseHook([&] { ++closeHooks; });
  ::SendMessageW(viewer.Handle(), WM_CLOSE, 0, 0);
  viewer.SetCloseHook(nullptr);
  EXPECT_EQ(closeHooks, 1);
  // WM_CLOSE hides the viewer but keeps its window.
  EXPECT_FALSE(viewer.IsVisible());
  EXPECT_TRUE(::IsWindow(viewer.Handle()));
  // Close puts the opener's extras back: the tool bar is shown, the options panel hidden, and crop
  // disabled both in the viewer and on its tool bar button.
  EXPECT_TRUE(::GetWindowLongW(viewer.ToolBar(), GWL_STYLE) & WS_VISIBLE);
  EXPECT_FALSE(::GetWindowLongW(viewer.OptionsPanel(), GWL_STYLE) & WS_VISIBLE);
  EXPECT_FALSE(viewer.CropEnabled());
  EXPECT_FALSE(::SendMessageW(viewer.ToolBar(), TB_ISBUTTONENABLED, kViewerCropCommand, 0));
  // The main window's topmost style, removed above, is set again. The viewer itself stays topmost
  // and has no owner.
  EXPECT_TRUE(::GetWindowLongW(MainWindow(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_TRUE(::GetWindowLongW(viewer.Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ(::GetWindow(viewer.Handle(), GW_OWNER), nullptr);
}

// The screenshot to the clipboard gives the image page its crop tools without
// opening the viewer; another page opened next shows none of them, and its
// control starts right under the tool bar.
TEST(ContentViewer, ImageToolsShowOnlyOnTheImagePage) {
  TfrmInfo2& viewer = Viewer();
  viewer.SetImage(GradientBitmap(10, 10));
  viewer.EnableImageTools();
  // Image tools are enabled, yet each of these pages opens without them.
  for (ViewerPage page : {ViewerPage::Tree, ViewerPage::Script, ViewerPage::List}) {
    viewer.Open(page, false);
    test::PumpMessages();
    EXPECT_FALSE(::GetWindowLongW(viewer.OptionsPanel(), GWL_STYLE) & WS_VISIBLE)
        << static_cast<int>(page);
    EXPECT_FALSE(viewer.CropEnabled()) << static_cast<int>(page);
    EXPECT_FALSE(::SendMessageW(viewer.ToolBar(), TB_ISBUTTONENABLED, kViewerCropCommand, 0));
    RECT toolBar{}, shown{};
    ::GetWindowRect(viewer.ToolBar(), &toolBar);
    ::GetWindowRect(viewer.PageControl(page), &shown);
    // No gap is left where the options panel would be: the page control starts at the tool bar's
    // bottom edge.
    EXPECT_EQ(shown.top, toolBar.bottom) << static_cast<int>(page);
  }
  // The image page itself still has them until the viewer closes.
  viewer.Open(ViewerPage::Image, false);
  test::PumpMessages();
  EXPECT_TRUE(::IsWindowVisible(viewer.OptionsPanel()));
  EXPECT_TRUE(viewer.CropEnabled());
  viewer.Close();
}

// Written by timer procedures, which cannot capture anything, and read after the modal Open
// returns.
bool g_mainEnabledWhileModal = true;
HWND g_escapeTarget = nullptr;

// Timer procedures are stdcall on x86, which a lambda is not.
void CALLBACK PressEscape(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  // Taken inside the modal loop, while the viewer is up.
  g_mainEnabledWhileModal = ::IsWindowEnabled(MainWindow()) != FALSE;
  ::SetFocus(g_escapeTarget);
  ::PostMessageW(g_escapeTarget, WM_KEYDOWN, VK_ESCAPE, 0);
}

// Fires only if Esc has not closed the viewer within 5 seconds. It records a failure and closes
// the viewer so that Open returns and the test ends.
void CALLBACK CloseIfStillOpen(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  ADD_FAILURE() << "Esc did not close the viewer";
  if (TfrmInfo2* open = ExistingViewer()) open->Close();
}

TEST(ContentViewer, EscapeInTheEditorClosesTheModalViewerAndTheMainWindowWasBlocked) {
  TfrmInfo2& viewer = Viewer();
  viewer.SetText(L"some text");
  g_escapeTarget = viewer.PageControl(ViewerPage::Text);
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, &PressEscape);
  // A safety net: the viewer must not stay open if Esc is not seen.
  const UINT_PTR safety = ::SetTimer(nullptr, 0, 5000, &CloseIfStillOpen);
  // With true, Open runs modally and returns only after the viewer closes. Both timers fire inside
  // its loop and are killed afterwards, so neither runs during a later test.
  viewer.Open(ViewerPage::Text, true);
  ::KillTimer(nullptr, timer);
  ::KillTimer(nullptr, safety);
  EXPECT_FALSE(viewer.IsVisible());
  EXPECT_FALSE(g_mainEnabledWhileModal);
  EXPECT_TRUE(::IsWindowEnabled(MainWindow()));
}

std::vector<std::wstring> g_namesAfterTypeChange;

// An enumeration callback. It skips windows that are not of the standard dialog class "#32770" or
// are not visible, writes the first match through result and stops the enumeration by returning
// FALSE.
BOOL CALLBACK KeepVisibleDialog(HWND window, LPARAM result) {
  wchar_t name[16] = {};
  ::GetClassNameW(window, name, 16);
  if (std::wstring(name) != L"#32770" || !::IsWindowVisible(window)) return TRUE;
  *reinterpret_cast<HWND*>(result) = window;
  return FALSE;
}

HWND SaveDialogOfThisThread() {
  HWND found = nullptr;
  ::EnumThreadWindows(::GetCurrentThreadId(), &KeepVisibleDialog, reinterpret_cast<LPARAM>(&found));
  return found;
}

// Types a name into the dialog's name box, picks a filter entry the way the
// user's choice reaches the dialog, and reads the name box back.
std::wstring TypeAndPick(HWND dialog, const wchar_t* typed, int entry) {
  // cmb13 is the file name box of the newer dialog layout; edt1 is used when cmb13 is missing.
  HWND nameBox = ::GetDlgItem(dialog, cmb13);
  if (!nameBox) nameBox = ::GetDlgItem(dialog, edt1);
  // Combo entries count from 0, while filter indices count from 1: entry 1 is the second filter,
  // xls, and entry 0 is the first, txt.
  const HWND types = ::GetDlgItem(dialog, cmb1);
  ::SetWindowTextW(nameBox, typed);
  ::SendMessageW(types, CB_SETCURSEL, entry, 0);
  // Dialogs act on the one or the other notification of the choice.
  for (WORD code : {CBN_SELCHANGE, CBN_SELENDOK})
    ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(cmb1, code), reinterpret_cast<LPARAM>(types));
  // The name box is read after the notifications, so the result shows any rewrite that the type
  // change caused.
  wchar_t text[MAX_PATH] = {};
  ::GetWindowTextW(nameBox, text, MAX_PATH);
  return text;
}

// Keeps firing until the save dialog is up, because SaveButtonClick blocks while the dialog runs.
// Once the dialog is found, the timer is killed, the names are typed and the dialog is cancelled
// so that SaveButtonClick returns.
void CALLBACK TypeNamesAndCancel(HWND, UINT, UINT_PTR id, DWORD) {
  const HWND dialog = SaveDialogOfThisThread();
  if (!dialog) return;
  ::KillTimer(nullptr, id);
  g_namesAfterTypeChange.push_back(TypeAndPick(dialog, L"info.txt", 1));
  g_namesAfterTypeChange.push_back(TypeAndPick(dialog, L"tree.xls", 0));
  g_namesAfterTypeChange.push_back(TypeAndPick(dialog, L"", 1));
  ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
}

TEST(ContentViewer, SaveDialogRewritesTheTypedNameWhenTheTypeChanges) {
  TfrmInfo2& viewer = Viewer();
  viewer.SetTree(SampleTree());
  viewer.Open(ViewerPage::Tree, false);
  g_namesAfterTypeChange.clear();
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 200, &TypeNamesAndCancel);
  viewer.SaveButtonClick();
  ::KillTimer(nullptr, timer);
  // info.txt with the xls entry becomes info.xls, tree.xls with the txt entry becomes tree.txt,
  // and an empty name stays empty.
  const std::vector<std::wstring> expected = {L"info.xls", L"tree.txt", L""};
  EXPECT_EQ(g_namesAfterTypeChange, expected);
  viewer.Close();
}

// Splits UTF-8 bytes into lines at CR LF. A final CR LF gives no empty last line, and empty input
// gives no lines.
std::vector<std::wstring> Lines(const std::string& utf8) {
  std::vector<std::wstring> lines;
  const std::wstring text = win::Widen(utf8);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(L"\r\n", start);
    if (end == std::wstring::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    // Skips the two characters of the CR LF.
    start = end + 2;
  }
  return lines;
}

TEST(ContentViewer, SystemInformationPageListsTheCategoriesCollapsed) {
  TfrmInfo2& viewer = Viewer();
  viewer.Open(ViewerPage::SystemInfo, false);
  const HWND tree = viewer.PageControl(ViewerPage::SystemInfo);
  std::vector<std::wstring> shown;
  // Walks the top-level items in order.
  for (HTREEITEM item = TreeView_GetRoot(tree); item; item = TreeView_GetNextSibling(tree, item)) {
    wchar_t text[128] = {};
    TVITEMW data{};
    data.mask = TVIF_TEXT | TVIF_STATE | TVIF_CHILDREN;
    data.hItem = item;
    data.pszText = text;
    data.cchTextMax = 128;
    data.stateMask = TVIS_EXPANDED;
    TreeView_GetItem(tree, &data);
    EXPECT_FALSE(data.state & TVIS_EXPANDED) << text;
    // cChildren 1 shows an expand button before any member has been read.
    EXPECT_EQ(data.cChildren, 1) << text;
    shown.push_back(text);
  }
  const std::vector<std::wstring> expected = {
      L"APM",      L"BIOS",   L"Colors",  L"CPU",  L"FileInfo", L"Folders", L"Identification",
      L"Keyboard", L"Memory", L"Metrics", L"Misc", L"OS",       L"Screen",  L"System"};
  EXPECT_EQ(shown, expected);

  // Expanding reads the members; nothing can be selected.
  HTREEITEM memory = TreeView_GetRoot(tree);
  // Finds Memory by its text rather than by its position.
  while (memory) {
    wchar_t text[32] = {};
    TVITEMW data{};
    data.mask = TVIF_TEXT;
    data.hItem = memory;
    data.pszText = text;
    data.cchTextMax = 32;
    TreeView_GetItem(tree, &data);
    if (std::wstring(text) == L"Memory") break;
    memory = TreeView_GetNextSibling(tree, memory);
  }
  ASSERT_NE(memory, nullptr);
  TreeView_Expand(tree, memory, TVE_EXPAND);
  HTREEITEM member = TreeView_GetChild(tree, memory);
  EXPECT_NE(member, nullptr);
  TreeView_SelectItem(tree, member);
  // The tree refuses any selection.
  EXPECT_EQ(TreeView_GetSelection(tree), nullptr);
  viewer.Close();

  // Opened again, the expanded category is read again and stays expanded.
  viewer.Open(ViewerPage::SystemInfo, false);
  // The item handle from before the close is still valid after reopening, so the tree items
  // survive a close.
  EXPECT_TRUE(TreeView_GetItemState(tree, memory, TVIS_EXPANDED) & TVIS_EXPANDED);
  EXPECT_NE(TreeView_GetChild(tree, memory), nullptr);
  viewer.Close();
}

TEST(ContentViewer, SystemInformationExportsTextAndHtmlFraming) {
  TfrmInfo2& viewer = Viewer();
  viewer.Open(ViewerPage::SystemInfo, false);
  const std::wstring textPath = TempPath(L"sysinfo.txt");
  const std::wstring htmlPath = TempPath(L"sysinfo.html");
  // A status set before saving must be cleared by the save.
  viewer.SetStatus(L"before");
  ASSERT_TRUE(viewer.SaveToFile(textPath, 1));
  ASSERT_TRUE(viewer.SaveToFile(htmlPath, 2));
  wchar_t status[64] = {};
  ::SendMessageW(viewer.StatusBar(), SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(status));
  EXPECT_STREQ(status, L"");

  const std::string textBytes = ReadBytes(textPath);
  const std::string htmlBytes = ReadBytes(htmlPath);
  // The text file ends with CR LF, which Lines then drops.
  ASSERT_TRUE(textBytes.ends_with("\r\n"));
  const std::vector<std::wstring> text = Lines(textBytes);
  const std::vector<std::wstring> html = Lines(htmlBytes);
  ASSERT_GE(html.size(), 5u);
  EXPECT_EQ(html[0], L"<html>");
  EXPECT_EQ(html[1], L"<pre>");
  EXPECT_EQ(html[html.size() - 2], L"</pre>");
  EXPECT_EQ(html.back(), L"</html>");
  EXPECT_EQ(text.front(), L"APM");
  EXPECT_EQ(html[2], L"<b>APM</b>");
  // Every category line is bold in HTML and bare in text; member lines carry
  // a level marker in both.
  for (const std::wstring& line : text) {
    if (line.starts_with(L"--")) continue;
    EXPECT_NE(std::find(html.begin(), html.end(), L"<b>" + line + L"</b>"), html.end()) << line;
  }
  // The four framing lines are the only extra lines in the HTML form.
  EXPECT_EQ(text.size() + 4, html.size());

  ClearClipboard();
  viewer.tlbCopyClick();
  const std::wstring copied = test::ClipboardText();
  // Copy puts the text form on the clipboard: the first category line, then its first member with
  // its marker.
  EXPECT_TRUE(copied.starts_with(L"APM\r\n--")) << copied.substr(0, 40);
  viewer.Close();
}

TEST(ContentViewer, AnOpenerThatGivesNoCaptionOrCountShowsNoneLeftFromTheLastOne) {
  TfrmInfo2& viewer = Viewer();
  auto shown = [&viewer] {
    wchar_t caption[128] = {}, status[64] = {};
    ::GetWindowTextW(viewer.Handle(), caption, 128);
    ::SendMessageW(viewer.StatusBar(), SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(status));
    return std::wstring(caption) + L"|" + status;
  };
  viewer.SetCaption(L"FindWindow Code - Button");
  viewer.SetStatus(L"42");
  viewer.Open(ViewerPage::Text, false);
  // A caption and count set before Open are shown by that Open.
  EXPECT_EQ(shown(), L"FindWindow Code - Button|42");
  // Opened again while still shown, and after a close: each time from scratch.
  viewer.SetText(L"a forced memo read");
  viewer.Open(ViewerPage::Text, false);
  // A second Open without new values goes back to the default caption and an empty status, even
  // while the viewer is still shown.
  EXPECT_EQ(shown(), L"Eigenschaften|");
  viewer.SetStatus(L"7");
  viewer.Open(ViewerPage::List, false);
  viewer.Close();
  viewer.SetCaption(viewer.PageCaption(ViewerPage::SystemInfo));
  viewer.Open(ViewerPage::SystemInfo, false);
  // The status 7 set for the list page is gone once the viewer has closed and opened again on
  // another page.
  EXPECT_EQ(shown(), L"System Informationen|") << "no count from the list page";
  viewer.Close();
  // Left with the default caption, which follows the language.
  viewer.Open(ViewerPage::Text, false);
  viewer.Close();
}

TEST(ContentViewer, FollowsTheLanguageAndThePopupMenuNotification) {
  TfrmInfo2& viewer = Viewer();
  win::SwitchLanguage(Language::English);
  wchar_t caption[64] = {};
  ::GetWindowTextW(viewer.Handle(), caption, 64);
  // The caption follows the language at once, without reopening the viewer.
  EXPECT_STREQ(caption, L"Properties");
  EXPECT_EQ(viewer.PageCaption(ViewerPage::SystemInfo), L"System Information");
  win::SwitchLanguage(Language::German);
  ::GetWindowTextW(viewer.Handle(), caption, 64);
  EXPECT_STREQ(caption, L"Eigenschaften");

  ::SendMessageW(viewer.Handle(), WM_EXITMENULOOP, TRUE, 0);
  ::GetWindowTextW(viewer.Handle(), caption, 64);
  // With wParam TRUE, WM_EXITMENULOOP reports that a shortcut menu ended, and the viewer then
  // shows this text as its caption.
  EXPECT_STREQ(caption, L"PopMenu exited");
}

}  // namespace
}  // namespace quilbo::viewer
