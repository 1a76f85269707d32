/*
 * Runs the object inspector, a topmost tool window with owner-drawn vertical page tabs, a General
 * list of fixed rows about one inspected window, and four fact pages (Styles, Class, Process,
 * Accessibility). InspectWindow fills the General rows at once and marks every fact page stale; a
 * stale page is read only while it is the shown tab and the inspector is visible. A combo box and
 * a ButtonEdit are children of the list and are laid over the selected row's value cell, then
 * placed again after scrolling, wheel turns and column drags. Accessibility reads run on their own
 * thread: one runs, at most one waits, and a timer gives up on reads that take too long. DPI,
 * language and skin are applied at creation and again whenever they change.
 */
#include "inspector/object_inspector.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/system_facts.h"
#include "core/window_facts.h"
#include "core/window_system.h"
#include "inspector/inspector_values.h"
#include "portable/inspector_hint.h"
#include "portable/text_forms.h"
#include "portable/texts/texts.h"
#include "portable/utf.h"
#include "win/clipboard.h"
#include "win/dpi.h"
#include "win/file_manager.h"
#include "win/subclass.h"
#include "win/unicode.h"

namespace quilbo {

namespace {

// Registered once per process in Create; later Create calls reuse the class.
constexpr wchar_t kClassName[] = L"TfrmOI";

// Child window identifiers (the inspector's block).
constexpr int kIdPages = 3001;
constexpr int kIdList = 3002;
// Index i here belongs to factPages_[i] and to page index i + kStylesPage, so the order must match
// kPageKeys.
constexpr int kIdFactPages[] = {3003, 3004, 3005, 3010};  // Styles, Class, Process, Accessibility
constexpr int kIdSticky = 3006;
constexpr int kIdButtonEdit = 3007;
constexpr int kIdComboBox = 3008;
constexpr int kIdDefaultAction = 3011;
// Only one subclass and one timer exist, so both identifiers can be 1.
constexpr UINT_PTR kListSubclassId = 1;
constexpr UINT_PTR kAccessibleTimer = 1;
// Posted after a style check box changed the window: the page reads it back.
constexpr UINT kMsgRefreshFactPage = WM_APP + 1;
// Posted by an accessibility read's thread when it ends; lParam names the read.
constexpr UINT kMsgAccessibleRead = WM_APP + 2;
// Design height of the Default action button at 96 dpi, scaled by Scale like the sizes below.
constexpr int kButtonHeight = 23;
// How often the page looks whether its read's program still answers.
constexpr UINT kAccessibleCheckMs = 200;

// Design sizes at 96 dpi.
constexpr int kClientWidth = 274;
constexpr int kClientHeight = 315;
constexpr int kNameColumnWidth = 100;
constexpr int kFactNameColumnWidth = 130;  // the fact pages' names are longer
constexpr int kStripWidth = 15;
// The list's own margins around a name: before it after the strip, and the
// room it keeps behind it before it cuts the name short.
constexpr int kNamePadding = 22;
// Also the height of the image list's images, which set the General list's row height.
constexpr int kRowHeight = 16;
constexpr int kPanelHeight = 26;
constexpr int kFontPoints = 8;

constexpr COLORREF kLineColour = RGB(212, 208, 200);
constexpr COLORREF kCream = RGB(255, 251, 240);
constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kNavy = RGB(0, 0, 128);

// The fixed rows: the key of the name in the inspector's table and the kind.
struct RowSpec {
  const char* nameKey;
  TfrmOI::Kind kind;
};
// The order must match the values array in InspectWindow; kCaptionRow, kVisibleRow and kEnabledRow
// index into it.
constexpr RowSpec kRowSpecs[TfrmOI::kRowCount] = {
    {"strsCAPTION", TfrmOI::Kind::Edit},      {"strsCLASS_NAME", TfrmOI::Kind::Text},
    {"strHANDLE", TfrmOI::Kind::Integer},     {"strPARENT_HANDLE", TfrmOI::Kind::Integer},
    {"strCONTROL_ID", TfrmOI::Kind::Integer}, {"strCOORDINATES", TfrmOI::Kind::Text},
    {"strCLIENT_XY", TfrmOI::Kind::Text},     {"strsWIDTH_HEIGHT", TfrmOI::Kind::Text},
    {"strVISIBLE", TfrmOI::Kind::Boolean},    {"strENABLED", TfrmOI::Kind::Boolean},
    {"strUNICODE", TfrmOI::Kind::Boolean2},   {"strPROCESSPATH", TfrmOI::Kind::Process},
    {"strPROCESSID", TfrmOI::Kind::Text},     {"strTHREAD_ID", TfrmOI::Kind::Text},
};

// Tab order: index 0 is the General list, and each later index is a fact page from kStylesPage on.
constexpr const char* kPageKeys[] = {"tsGeneral", "tsStyles", "tsClass", "tsProcess",
                                     "tsAccessibility"};

// Looks the key up in the inspector's text table for the current language; ApplyLanguage calls it
// again when the language changes.
std::wstring T(std::string_view key) { return win::Widen(texts::kObjectInspector.Text(key)); }

std::wstring Number(uint32_t value) { return std::to_wstring(value); }

// Functions of later Windows versions, looked up so that Windows 7 still starts.
template <typename Function>
Function User32Function(const char* name) {
  HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
  // A missing function gives a null pointer, which the callers test; the cast through void(*)()
  // turns FARPROC into the typed pointer.
  FARPROC address = user32 ? ::GetProcAddress(user32, name) : nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
}

void AdjustWindowRectForDpi(RECT* rect, DWORD style, DWORD exStyle, UINT dpi) {
  using AdjustFunction = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
  // Static, so the lookup happens once per process.
  static const auto adjust = User32Function<AdjustFunction>("AdjustWindowRectExForDpi");
  // Falls back to the DPI-unaware call when the function is absent or fails, which sizes the frame
  // for the system DPI instead.
  if (!adjust || !adjust(rect, style, FALSE, exStyle, dpi))
    ::AdjustWindowRectEx(rect, style, FALSE, exStyle);
}

win::UniqueFont CreateArial(UINT dpi, bool vertical) {
  LOGFONTW font{};
  // Points to pixels, negative for character height: 8 pt at 96 dpi is -MulDiv(8, 96, 72) = -11,
  // and at 144 dpi it is -16.
  font.lfHeight = -::MulDiv(kFontPoints, static_cast<int>(dpi), 72);
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfQuality = CLEARTYPE_QUALITY;
  // Turned a quarter to the left: the page tabs stand on the left edge.
  if (vertical) font.lfEscapement = font.lfOrientation = 900;
  std::wcscpy(font.lfFaceName, L"Arial");
  return win::UniqueFont(::CreateFontIndirectW(&font));
}

// Another program's window that stops answering must not stop this one:
// only a window that answers a harmless message in time is shown, hidden,
// enabled or disabled.
bool Answers(HWND hwnd) { return WindowAnswers(hwnd); }

// Reads the window's own WS_VISIBLE bit, so unlike IsWindowVisible the result does not depend on
// whether the parents show.
bool IsVisibleStyle(HWND hwnd) {
  return hwnd && (::GetWindowLongW(hwnd, GWL_STYLE) & WS_VISIBLE) != 0;
}

}  // namespace

TfrmOI::~TfrmOI() = default;

// Example: 20 design pixels at 144 dpi give MulDiv(20, 144, 96) = 30.
int TfrmOI::Scale(int pixels) const { return ::MulDiv(pixels, static_cast<int>(dpi_), 96); }

bool TfrmOI::Create(const Host& host) {
  host_ = host;
  INITCOMMONCONTROLSEX controls{sizeof controls,
                                ICC_LISTVIEW_CLASSES | ICC_TAB_CLASSES | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);
  // A second Create skips registration because the static already holds the atom; a zero atom is
  // acceptable only when the class already exists.
  static const ATOM atom =
      RegisterWindowClass(kClassName, nullptr, nullptr, ::GetSysColorBrush(COLOR_BTNFACE));
  if (!atom && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;

  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN;
  const DWORD exStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
  // Created at zero size because the monitor's DPI is known only once WM_CREATE has run OnCreate,
  // which sets dpi_.
  if (!CreateWindowObject(exStyle, kClassName, T("TfrmOI").c_str(), style, 0, 0, 0, 0,
                          host_.mainWindow, nullptr))
    return false;
  // The size follows the DPI of the monitor the window came up on.
  RECT frame{0, 0, Scale(kClientWidth), Scale(kClientHeight)};
  AdjustWindowRectForDpi(&frame, style, exStyle, dpi_);
  ::SetWindowPos(hwnd(), nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // List_ is set only when OnCreate got as far as creating the list.
  return List_ != nullptr;
}

bool TfrmOI::OnCreate() {
  dpi_ = win::WindowDpi(hwnd());
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  // A child window's identifier is passed in the HMENU parameter.
  auto id = [](int value) { return reinterpret_cast<HMENU>(static_cast<INT_PTR>(value)); };

  // Owner-drawn: visual styles draw no usable vertical tabs.
  pages_ = ::CreateWindowExW(0, WC_TABCONTROLW, L"",
                             WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP | TCS_VERTICAL |
                                 TCS_MULTILINE | TCS_OWNERDRAWFIXED,
                             0, 0, 0, 0, hwnd(), id(kIdPages), instance, nullptr);
  for (int page = 0; page < kPageCount; ++page) {
    std::wstring text = T(kPageKeys[page]);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text.data();
    ::SendMessageW(pages_, TCM_INSERTITEMW, page, reinterpret_cast<LPARAM>(&item));
  }

  List_ = ::CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPCHILDREN | LVS_REPORT |
                                LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_SHAREIMAGELISTS,
                            0, 0, 0, 0, hwnd(), id(kIdList), instance, nullptr);
  // Only the first fact page, Styles, gets check boxes; the expression is true only for i == 0.
  for (size_t i = 0; i < factPages_.size(); ++i)
    if (!factPages_[i].Create(hwnd(), kIdFactPages[i],
                              static_cast<int>(i) + kStylesPage == kStylesPage))
      return false;
  btnDefaultAction_ = ::CreateWindowExW(0, WC_BUTTONW, L"",
                                        WS_CHILD | WS_TABSTOP | WS_DISABLED | BS_OWNERDRAW, 0, 0,
                                        0, 0, hwnd(), id(kIdDefaultAction), instance, nullptr);
  if (!btnDefaultAction_) return false;
  // The tab control lies under the pages it frames, or its repaint would
  // cover them.
  ::SetWindowPos(pages_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  chkSticky_ =
      ::CreateWindowExW(0, WC_BUTTONW, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0,
                        0, 0, 0, hwnd(), id(kIdSticky), instance, nullptr);
  if (!pages_ || !List_ || !chkSticky_) return false;
  ::SendMessageW(chkSticky_, BM_SETCHECK, BST_CHECKED, 0);

  ::SendMessageW(List_, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER,
                 LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  // No item tool tips. The list forgets its old tool tip window when told so;
  // this one is ours to destroy then.
  win::UniqueHwnd oldTooltip(reinterpret_cast<HWND>(::SendMessageW(List_, LVM_SETTOOLTIPS, 0, 0)));
  for (int column = 0; column < 2; ++column) {
    std::wstring text = T(column == 0 ? "colName" : "colValue");
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    col.pszText = text.data();
    // The value column's 100 is a placeholder; FillValueColumn gives it the list's remaining
    // width.
    col.cx = column == 0 ? kNameColumnWidth : 100;
    col.iSubItem = column;
    ::SendMessageW(List_, LVM_INSERTCOLUMNW, column, reinterpret_cast<LPARAM>(&col));
  }
  // The names keep the language of this moment.
  for (int row = 0; row < kRowCount; ++row) {
    // The names are kept in rows_ so NameColumnWidth can measure them and viewText can receive
    // them.
    rows_[row].name = T(kRowSpecs[row].nameKey);
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = row;
    item.iImage = I_IMAGENONE;
    item.pszText = rows_[row].name.data();
    ::SendMessageW(List_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }

  ButtonEdit::Events events;
  events.onEnter = [this] { OnEditEnter(); };
  events.onButton = [this] { OnEditButton(); };
  events.onContextMenu = [this](POINT at) { return OnEditContextMenu(at); };
  // The editors are children of List_, so their WM_COMMAND notifications reach OnListMessage and
  // not this window.
  if (!spSkinEdit1_.Create(List_, kIdButtonEdit, std::move(events))) return false;
  spSkinComboBox1_ =
      ::CreateWindowExW(0, WC_COMBOBOXW, L"", WS_CHILD | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 0, 0, 0,
                        List_, id(kIdComboBox), instance, nullptr);
  if (!spSkinComboBox1_) return false;
  // True is index 0 and false index 1; SelectRow and OnComboClosed rely on this order.
  for (bool value : {true, false}) {
    std::wstring text = win::Widen(BoolToText(value));
    ::SendMessageW(spSkinComboBox1_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
  win::Subclass<&TfrmOI::OnListMessage>(List_, this, kListSubclassId);

  // Menus must exist before ApplyLanguage sets their texts, and ApplyDpi must size the rows before
  // ShowPage(0) shows the General list.
  CreateMenus();
  ApplyDpi();
  ApplyLanguage();
  ApplySkin();
  ShowPage(0);
  return true;
}

// The menu texts start empty; ApplyLanguage fills them by command identifier.
void TfrmOI::CreateMenus() {
  PopUpMenuOI_.reset(::CreatePopupMenu());
  ::AppendMenuW(PopUpMenuOI_.get(), MF_STRING, kCmdCopyValue, L"");
  PopupEdTitel_.reset(::CreatePopupMenu());
  // The content viewer arrives with a later part of the program; until a host
  // hands in `viewText` this entry stays disabled (see OnInitMenuPopup).
  ::AppendMenuW(PopupEdTitel_.get(), MF_STRING | MF_GRAYED, kCmdViewText, L"");
  ::AppendMenuW(PopupEdTitel_.get(), MF_SEPARATOR, 0, nullptr);
  ::AppendMenuW(PopupEdTitel_.get(), MF_STRING | MF_GRAYED, kCmdFontInfo, L"");
  PopupFacts_.reset(::CreatePopupMenu());
  ::AppendMenuW(PopupFacts_.get(), MF_STRING, kCmdCopyRow, L"");
  ::AppendMenuW(PopupFacts_.get(), MF_STRING, kCmdCopyPage, L"");
}

void TfrmOI::ApplyDpi() {
  // New fonts go into the controls before the old ones are deleted.
  win::UniqueFont font = CreateArial(dpi_, false);
  win::UniqueFont verticalFont = CreateArial(dpi_, true);
  for (HWND child : {pages_, List_, chkSticky_, spSkinComboBox1_, btnDefaultAction_})
    ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
  for (FactPage& page : factPages_) {
    page.SetFont(font.get());
    ::SendMessageW(page.hwnd(), LVM_SETCOLUMNWIDTH, 0, Scale(kFactNameColumnWidth));
  }
  spSkinEdit1_.SetFont(font.get());
  // Moving the new fonts in releases the previous ones, which the controls have already let go of.
  font_ = std::move(font);
  verticalFont_ = std::move(verticalFont);

  // The rows are as high as the small images, which only make room: the list
  // paints their strip itself in the image list's background colour.
  win::UniqueImageList images(
      ::ImageList_Create(Scale(kStripWidth), Scale(kRowHeight), ILC_COLOR32, 0, 1));
  ::ImageList_SetBkColor(images.get(), kCream);
  ::SendMessageW(List_, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images.get()));
  // LVS_SHAREIMAGELISTS leaves the image list to its creator, so it is kept here and the previous
  // one is freed when replaced.
  rowHeightImages_ = std::move(images);
  ::SendMessageW(List_, LVM_SETCOLUMNWIDTH, 0, NameColumnWidth());

  // The closed combo box fills a cell exactly.
  RECT row{};
  row.left = LVIR_BOUNDS;
  if (::SendMessageW(List_, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row))) {
    RECT combo{};
    ::GetWindowRect(spSkinComboBox1_, &combo);
    int itemHeight = static_cast<int>(::SendMessageW(spSkinComboBox1_, CB_GETITEMHEIGHT, -1, 0));
    // Example: a 17-pixel row, with a combo 21 high whose item height is 15, gives a frame of 6
    // and an item height of 11, so the closed combo is 17 high.
    int frame = (combo.bottom - combo.top) - itemHeight;
    int wanted = (row.bottom - row.top) - std::max(frame, 0);
    if (wanted > 0) ::SendMessageW(spSkinComboBox1_, CB_SETITEMHEIGHT, -1, wanted);
  }
  // PlaceEditor compares cell tops with headerHeight_, so the header is measured after the font
  // change and before Layout.
  MeasureHeader();
  Layout();
}

// The design width, or wider where a name in this font would be cut
// ("Caption / Text" is at 96 DPI).
int TfrmOI::NameColumnWidth() const {
  // Example: at 96 dpi a widest name of 80 pixels needs 80 + 37 = 117, which beats the design 100.
  int widest = 0;
  for (const Row& row : rows_)
    widest = std::max(widest,
                      static_cast<int>(::SendMessageW(List_, LVM_GETSTRINGWIDTHW, 0,
                                                      reinterpret_cast<LPARAM>(row.name.c_str()))));
  return std::max(Scale(kNameColumnWidth), widest + Scale(kStripWidth + kNamePadding));
}

void TfrmOI::MeasureHeader() {
  HWND header = reinterpret_cast<HWND>(::SendMessageW(List_, LVM_GETHEADER, 0, 0));
  RECT r{};
  if (header && ::GetWindowRect(header, &r)) headerHeight_ = r.bottom - r.top;
}

void TfrmOI::ApplyLanguage() {
  // Called from outside before the window exists as well, when there is nothing to relabel.
  if (!hwnd()) return;
  ::SetWindowTextW(hwnd(), T("TfrmOI").c_str());
  for (int page = 0; page < kPageCount; ++page) {
    std::wstring text = T(kPageKeys[page]);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text.data();
    ::SendMessageW(pages_, TCM_SETITEMW, page, reinterpret_cast<LPARAM>(&item));
  }
  ::InvalidateRect(pages_, nullptr, TRUE);
  for (FactPage& page : factPages_) page.SetColumnTexts(T("colName"), T("colValue"));
  ::SetWindowTextW(chkSticky_, T("chkSticky").c_str());
  ::SetWindowTextW(btnDefaultAction_, T("btnDoDefaultAction").c_str());
  for (int column = 0; column < 2; ++column) {
    std::wstring text = T(column == 0 ? "colName" : "colValue");
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT;
    col.pszText = text.data();
    ::SendMessageW(List_, LVM_SETCOLUMNW, column, reinterpret_cast<LPARAM>(&col));
  }
  struct MenuText {
    HMENU menu;
    UINT command;
    const char* key;
  };
  const MenuText menuTexts[] = {{PopUpMenuOI_.get(), kCmdCopyValue, "mnuCopyValue"},
                                {PopupEdTitel_.get(), kCmdViewText, "mnuViewText"},
                                {PopupEdTitel_.get(), kCmdFontInfo, "mnuFontInfo"},
                                {PopupFacts_.get(), kCmdCopyRow, "mnuCopyRow"},
                                {PopupFacts_.get(), kCmdCopyPage, "mnuCopyPage"}};
  for (const auto& entry : menuTexts) {
    std::wstring text = T(entry.key);
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STRING;
    info.dwTypeData = text.data();
    ::SetMenuItemInfoW(entry.menu, entry.command, FALSE, &info);
  }
  spSkinEdit1_.SetButtonCaption(T("EditorButton"));
  // The fact pages' names follow the language: they are read again.
  factPageStale_.fill(true);
  RefreshShownFactPage();
}

void TfrmOI::Layout() {
  RECT client{};
  ::GetClientRect(hwnd(), &client);
  // Example at 96 dpi: a client height of 315 leaves 289 for the tabs and 26 for the sticky check
  // box panel.
  int panel = Scale(kPanelHeight);
  int pagesHeight = std::max<int>(client.bottom - panel, 0);
  ::MoveWindow(pages_, 0, 0, client.right, pagesHeight, TRUE);
  // TCM_ADJUSTRECT with FALSE shrinks the tab control's rectangle to the area its pages occupy.
  RECT display{0, 0, client.right, pagesHeight};
  ::SendMessageW(pages_, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
  ::MoveWindow(List_, display.left, display.top, std::max<int>(display.right - display.left, 0),
               std::max<int>(display.bottom - display.top, 0), TRUE);
  const int button = Scale(kButtonHeight), gap = Scale(4);
  for (FactPage& page : factPages_) {
    // The Accessibility page keeps a row for its button below the list.
    const int below = &page == &factPages_[kAccessibilityPage - kStylesPage] ? button + gap : 0;
    ::MoveWindow(page.hwnd(), display.left, display.top,
                 std::max<int>(display.right - display.left, 0),
                 std::max<int>(display.bottom - display.top - below, 0), TRUE);
    // The fact pages keep the General list's minimum of 20 scaled pixels for the value column.
    page.FitValueColumn(Scale(20));
  }
  ::MoveWindow(btnDefaultAction_, display.left, std::max<int>(display.bottom - button, 0),
               std::max<int>(display.right - display.left, 0), button, TRUE);
  int boxHeight = Scale(17);
  ::MoveWindow(chkSticky_, Scale(8), pagesHeight + (panel - boxHeight) / 2,
               std::max<int>(client.right - Scale(16), 0), boxHeight, TRUE);
  // Run last, since the value column fills whatever width the list has just been given.
  FillValueColumn();
}

void TfrmOI::FillValueColumn() {
  RECT client{};
  ::GetClientRect(List_, &client);
  // Example: a list client width of 280 and a name column of 117 give 163; a narrow list still
  // keeps Scale(20).
  int nameWidth = static_cast<int>(::SendMessageW(List_, LVM_GETCOLUMNWIDTH, 0, 0));
  int rest = std::max<int>(client.right - nameWidth, Scale(20));
  // The width is set only when it differs, so repeated layouts cause no needless column change or
  // repaint.
  if (::SendMessageW(List_, LVM_GETCOLUMNWIDTH, 1, 0) != rest)
    ::SendMessageW(List_, LVM_SETCOLUMNWIDTH, 1, rest);
}

void TfrmOI::ShowPage(int index) {
  ::SendMessageW(pages_, TCM_SETCURSEL, index, 0);
  ::ShowWindow(List_, index == 0 ? SW_SHOW : SW_HIDE);
  for (size_t i = 0; i < factPages_.size(); ++i)
    ::ShowWindow(factPages_[i].hwnd(),
                 static_cast<int>(i) + kStylesPage == index ? SW_SHOW : SW_HIDE);
  ::ShowWindow(btnDefaultAction_, index == kAccessibilityPage ? SW_SHOW : SW_HIDE);
  RefreshShownFactPage();
}

void TfrmOI::SelectPage(int index) {
  // Indexes outside the tabs are ignored.
  if (index >= 0 && index < kPageCount) ShowPage(index);
}

int TfrmOI::CurrentPage() const {
  return static_cast<int>(::SendMessageW(pages_, TCM_GETCURSEL, 0, 0));
}

// Reading a process or another program's class costs time, so a page is read
// only while it shows; the others wait until their tab is chosen.
void TfrmOI::RefreshShownFactPage() {
  int page = CurrentPage();
  // -1 from CurrentPage, the General page and a page that is already current all return here.
  if (page < kStylesPage || page >= kPageCount || !factPageStale_[page - kStylesPage]) return;
  // A hidden inspector leaves the page stale; WM_SHOWWINDOW posts kMsgRefreshFactPage to read it
  // once shown.
  if (!::IsWindowVisible(hwnd())) return;
  FillFactPage(page);
}

void TfrmOI::FillFactPage(int page) {
  FactPage& target = factPages_[page - kStylesPage];
  // Cleared before reading, so a page read with no inspected window stays empty until
  // InspectWindow marks it stale again.
  factPageStale_[page - kStylesPage] = false;
  if (!inspected_) return;
  const Language language = CurrentLanguage();
  switch (page) {
    case kStylesPage:
      target.SetRows(StyleRows(ReadStyleFacts(inspected_), language));
      break;
    case kClassPage:
      target.SetRows(ClassRows(ReadClassFacts(inspected_), language));
      break;
    case kAccessibilityPage: {
      // Another program's objects answer on a thread of their own; the page
      // fills when the read ends or its time runs out.
      AccessibleQuery query;
      query.window = inspected_;
      query.allChildFacts = false;  // the page lists role, name and states
      // A point is used only when it was taken in the window now inspected.
      if (point_ && pointWindow_ == inspected_) query.point = point_;
      StartAccessibleRead(query);
      break;
    }
    default:
      // The Process page, the one fact page not named above.
      target.SetRows(ProcessRows(ReadProcessFacts(inspected_), language));
      break;
  }
}

FactPage* TfrmOI::FactPageOf(HWND list) {
  for (FactPage& page : factPages_)
    if (page.hwnd() == list) return &page;
  // Null for the General list and for any other window, which lets callers tell the two apart.
  return nullptr;
}

bool TfrmOI::OnFactPageNotify(const NMHDR* header) {
  FactPage* page = FactPageOf(header->hwndFrom);
  if (!page) return false;
  // Every selection change on the Accessibility page decides again whether the action button may
  // be used.
  if (page == &factPages_[kAccessibilityPage - kStylesPage] && header->code == LVN_ITEMCHANGED)
    UpdateDefaultActionButton();
  if (page->IsCtrlC(header)) {
    // With no selection, SelectedRow gives -1 and RowText gives an empty string.
    win::PutTextOnClipboard(hwnd(), page->RowText(page->SelectedRow()));
  } else if (int row = page->ToggledRow(header); row >= 0) {
    OnStyleToggled(row);
  }
  // Returns true for every notification from a fact page, so OnNotify looks no further.
  return true;
}

void TfrmOI::OnStyleToggled(int row) {
  const FactRow& toggled = factPage(kStylesPage).rows()[row];
  // rows() still holds the state from before the click, so the new state is its inverse;
  // ToggledRow returns only rows that have a flag, so *flag holds a value.
  const bool on = !toggled.checked;
  // A hung window costs one time-out here; the read-back shows what stands.
  SetStyleFlag(inspected_, toggled.word, *toggled.flag, on);
  // Index 0 of factPageStale_ is the Styles page.
  factPageStale_[0] = true;  // the Styles page
  // Not inside the list's own notification: it is being refilled.
  ::PostMessageW(hwnd(), kMsgRefreshFactPage, 0, 0);
}

void TfrmOI::InspectAccessibleAt(HWND window, POINT point) {
  // The same window and point again start no new read.
  if (point_ && pointWindow_ == window && point_->x == point.x && point_->y == point.y) return;
  point_ = point;
  pointWindow_ = window;
  if (window != inspected_) return;  // InspectWindow reads it when the window comes
  factPageStale_[kAccessibilityPage - kStylesPage] = true;
  RefreshShownFactPage();
}

// At most one read runs; a read wanted meanwhile replaces any other waiting
// one and starts when the running one ends, so a moving mouse costs one read
// at a time.
void TfrmOI::StartAccessibleRead(const AccessibleQuery& query) {
  // A running read keeps going; this query replaces any waiting one and runs after it.
  if (accessibleRead_) {
    pendingAccessibleQuery_ = query;
    return;
  }
  ::EnableWindow(btnDefaultAction_, FALSE);
  shownQuery_ = query;
  // The shown query carries no action, so DoDefaultAction copies it and adds the target row
  // itself.
  shownQuery_.defaultAction.reset();
  // The read's end arrives as kMsgAccessibleRead, whose lParam OnAccessibleReadEnded compares with
  // this read's address.
  accessibleRead_ = AccessibleRead::Start(query, hwnd(), kMsgAccessibleRead);
  ::SetTimer(hwnd(), kAccessibleTimer, kAccessibleCheckMs, nullptr);
}

void TfrmOI::OnAccessibleReadEnded(LPARAM tag) {
  // A read given up on may end much later: only the current one counts.
  if (!accessibleRead_ || tag != reinterpret_cast<LPARAM>(accessibleRead_.get())) return;
  // Wait(0) does not block; with no report yet, the timer keeps watching the read.
  std::optional<AccessibilityReport> report = accessibleRead_->Wait(0);
  if (!report) return;
  ::KillTimer(hwnd(), kAccessibleTimer);
  accessibleRead_.reset();
  ShowAccessibilityReport(*report);
  // A query that waited during the read starts now.
  if (auto next = std::exchange(pendingAccessibleQuery_, std::nullopt)) StartAccessibleRead(*next);
}

void TfrmOI::OnAccessibleTimeout() {
  // The check timer ticks every kAccessibleCheckMs; a read that is not overdue keeps running.
  if (accessibleRead_ && !accessibleRead_->Overdue(kAccessibleTimeoutMs)) return;
  ::KillTimer(hwnd(), kAccessibleTimer);
  // A tick with no read left only stops the timer.
  if (!accessibleRead_) return;
  // Its thread ends when the program answers; until then the program's
  // other windows are not asked again (see AccessibleRead).
  if (accessibleRead_->Abandon()) {
    accessibleRead_.reset();
    AccessibilityReport silent;
    // A report with answered false stands for a program that did not answer in time.
    silent.answered = false;
    ShowAccessibilityReport(silent);
  } else {
    // Ended just now: its message is on the way.
    ::SetTimer(hwnd(), kAccessibleTimer, 50, nullptr);
    return;
  }
  if (auto next = std::exchange(pendingAccessibleQuery_, std::nullopt)) StartAccessibleRead(*next);
}

void TfrmOI::ShowAccessibilityReport(const AccessibilityReport& report) {
  accessibleRows_ = AccessibilityRows(report, CurrentLanguage());
  factPages_[kAccessibilityPage - kStylesPage].SetRows(accessibleRows_.rows);
  UpdateDefaultActionButton();
}

void TfrmOI::UpdateDefaultActionButton() {
  const int row = factPages_[kAccessibilityPage - kStylesPage].SelectedRow();
  // Usable only with no read running and a selected row that has both an accessible target and a
  // default action.
  const bool possible = !accessibleRead_ && row >= 0 &&
                        row < static_cast<int>(accessibleRows_.rows.size()) &&
                        accessibleRows_.targets[row] && accessibleRows_.hasAction[row];
  ::EnableWindow(btnDefaultAction_, possible ? TRUE : FALSE);
}

void TfrmOI::DoDefaultAction() {
  const int row = factPages_[kAccessibilityPage - kStylesPage].SelectedRow();
  // The same checks as UpdateDefaultActionButton, made again at click time, because the rows or
  // the running read may have changed since.
  if (accessibleRead_ || row < 0 || row >= static_cast<int>(accessibleRows_.rows.size()) ||
      !accessibleRows_.targets[row] || !accessibleRows_.hasAction[row])
    return;
  // A new read with the row's target as defaultAction; its report replaces the page like any
  // other.
  AccessibleQuery query = shownQuery_;
  query.defaultAction = accessibleRows_.targets[row];
  StartAccessibleRead(query);
}

bool TfrmOI::IsSticky() const {
  return ::SendMessageW(chkSticky_, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void TfrmOI::InspectWindow(HWND handle) {
  // A null handle changes nothing.
  if (!handle) return;
  inspected_ = handle;
  // An accessibility point from another window would not fit the new one.
  if (handle != pointWindow_) point_.reset();
  if (host_.setCurrentHandle) host_.setCurrentHandle(handle);

  // Every fact page now describes the previous window; only the shown one is read again now.
  factPageStale_.fill(true);
  RefreshShownFactPage();

  const InspectorValues v = ReadInspectorValues(handle);
  // The order matches kRowSpecs, one value per row.
  const std::wstring values[kRowCount] = {
      v.CaptionText,
      v.ClassName,
      Number(v.Handle),
      Number(v.ParentHandle),
      std::to_wstring(v.ControlID),
      win::Widen(v.Coordinates),
      win::Widen(v.Client),
      win::Widen(v.Size),
      win::Widen(BoolToText(v.Visible)),
      win::Widen(BoolToText(v.Enabled)),
      win::Widen(BoolToText(v.Unicode)),
      v.ProcessPath,
      win::Widen(FormatId(v.ProcessID)),
      win::Widen(FormatId(v.ThreadID)),
  };
  for (int row = 0; row < kRowCount; ++row) {
    // The kind is copied on every inspection; SelectRow chooses the editor from it.
    rows_[row].kind = kRowSpecs[row].kind;
    SetRowValue(row, values[row]);
  }
  // An open editor stays where it is and keeps its text.
  ::InvalidateRect(List_, nullptr, FALSE);
}

void TfrmOI::SetRowValue(int row, const std::wstring& value) {
  rows_[row].value = value;
  // The row keeps the whole text for copying and the viewer; the list, which
  // measures and draws its text on every paint, gets a screen's width of it.
  const std::u16string_view whole(reinterpret_cast<const char16_t*>(value.data()), value.size());
  // ShownPart is measured on a UTF-16 view, which works because wchar_t is 16 bits on Windows; the
  // list gets that many leading characters.
  std::wstring shown(value.data(), ShownPart(whole).size());
  LVITEMW item{};
  item.iSubItem = 1;
  item.pszText = shown.data();
  ::SendMessageW(List_, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
}

int TfrmOI::SelectedRow() const {
  return static_cast<int>(
      ::SendMessageW(List_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

// --- editors -----------------------------------------------------------------

void TfrmOI::SelectRow(int row) {
  const Row& r = rows_[row];
  switch (r.kind) {
    case Kind::Boolean:
      ::SendMessageW(spSkinComboBox1_, CB_SETCURSEL,
                     r.value == win::Widen(BoolToText(false)) ? 1 : 0, 0);
      HideButtonEdit();
      PlaceEditor(spSkinComboBox1_, row);
      break;
    case Kind::Edit:
      HideComboBox();
      spSkinEdit1_.SetText(r.value);
      PlaceEditor(spSkinEdit1_.hwnd(), row);
      spSkinEdit1_.SetReadOnly(false);
      // editMenu_ lets the caption editor's button and right click open PopupEdTitel_.
      editMenu_ = true;
      break;
    case Kind::Process:
      HideComboBox();
      spSkinEdit1_.SetText(r.value);
      PlaceEditor(spSkinEdit1_.hwnd(), row);
      // The process path is read-only; its button shows the file in the file manager.
      spSkinEdit1_.SetReadOnly(true);
      editMenu_ = false;
      break;
    // Text, Integer and Boolean2 rows, Unicode among them, get no editor.
    default:
      HideEditors();
      break;
  }
}

void TfrmOI::PlaceEditor(HWND editor, int row) {
  RECT cell{};
  // For LVM_GETSUBITEMRECT, top carries the subitem, here the value column, and left the rectangle
  // kind.
  cell.top = 1;
  cell.left = LVIR_BOUNDS;
  ::SendMessageW(List_, LVM_GETSUBITEMRECT, row, reinterpret_cast<LPARAM>(&cell));
  int height = cell.bottom - cell.top;
  // A combo box's window height includes its drop-down list.
  int windowHeight = editor == spSkinComboBox1_ ? height + Scale(kRowHeight) * 3 : height;
  // A row scrolled up under the header hides its editor instead of drawing it over the column
  // titles.
  bool underHeader = cell.top < headerHeight_;
  ::SetWindowPos(editor, HWND_TOP, cell.left, cell.top, cell.right - cell.left, windowHeight,
                 SWP_NOACTIVATE | (underHeader ? SWP_HIDEWINDOW : SWP_SHOWWINDOW));
  ::InvalidateRect(List_, nullptr, FALSE);
  // Kept even when the editor is hidden under the header; commands and clicks go by this row.
  currentRow_ = row;
  if (editor == spSkinEdit1_.hwnd())
    spSkinEdit1_.SetHint(win::Widen(InspectorEditHint(win::Narrow(rows_[row].value))));
}

void TfrmOI::FocusEditor() {
  if (IsVisibleStyle(spSkinEdit1_.hwnd())) {
    ::SetFocus(spSkinEdit1_.editHandle());
    // The caret at the end: a click must not select the text for overwriting.
    const auto end = ::GetWindowTextLengthW(spSkinEdit1_.editHandle());
    ::SendMessageW(spSkinEdit1_.editHandle(), EM_SETSEL, end, end);
  } else if (IsVisibleStyle(spSkinComboBox1_)) {
    ::SetFocus(spSkinComboBox1_);
  }
}

void TfrmOI::PlaceVisibleEditorAgain() {
  if (currentRow_ < 0) return;
  // The edit is checked before the combo box, in the same order as FocusEditor.
  if (IsVisibleStyle(spSkinEdit1_.hwnd()))
    PlaceEditor(spSkinEdit1_.hwnd(), currentRow_);
  else if (IsVisibleStyle(spSkinComboBox1_))
    PlaceEditor(spSkinComboBox1_, currentRow_);
}

void TfrmOI::HideButtonEdit() {
  ::ShowWindow(spSkinEdit1_.hwnd(), SW_HIDE);
  spSkinEdit1_.SetHint(L"");
  // Clearing editMenu_ stops a hidden editor from opening the caption menu.
  editMenu_ = false;
  currentRow_ = -1;
}

void TfrmOI::HideComboBox() {
  // No current row first: a drop-down closed by the hiding changes nothing.
  currentRow_ = -1;
  ::ShowWindow(spSkinComboBox1_, SW_HIDE);
}

void TfrmOI::HideEditors() {
  // Both calls reset currentRow_, so no row stays current afterwards.
  HideComboBox();
  HideButtonEdit();
}

void TfrmOI::OnEditEnter() {
  // Only the caption row, and only while writable, is sent to the inspected window.
  if (currentRow_ != kCaptionRow || spSkinEdit1_.IsReadOnly()) return;
  std::wstring text = spSkinEdit1_.Text();
  // Sent whatever the window is: a vanished one ignores it, a hung one costs one time-out.
  TrySendMessage(inspected_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), kQueryTimeoutMs,
                 nullptr);
  // The row shows the typed text; nothing is read back from the window.
  SetRowValue(kCaptionRow, text);
}

void TfrmOI::OnEditButton() {
  if (currentRow_ < 0) return;
  // On the caption row the button opens the same menu as a right click, at the cursor.
  if (currentRow_ == kCaptionRow) {
    POINT at{};
    ::GetCursorPos(&at);
    OnEditContextMenu(at);
    return;
  }
  const std::wstring& path = rows_[currentRow_].value;
  // A path that names no existing file does nothing.
  if (!IsExistingFile(path)) return;
  win::ShowFileInFileManager(path, host_.showInFileManager);
}

bool TfrmOI::OnEditContextMenu(POINT at) {
  // False lets the ButtonEdit show its own edit menu.
  if (!editMenu_) return false;
  ::TrackPopupMenu(PopupEdTitel_.get(), TPM_RIGHTBUTTON, at.x, at.y, 0, hwnd(), nullptr);
  return true;
}

void TfrmOI::OnComboClosed() {
  // Only the Visible and Enabled rows change the window; Unicode has no editor.
  if (currentRow_ != kVisibleRow && currentRow_ != kEnabledRow) return;
  // Index 1 is false; any other index, -1 for no choice among them, counts as true.
  bool on = ::SendMessageW(spSkinComboBox1_, CB_GETCURSEL, 0, 0) != 1;
  // The row takes the chosen value even if the window then turns out not to answer.
  SetRowValue(currentRow_, win::Widen(BoolToText(on)));
  HWND target = inspected_;
  if (!::IsWindow(target) || !Answers(target)) return;
  if (currentRow_ == kVisibleRow)
    ::ShowWindow(target, on ? SW_SHOW : SW_HIDE);
  else
    ::EnableWindow(target, on ? TRUE : FALSE);
}

void TfrmOI::CopyValue() {
  int row = SelectedRow();
  if (row < 0 || row >= kRowCount) return;
  // The whole stored value is copied, not the shortened text the list shows.
  win::PutTextOnClipboard(hwnd(), rows_[row].value);
}

// --- messages ----------------------------------------------------------------

LRESULT TfrmOI::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return OnCreate() ? 0 : -1;
    case WM_SIZE: {
      SIZE size{LOWORD(lParam), HIWORD(lParam)};
      // Sizes equal to the last ones are ignored; a real change hides the editors, whose cells
      // move with the layout.
      if (size.cx != clientSize_.cx || size.cy != clientSize_.cy) {
        clientSize_ = size;
        HideEditors();
        Layout();
      }
      return 0;
    }
    case WM_SHOWWINDOW:
      // lParam 0 means the window was shown by a ShowWindow call and not because its owner was
      // restored.
      if (wParam && lParam == 0) {
        OnShow();
        // Visible only once this message is handled.
        ::PostMessageW(hwnd(), kMsgRefreshFactPage, 0, 0);
      }
      break;
    case kMsgRefreshFactPage:
      RefreshShownFactPage();
      return 0;
    case kMsgAccessibleRead:
      OnAccessibleReadEnded(lParam);
      return 0;
    case WM_TIMER:
      if (wParam == kAccessibleTimer) {
        OnAccessibleTimeout();
        return 0;
      }
      break;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) OnDeactivated();
      break;
    case WM_CLOSE:
      // The inspector lives as long as the program; closing only hides it.
      ::ShowWindow(hwnd(), SW_HIDE);
      return 0;
    case WM_ERASEBKGND:
      // TRUE tells Windows the background has been erased.
      win::EraseWithSkin(hwnd(), reinterpret_cast<HDC>(wParam), win::CurrentSkin().colors.face);
      return TRUE;
    case WM_NOTIFY:
      return OnNotify(reinterpret_cast<const NMHDR*>(lParam));
    case WM_DRAWITEM:
      if (wParam == kIdPages) {
        OnDrawTab(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
      }
      if (wParam == kIdDefaultAction) {
        win::DrawSkinnedButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam),
                               win::CurrentSkin());
        return TRUE;
      }
      break;
    case WM_COMMAND:
      // lParam 0 marks a menu command rather than a control notification.
      if (lParam == 0) {
        OnCommand(LOWORD(wParam));
        return 0;
      }
      if (LOWORD(wParam) == kIdDefaultAction && HIWORD(wParam) == BN_CLICKED) {
        DoDefaultAction();
        return 0;
      }
      break;
    case WM_CONTEXTMENU:
      OnContextMenu(reinterpret_cast<HWND>(wParam),
                    POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
      return 0;
    case WM_INITMENUPOPUP:
      OnInitMenuPopup(reinterpret_cast<HMENU>(wParam));
      return 0;
    case WM_DPICHANGED: {
      // HIWORD of wParam carries the new vertical DPI.
      dpi_ = HIWORD(wParam);
      HideEditors();
      ApplyDpi();
      // lParam points to the window rectangle Windows proposes for the new DPI.
      const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
      ::SetWindowPos(hwnd(), nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      // Layout runs even when the new window size matches the old one, because the scaled sizes
      // inside it have changed.
      Layout();
      return 0;
    }
    default:
      break;
  }
  return Default(message, wParam, lParam);
}

void TfrmOI::OnShow() {
  // The inspector docks beside the main window each time it is shown, when it has a main window.
  if (!host_.mainWindow) return;
  RECT main{};
  if (::GetWindowRect(host_.mainWindow, &main)) DockBeside(main);
}

POINT TfrmOI::DockedPlace(const RECT& mainWindow, SIZE size, const RECT& workArea) {
  auto clamp = [](LONG value, LONG low, LONG high) { return std::max(low, std::min(value, high)); };
  LONG x = mainWindow.right;
  // Example: main window right edge 800, width 290, work area right 1000: 1090 sticks out, and
  // main left 100 leaves no room on the left, so x stays 800 and the clamp moves it to 710.
  if (x + size.cx > workArea.right && mainWindow.left - size.cx >= workArea.left)
    x = mainWindow.left - size.cx;
  return POINT{clamp(x, workArea.left, workArea.right - size.cx),
               clamp(mainWindow.top, workArea.top, workArea.bottom - size.cy)};
}

void TfrmOI::DockBeside(const RECT& mainWindow) {
  RECT own{};
  if (!::GetWindowRect(hwnd(), &own)) return;
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  // The work area of the monitor the main window lies most on bounds the place.
  if (!::GetMonitorInfoW(::MonitorFromRect(&mainWindow, MONITOR_DEFAULTTONEAREST), &monitor))
    return;
  const POINT at =
      DockedPlace(mainWindow, SIZE{own.right - own.left, own.bottom - own.top}, monitor.rcWork);
  ::SetWindowPos(hwnd(), nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TfrmOI::OnDeactivated() {
  // Clearing every row's selection makes the next click select a row anew, and OnNotify opens its
  // editor.
  HideEditors();
  LVITEMW state{};
  state.stateMask = LVIS_SELECTED;
  state.state = 0;
  ::SendMessageW(List_, LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                 reinterpret_cast<LPARAM>(&state));
}

LRESULT TfrmOI::OnNotify(const NMHDR* header) {
  if (header->hwndFrom == List_) {
    if (header->code == NM_CUSTOMDRAW)
      return OnListCustomDraw(reinterpret_cast<NMLVCUSTOMDRAW*>(const_cast<NMHDR*>(header)));
    if (header->code == LVN_ITEMCHANGED) {
      const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
      // Only a change into the selected state opens an editor; changes such as focus changes do
      // not.
      bool nowSelected = (change->uChanged & LVIF_STATE) && (change->uNewState & LVIS_SELECTED) &&
                         !(change->uOldState & LVIS_SELECTED);
      if (nowSelected && change->iItem >= 0 && change->iItem < kRowCount) SelectRow(change->iItem);
    }
    return 0;
  }
  if (OnFactPageNotify(header)) return 0;
  // A tab change on the tab control shows the page it picked.
  if (header->hwndFrom == pages_ && header->code == TCN_SELCHANGE)
    ShowPage(static_cast<int>(::SendMessageW(pages_, TCM_GETCURSEL, 0, 0)));
  return 0;
}

void TfrmOI::ApplySkin() {
  if (!hwnd()) return;
  const Skin& skin = win::CurrentSkin();
  win::ApplySkinToFrame(hwnd(), skin);
  // Null checks allow a call before all controls exist.
  if (List_) win::ApplySkinToList(List_, skin);
  for (FactPage& page : factPages_)
    if (page.hwnd()) page.ApplySkin();
  ::RedrawWindow(hwnd(), nullptr, nullptr,
                 RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
}

LRESULT TfrmOI::OnListCustomDraw(NMLVCUSTOMDRAW* draw) {
  switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
      // Asks for per-row notifications, then per-cell ones and a notification after each row is
      // drawn.
      return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT:
      return CDRF_NOTIFYSUBITEMDRAW | CDRF_NOTIFYPOSTPAINT;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
      int row = static_cast<int>(draw->nmcd.dwItemSpec);
      if (row < 0 || row >= kRowCount) return CDRF_DODEFAULT;
      // A selected row keeps the highlight colours, or navy on blue would vanish.
      if (::SendMessageW(List_, LVM_GETITEMSTATE, row, LVIS_SELECTED)) return CDRF_DODEFAULT;
      // Values are navy unless the skin is dark; a name is grey while its value is empty.
      if (draw->iSubItem == 1)
        draw->clrText =
            win::CurrentSkin().dark ? win::ToColorRef(win::CurrentSkin().colors.text) : kNavy;
      else
        draw->clrText =
            rows_[row].value.empty() ? kGrey : win::ToColorRef(win::CurrentSkin().colors.text);
      // CDRF_NEWFONT is what makes the list use the changed text colour.
      return CDRF_NEWFONT;
    }
    case CDDS_ITEMPOSTPAINT: {
      int row = static_cast<int>(draw->nmcd.dwItemSpec);
      if (row >= 0 && row < kRowCount) PaintRowFrame(draw->nmcd.hdc, row);
      return CDRF_DODEFAULT;
    }
    default:
      return CDRF_DODEFAULT;
  }
}

void TfrmOI::PaintRowFrame(HDC dc, int row) {
  // The frame is drawn after the row, on top of the list's own painting.
  RECT bounds{};
  bounds.left = LVIR_BOUNDS;
  if (!::SendMessageW(List_, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&bounds))) return;
  RECT value{};
  value.top = 1;
  value.left = LVIR_BOUNDS;
  ::SendMessageW(List_, LVM_GETSUBITEMRECT, row, reinterpret_cast<LPARAM>(&value));

  const int strip = Scale(kStripWidth);
  // At least one pixel, so lines do not vanish at low DPI.
  const int line = std::max(1, Scale(1));
  win::UniqueBrush cream(::CreateSolidBrush(kCream));
  win::UniqueBrush lines(::CreateSolidBrush(kLineColour));
  auto fill = [dc](const RECT& r, HBRUSH brush) { ::FillRect(dc, &r, brush); };

  // The cream strip covers the room the empty row images keep on the left.
  fill(RECT{bounds.left, bounds.top, bounds.left + strip, bounds.bottom}, cream.get());
  fill(RECT{bounds.left + strip, bounds.top, bounds.left + strip + line, bounds.bottom},
       lines.get());
  // Along the top from the strip on; along the bottom over the whole row. The
  // bottom line lies on the next row's top, so rows are parted by one line.
  fill(RECT{bounds.left + strip, bounds.top, bounds.right, bounds.top + line}, lines.get());
  fill(RECT{bounds.left, bounds.bottom, bounds.right, bounds.bottom + line}, lines.get());
  // Lines down both edges of the value cell.
  fill(RECT{value.left, bounds.top, value.left + line, bounds.bottom}, lines.get());
  fill(RECT{value.right - line, bounds.top, value.right, bounds.bottom}, lines.get());
}

void TfrmOI::OnDrawTab(const DRAWITEMSTRUCT* item) {
  HDC dc = item->hDC;
  RECT rc = item->rcItem;
  // The selected tab takes the window colour, the others the face colour.
  bool selected = static_cast<int>(item->itemID) ==
                  static_cast<int>(::SendMessageW(pages_, TCM_GETCURSEL, 0, 0));
  ::FillRect(
      dc, &rc,
      win::SkinBrush(selected ? win::CurrentSkin().colors.window : win::CurrentSkin().colors.face));

  wchar_t text[128] = {};
  TCITEMW tab{};
  tab.mask = TCIF_TEXT;
  tab.pszText = text;
  // Tab texts longer than the buffer are cut short.
  tab.cchTextMax = static_cast<int>(std::size(text));
  ::SendMessageW(pages_, TCM_GETITEMW, item->itemID, reinterpret_cast<LPARAM>(&tab));
  int length = static_cast<int>(std::wcslen(text));

  win::SelectGuard selectFont(dc, verticalFont_.get());
  SIZE extent{};
  ::GetTextExtentPoint32W(dc, text, length, &extent);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, win::ToColorRef(win::CurrentSkin().colors.faceText));
  // Turned text runs upwards from its reference point, its top to the left.
  int x = rc.left + ((rc.right - rc.left) - extent.cy) / 2;
  // Example: a tab 20 wide and 80 high with text 60 long and 14 high gives x = left + 3 and y =
  // bottom - 10, and the text runs upwards from there.
  int y = rc.bottom - ((rc.bottom - rc.top) - extent.cx) / 2;
  ::TextOutW(dc, x, y, text, length);
}

void TfrmOI::OnCommand(UINT id) {
  switch (id) {
    case kCmdCopyValue:
      CopyValue();
      break;
    case kCmdCopyRow:
      // menuPage_ is the fact page whose menu was opened last.
      if (menuPage_) win::PutTextOnClipboard(hwnd(), menuPage_->RowText(menuPage_->SelectedRow()));
      break;
    case kCmdCopyPage:
      if (menuPage_) win::PutTextOnClipboard(hwnd(), menuPage_->PageText());
      break;
    case kCmdViewText:
      // The viewer gets the row's full name and value, only with a host that handles viewText and
      // a current row.
      if (host_.viewText && currentRow_ >= 0)
        host_.viewText(rows_[currentRow_].name, rows_[currentRow_].value);
      break;
    default:
      break;
  }
}

void TfrmOI::OnContextMenu(HWND from, POINT at) {
  FactPage* page = FactPageOf(from);
  // Only the General list and the fact pages have menus.
  if (from != List_ && !page) return;
  // (-1, -1) means the menu was asked for from the keyboard, so it opens at the control's top-left
  // corner.
  if (at.x == -1 && at.y == -1) {
    at = POINT{0, 0};
    ::ClientToScreen(from, &at);
  }
  // Null for the General list, which then gets PopUpMenuOI_.
  menuPage_ = page;
  ::TrackPopupMenu(page ? PopupFacts_.get() : PopUpMenuOI_.get(), TPM_RIGHTBUTTON, at.x, at.y, 0,
                   hwnd(), nullptr);
}

void TfrmOI::OnInitMenuPopup(HMENU menu) {
  // Menu items are enabled or greyed when each menu opens, from the state at that moment.
  if (menu == PopUpMenuOI_.get()) {
    ::EnableMenuItem(menu, kCmdCopyValue,
                     MF_BYCOMMAND | (SelectedRow() >= 0 ? MF_ENABLED : MF_GRAYED));
  } else if (menu == PopupFacts_.get()) {
    bool selected = menuPage_ && menuPage_->SelectedRow() >= 0;
    ::EnableMenuItem(menu, kCmdCopyRow, MF_BYCOMMAND | (selected ? MF_ENABLED : MF_GRAYED));
  } else if (menu == PopupEdTitel_.get()) {
    ::EnableMenuItem(menu, kCmdViewText, MF_BYCOMMAND | (host_.viewText ? MF_ENABLED : MF_GRAYED));
    ::EnableMenuItem(menu, kCmdFontInfo, MF_BYCOMMAND | MF_GRAYED);
  }
}

LRESULT TfrmOI::OnListMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_HSCROLL:
    case WM_VSCROLL:
      // The default scroll runs first, so the editor is placed on the cell's new position;
      // SB_ENDSCROLL moves nothing.
      if (LOWORD(wParam) != SB_ENDSCROLL) {
        LRESULT result = ::DefSubclassProc(hwnd, message, wParam, lParam);
        PlaceVisibleEditorAgain();
        return result;
      }
      break;
    case WM_LBUTTONDOWN: {
      // The click that opens an editor also gives it the keyboard, so typing
      // goes to the value at once and not to the list under it. (The button's
      // release may reach the editor instead of the list, so no NM_CLICK.)
      LRESULT result = ::DefSubclassProc(hwnd, message, wParam, lParam);
      LVHITTESTINFO hit{};
      hit.pt = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // LVM_HITTEST gives -1 when the click hits no row.
      const int row =
          static_cast<int>(::SendMessageW(hwnd, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
      if (row >= 0 && row == currentRow_) FocusEditor();
      return result;
    }
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL: {
      // The wheel scrolls without WM_VSCROLL; the editor must follow it too.
      LRESULT result = ::DefSubclassProc(hwnd, message, wParam, lParam);
      PlaceVisibleEditorAgain();
      return result;
    }
    case WM_COMMAND:
      // The editors are the list's children, so their notifications arrive here.
      if (reinterpret_cast<HWND>(lParam) == spSkinComboBox1_ && HIWORD(wParam) == CBN_CLOSEUP) {
        OnComboClosed();
        return 0;
      }
      break;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHEADERW*>(lParam);
      HWND headerWindow = reinterpret_cast<HWND>(::SendMessageW(hwnd, LVM_GETHEADER, 0, 0));
      // Both the ANSI and the Unicode codes are accepted, whichever one the header sends.
      if (header->hdr.hwndFrom == headerWindow &&
          (header->hdr.code == HDN_ITEMCHANGEDW || header->hdr.code == HDN_ITEMCHANGEDA)) {
        LRESULT result = ::DefSubclassProc(hwnd, message, wParam, lParam);
        // Only a resized name column leaves a different width for the value column.
        if (header->iItem == 0) FillValueColumn();
        PlaceVisibleEditorAgain();
        return result;
      }
      break;
    }
    default:
      break;
  }
  return ::DefSubclassProc(hwnd, message, wParam, lParam);
}

}  // namespace quilbo
