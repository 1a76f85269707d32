/*
 * Runs a tool window that finds top-level windows by a typed title and class and hands the one the
 * user picks to a callback. SearchTopLevelWindows collects every top-level handle and lets
 * SearchWindows filter them, asking a Win32WindowSource for class names and texts through two
 * callbacks. Search drops the program's own windows, keeps the rows in rows_ and fills the list in
 * the same order, so a list index is also an index into rows_. A click fills the detail fields; a
 * double-click or the close button hides the dialog and calls onChosen_ with selected_.
 * ShowWindowSearch runs the dialog in a modal loop and destroys it afterwards.
 */
#include "tools/window_search.h"

#include <commctrl.h>

#include <algorithm>

#include "core/process_identification.h"
#include "core/window_data.h"
#include "core/window_hierarchy.h"
#include "core/window_system.h"
#include "portable/text_forms.h"
#include "portable/texts/texts.h"
#include "win/dpi.h"
#include "win/file_manager.h"
#include "win/modal_loop.h"
#include "win/screen_placement.h"
#include "win/unicode.h"

namespace quilbo::tools {

namespace {

// Registered once per process by the function-local static in Create.
constexpr wchar_t kClassName[] = L"TfrmSearch";

// Laid out in pixels at 96 dots per inch and scaled with the window's DPI.
constexpr int kDesignDpi = 96;
// The dialog's size and the list's column widths were designed at 120 dots
// per inch: at 96 they are four fifths of these.
constexpr int kFormDpi = 120;
// Client size at 120 DPI; at 96 DPI ScaleForm gives MulDiv(376, 96, 120) = 301 by MulDiv(430, 96,
// 120) = 344.
constexpr int kFormWidth = 376;
constexpr int kFormHeight = 430;
// At 96 DPI these become 98, 206 and 50 pixels, since MulDiv rounds; the handle column is then
// widened to fit its sample text if that is wider.
constexpr int kColumnWidths[] = {123, 258, 62};  // class, text, handle
// Row i starts at Scale(4 + i * 28): at 96 DPI the process path row (5) starts at 144 and the
// button row (6) at 172.
constexpr int kRowHeight = 26;
constexpr int kRowGap = 2;
// Labels are painted from 6 to 96 design pixels; the edits start at 96.
constexpr int kLabelWidth = 96;
// Unlike the form size, row, label and button sizes go through Scale (96 DPI base), not ScaleForm.
constexpr int kButtonHeight = 28;

// The labels of the six rows, in the order of WindowSearchDialog::Field.
constexpr const char* kLabelKeys[WindowSearchDialog::kFieldCount] = {
    "lblTitleText", "lblKlasse", "lblHandle", "lblID", "lblKoordinaten", "lblProzessName"};

// Looks up a key in the window search text table and widens it to UTF-16.
std::wstring Text(const char* key) { return win::Widen(texts::kWindowSearch.Text(key)); }

// data is the address of the vector in SearchTopLevelWindows; returning TRUE keeps EnumWindows
// going, so every top-level window is collected.
BOOL CALLBACK CollectTopLevel(HWND window, LPARAM data) {
  reinterpret_cast<std::vector<WindowHandle>*>(data)->push_back(HandleValue(window));
  return TRUE;
}

}  // namespace

// Collects all handles first and only then hands the whole list to SearchWindows for filtering.
WindowSearchResult SearchTopLevelWindows(const WindowSearchCriteria& criteria) {
  std::vector<WindowHandle> windows;
  ::EnumWindows(CollectTopLevel, reinterpret_cast<LPARAM>(&windows));
  Win32WindowSource source;
  // The lambdas below capture source by reference, so they are only valid for the length of this
  // call, which covers SearchWindows.
  source.BeginBuild();
  WindowSearchSource ask{[&source](uint32_t h) { return source.ClassName(h); },
                         [&source](uint32_t h) { return source.Text(h); }};
  WindowSearchResult result;
  result.rows = SearchWindows(windows, criteria, ask);
  // Passed on so the dialog can report it through UnansweredSends.
  result.unansweredSends = source.UnansweredSends();
  return result;
}

// Creates the window at a placeholder 100 by 100, builds the controls, and only then gives it its
// real size, since the size depends on the window's own DPI.
std::unique_ptr<WindowSearchDialog> WindowSearchDialog::Create(HWND owner, ChooseWindow onChosen) {
  static const ATOM atom = RegisterWindowClass(kClassName, nullptr, nullptr, nullptr);
  (void)atom;
  // The constructor is private, so std::make_unique cannot call it.
  std::unique_ptr<WindowSearchDialog> dialog(new WindowSearchDialog());
  dialog->onChosen_ = std::move(onChosen);
  dialog->CreateWindowObject(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_CONTROLPARENT, kClassName,
                             L"",
                             WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN,
                             0, 0, 100, 100, owner, nullptr);
  // A failed creation returns null; ShowWindowSearch then shows nothing.
  if (!dialog->hwnd()) return nullptr;
  dialog->CreateControls();
  dialog->ApplyLanguage();
  dialog->ApplySkin();

  // AdjustWindowRectEx grows the client rectangle by the caption and thick frame, so the client
  // area comes out exactly at the scaled form size.
  RECT frame{0, 0, dialog->ScaleForm(kFormWidth), dialog->ScaleForm(kFormHeight)};
  ::AdjustWindowRectEx(&frame, static_cast<DWORD>(::GetWindowLongW(dialog->hwnd(), GWL_STYLE)),
                       FALSE, static_cast<DWORD>(::GetWindowLongW(dialog->hwnd(), GWL_EXSTYLE)));
  ::SetWindowPos(dialog->hwnd(), nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Centred only after the final size is set, so the centre is computed with the real width and
  // height.
  win::CentreOn(dialog->hwnd(), owner);
  dialog->Layout();
  return dialog;
}

WindowSearchDialog::~WindowSearchDialog() = default;

// MulDiv rounds to nearest: at 144 DPI, Scale(26) = 39.
int WindowSearchDialog::Scale(int designPixels) const {
  return ::MulDiv(designPixels, static_cast<int>(win::WindowDpi(hwnd())), kDesignDpi);
}

// At 144 DPI, ScaleForm(376) = MulDiv(376, 144, 120) = 451.
int WindowSearchDialog::ScaleForm(int formPixels) const {
  return ::MulDiv(formPixels, static_cast<int>(win::WindowDpi(hwnd())), kFormDpi);
}

// Builds the fields, buttons and list with placeholder positions; Layout places them afterwards.
void WindowSearchDialog::CreateControls() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  // A negative height asks GDI for that character height, here 12 pixels at 96 DPI.
  metrics.lfMessageFont.lfHeight = -Scale(12);
  // font_ serves both the controls (via WM_SETFONT) and the labels drawn in PaintContent.
  font_.reset(::CreateFontIndirectW(&metrics.lfMessageFont));
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  // Every control is a visible child whose control ID is passed in the HMENU slot, which is how
  // WM_COMMAND and GetDlgItem find it.
  auto create = [&](const wchar_t* cls, DWORD style, DWORD exStyle, int id) {
    HWND control =
        ::CreateWindowExW(exStyle, cls, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, hwnd(),
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
    return control;
  };
  for (int i = 0; i < kFieldCount; ++i) {
    // The title is the one field the user types into; the class is filled by
    // the dialog only; the details are for reading and copying.
    DWORD style = ES_AUTOHSCROLL | (i == 0 ? WS_TABSTOP : ES_READONLY);
    // IDs run from kFirstFieldId in Field order, so the title edit is 110, the control
    // ShowWindowSearch focuses.
    fields_[i] = create(L"EDIT", style, 0, kFirstFieldId + i);
  }
  // Starts disabled; SetField on ProcessPath enables it and ClearEntries disables it again.
  locateButton_ = create(L"BUTTON", BS_OWNERDRAW | WS_TABSTOP | WS_DISABLED, 0, kLocateId);
  clearButton_ = create(L"BUTTON", BS_OWNERDRAW | WS_TABSTOP, 0, kClearId);
  closeButton_ = create(L"BUTTON", BS_OWNERDRAW | WS_TABSTOP, 0, kCloseId);
  // Its ID is IDOK, so Enter runs the search.
  searchButton_ = create(L"BUTTON", BS_OWNERDRAW | WS_TABSTOP, 0, kSearchId);
  // The three columns have no titles, so the list shows no header row.
  list_ = create(WC_LISTVIEWW,
                 LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_TABSTOP,
                 0, kListId);
  ListView_SetExtendedListViewStyle(list_, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  // Class, text and handle; the handle column never narrower than "$" and
  // eight digits in the list's font.
  const int handleText = ListView_GetStringWidth(list_, L"$DDDDDDDD") + Scale(14);
  for (int i = 0; i < 3; ++i) {
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH | LVCF_TEXT;
    column.cx = ScaleForm(kColumnWidths[i]);
    // Only the handle column gets this minimum; the other two keep their scaled widths.
    if (i == 2) column.cx = std::max(column.cx, handleText);
    column.pszText = const_cast<wchar_t*>(L"");
    ListView_InsertColumn(list_, i, &column);
  }
  ::SetWindowTextW(locateButton_, L"...");
}

// Rows past the fields are allowed: RowRect(kFieldCount) gives the button row's top for Layout.
RECT WindowSearchDialog::RowRect(int row) const {
  RECT client{};
  ::GetClientRect(hwnd(), &client);
  const int top = Scale(4) + row * Scale(kRowHeight + kRowGap);
  return {Scale(4), top, client.right - Scale(4), top + Scale(kRowHeight)};
}

// Places the six fields, the locate button, the three buttons and the list from the current client
// size; called on every WM_SIZE.
void WindowSearchDialog::Layout() {
  RECT client{};
  ::GetClientRect(hwnd(), &client);
  const int fieldHeight = Scale(18);
  for (int i = 0; i < kFieldCount; ++i) {
    RECT row = RowRect(i);
    int right = row.right - Scale(6);
    // The process path row gives up 28 design pixels on the right: a 24-pixel locate button and a
    // 4-pixel gap.
    if (i == static_cast<int>(Field::ProcessPath)) {
      ::MoveWindow(locateButton_, right - Scale(24), row.top + Scale(2), Scale(24),
                   Scale(kRowHeight - 4), TRUE);
      right -= Scale(28);
    }
    const int left = row.left + Scale(kLabelWidth);
    ::MoveWindow(fields_[i], left, row.top + (row.bottom - row.top - fieldHeight) / 2, right - left,
                 fieldHeight, TRUE);
  }
  // The buttons sit in the row after the last field.
  const int buttonsTop = RowRect(kFieldCount).top + Scale(2);
  // Three equal buttons with four 4-pixel margins: a 301-pixel client gives (301 - 16) / 3 = 95,
  // at x = 4, 103 and 202.
  const int width = (client.right - Scale(16)) / 3;
  HWND buttons[] = {clearButton_, closeButton_, searchButton_};
  for (int i = 0; i < 3; ++i)
    ::MoveWindow(buttons[i], Scale(4) + i * (width + Scale(4)), buttonsTop, width,
                 Scale(kButtonHeight), TRUE);
  // The list takes what is left below the buttons, clamped to zero height on a very short window.
  const int listTop = buttonsTop + Scale(kButtonHeight) + Scale(6);
  ::MoveWindow(list_, Scale(4), listTop, client.right - Scale(8),
               std::max<int>(0, client.bottom - listTop - Scale(4)), TRUE);
  ::InvalidateRect(hwnd(), nullptr, TRUE);
}

// The labels are not windows but are painted in PaintContent from the text table, so invalidating
// the dialog is what redraws them in the new language.
void WindowSearchDialog::ApplyLanguage() {
  ::SetWindowTextW(hwnd(), Text("TfrmSearch").c_str());
  ::SetWindowTextW(clearButton_, Text("ClearButton").c_str());
  ::SetWindowTextW(closeButton_, Text("btnClose").c_str());
  ::SetWindowTextW(searchButton_, Text("btnSearch").c_str());
  ::InvalidateRect(hwnd(), nullptr, TRUE);
}

// Colours the frame and list from the current skin; the fields and buttons pick up the skin when
// they next paint, through WM_CTLCOLOR* and WM_DRAWITEM.
void WindowSearchDialog::ApplySkin() {
  const Skin& skin = win::CurrentSkin();
  win::ApplySkinToFrame(hwnd(), skin);
  win::ApplySkinToControl(list_, skin);
  ListView_SetBkColor(list_, win::ToColorRef(skin.colors.window));
  ListView_SetTextBkColor(list_, win::ToColorRef(skin.colors.window));
  ListView_SetTextColor(list_, win::ToColorRef(skin.colors.text));
  ::RedrawWindow(hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// Paints everything that is not a control: background, each row's strip, its label and a slightly
// larger strip behind each edit. Used for both WM_ERASEBKGND and WM_PRINTCLIENT.
void WindowSearchDialog::PaintContent(HDC dc) {
  const SkinColors& c = win::CurrentSkin().colors;
  RECT client{};
  ::GetClientRect(hwnd(), &client);
  ::FillRect(dc, &client, win::SkinBrush(c.face));
  win::SelectGuard selectFont(dc, font_.get());
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, win::ToColorRef(c.faceText));
  for (int i = 0; i < kFieldCount; ++i) {
    RECT row = RowRect(i);
    ::FillRect(dc, &row, win::SkinBrush(c.panel));
    RECT label{row.left + Scale(6), row.top, row.left + Scale(kLabelWidth), row.bottom};
    const std::wstring caption = Text(kLabelKeys[i]);
    ::DrawTextW(dc, caption.c_str(), -1, &label,
                DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    // The field's own strip, a little taller than the edit inside it.
    RECT field{};
    ::GetWindowRect(fields_[i], &field);
    ::MapWindowPoints(nullptr, hwnd(), reinterpret_cast<POINT*>(&field), 2);
    ::InflateRect(&field, Scale(2), Scale(2));
    ::FillRect(dc, &field, win::SkinBrush(c.field));
  }
}

// Any text in the process path, even empty, enables the locate button.
void WindowSearchDialog::SetField(Field field, const std::wstring& text) {
  ::SetWindowTextW(FieldControl(field), text.c_str());
  if (field == Field::ProcessPath) ::EnableWindow(locateButton_, TRUE);
}

// The buffer leaves room for the terminator; resizing to GetWindowTextW's count leaves an empty
// string for an empty or failed read.
std::wstring WindowSearchDialog::FieldText(Field field) const {
  HWND control = FieldControl(field);
  std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(
      static_cast<size_t>(::GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return text;
}

bool WindowSearchDialog::LocateEnabled() const { return ::IsWindowEnabled(locateButton_) != FALSE; }

// The old list and detail fields are cleared first; only the title and class are kept, because
// they are the search criteria.
void WindowSearchDialog::Search() {
  ListView_DeleteAllItems(list_);
  for (Field detail : {Field::Handle, Field::ControlId, Field::Coordinates, Field::ProcessPath})
    ::SetWindowTextW(FieldControl(detail), L"");
  const WindowSearchCriteria criteria{win::Narrow(FieldText(Field::Title)),
                                      win::Narrow(FieldText(Field::ClassName))};
  WindowSearchResult result = SearchTopLevelWindows(criteria);
  // The dialog's own windows are not offered: the program never selects itself.
  const DWORD ownProcess = ::GetCurrentProcessId();
  // The program's own windows are removed; a window whose process cannot be read gets process 0
  // and stays.
  std::erase_if(result.rows, [ownProcess](const WindowSearchRow& row) {
    DWORD process = 0;
    ::GetWindowThreadProcessId(HandleFromValue(row.handle), &process);
    return process == ownProcess;
  });
  rows_ = std::move(result.rows);
  unansweredSends_ = result.unansweredSends;
  ::SendMessageW(list_, WM_SETREDRAW, FALSE, 0);
  for (size_t i = 0; i < rows_.size(); ++i) {
    const std::wstring cells[] = {win::Widen(rows_[i].className), win::Widen(rows_[i].text),
                                  win::Widen(FormatSearchHandle(rows_[i].handle))};
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = static_cast<int>(i);
    // The list copies the text when inserting, so the cells array may go out of scope afterwards.
    item.pszText = const_cast<wchar_t*>(cells[0].c_str());
    ListView_InsertItem(list_, &item);
    for (int column = 1; column < 3; ++column)
      ListView_SetItemText(list_, static_cast<int>(i), column,
                           const_cast<wchar_t*>(cells[column].c_str()));
  }
  ::SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
  ::InvalidateRect(list_, nullptr, TRUE);
}

// Fills the detail fields for one window: handle in decimal, ID, screen rectangle or a fallback
// text. Class and title are filled only when empty, so typed criteria stay; the process path
// always is, which enables locate.
void WindowSearchDialog::ShowFoundWindow(HWND window) {
  ::SetWindowTextW(FieldControl(Field::Handle), std::to_wstring(HandleValue(window)).c_str());
  ::SetWindowTextW(FieldControl(Field::ControlId),
                   std::to_wstring(static_cast<int32_t>(::GetWindowLongW(window, GWL_ID))).c_str());
  RECT r{};
  const std::wstring coordinates = ::GetWindowRect(window, &r)
                                       ? win::Widen(FormatRect({r.left, r.top, r.right, r.bottom}))
                                       : Text("strNoRect");
  ::SetWindowTextW(FieldControl(Field::Coordinates), coordinates.c_str());
  if (FieldText(Field::ClassName).empty()) SetField(Field::ClassName, GetClassNameWide(window));
  if (FieldText(Field::Title).empty()) SetField(Field::Title, ReadWindowText(window));
  SetField(Field::ProcessPath, GetWindowProcessPath(window));
}

void WindowSearchDialog::ClickRow(int row) {
  // NM_CLICK outside any row gives -1; that and any stale index do nothing.
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  selected_ = HandleFromValue(rows_[static_cast<size_t>(row)].handle);
  ShowFoundWindow(selected_);
}

void WindowSearchDialog::DoubleClickRow(int row) {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  selected_ = HandleFromValue(rows_[static_cast<size_t>(row)].handle);
  CloseAndSelect();
}

void WindowSearchDialog::ClearEntries() {
  for (Field field : {Field::Handle, Field::ControlId, Field::Coordinates, Field::ProcessPath,
                      Field::Title, Field::ClassName})
    ::SetWindowTextW(FieldControl(field), L"");
  ::EnableWindow(locateButton_, FALSE);
  ::SetFocus(FieldControl(Field::Title));
}

// Hides first, then calls back; selected_ is still null when no row was ever clicked.
void WindowSearchDialog::CloseAndSelect() {
  ::ShowWindow(hwnd(), SW_HIDE);
  if (onChosen_) onChosen_(selected_);
}

void WindowSearchDialog::LocateFile() {
  win::ShowFileInFileManager(FieldText(Field::ProcessPath));
}

// Draws rows in skin colours, asking for a per-item callback on the prepaint stage.
LRESULT WindowSearchDialog::OnListCustomDraw(NMLVCUSTOMDRAW& draw) {
  switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
      return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT: {
      const SkinColors& c = win::CurrentSkin().colors;
      const bool selected =
          ListView_GetItemState(list_, static_cast<int>(draw.nmcd.dwItemSpec), LVIS_SELECTED) &
          LVIS_SELECTED;
      if (selected) {
        // The list draws its own highlight unless told the row is not selected.
        draw.nmcd.uItemState &= ~static_cast<UINT>(CDIS_SELECTED | CDIS_FOCUS);
        draw.clrTextBk = win::ToColorRef(c.selection);
        draw.clrText = win::ToColorRef(c.selectionText);
      } else {
        draw.clrTextBk = win::ToColorRef(c.window);
        draw.clrText = win::ToColorRef(c.text);
      }
      // Tells the list to use the colours set in draw.
      return CDRF_NEWFONT;
    }
  }
  return CDRF_DODEFAULT;
}

LRESULT WindowSearchDialog::OnNotify(const NMHDR& header) {
  if (header.hwndFrom != list_) return 0;
  switch (header.code) {
    case NM_CLICK:
      ClickRow(reinterpret_cast<const NMITEMACTIVATE&>(header).iItem);
      return 0;
    case NM_DBLCLK:
      DoubleClickRow(reinterpret_cast<const NMITEMACTIVATE&>(header).iItem);
      return 0;
    case NM_CUSTOMDRAW:
      // Custom draw writes colours back into the structure, so the const header is cast to the
      // writable custom-draw type.
      return OnListCustomDraw(*reinterpret_cast<NMLVCUSTOMDRAW*>(const_cast<NMHDR*>(&header)));
  }
  return 0;
}

LRESULT WindowSearchDialog::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // Returning 1 tells Windows the background is done, so it does not erase over PaintContent.
    case WM_ERASEBKGND:
      PaintContent(reinterpret_cast<HDC>(wParam));
      return 1;
    case WM_PRINTCLIENT:
      PaintContent(reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_SIZE:
      Layout();
      return 0;
    // Read-only edits send WM_CTLCOLORSTATIC, so both kinds get the field colours.
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC: {
      const SkinColors& c = win::CurrentSkin().colors;
      return reinterpret_cast<LRESULT>(
          win::PrepareSkinnedDc(reinterpret_cast<HDC>(wParam), c.field, c.fieldText));
    }
    case WM_DRAWITEM:
      win::DrawSkinnedButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam), win::CurrentSkin());
      return TRUE;
    case WM_NOTIFY:
      return OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kSearchId:
          Search();
          return 0;
        case kClearId:
          ClearEntries();
          return 0;
        case kCloseId:
          CloseAndSelect();
          return 0;
        case kLocateId:
          LocateFile();
          return 0;
        // Escape hides the dialog without calling onChosen_.
        case IDCANCEL:
          ::ShowWindow(hwnd(), SW_HIDE);
          return 0;
      }
      break;
    // The close box hides instead of destroying; the window lives until ShowWindowSearch resets
    // the dialog.
    case WM_CLOSE:
      ::ShowWindow(hwnd(), SW_HIDE);
      return 0;
  }
  return Default(message, wParam, lParam);
}

// Hides the main window, runs the dialog modally, destroys it and shows the main window again.
void ShowWindowSearch(HWND mainWindow, WindowSearchDialog::ChooseWindow onChosen) {
  std::unique_ptr<WindowSearchDialog> dialog =
      WindowSearchDialog::Create(mainWindow, std::move(onChosen));
  if (!dialog) return;
  if (mainWindow) ::ShowWindow(mainWindow, SW_HIDE);
  ::ShowWindow(dialog->hwnd(), SW_SHOW);
  ::SetFocus(::GetDlgItem(dialog->hwnd(), WindowSearchDialog::kFirstFieldId));
  // Returns when the loop for this dialog ends.
  win::RunModalLoop(dialog->hwnd());
  // Destroyed before the main window returns, so the dialog is gone once the main window
  // reappears.
  dialog.reset();
  if (mainWindow) ::ShowWindow(mainWindow, SW_SHOW);
}

}  // namespace quilbo::tools
