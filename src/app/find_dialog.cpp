/*
 * Builds and runs the modeless find dialog as a plain window whose controls all come from one
 * table of 96-DPI rectangles. Create registers the class once, makes the hidden window, then
 * creates, captions and sizes the controls and resets the fields. The same table drives font,
 * layout and captions, so a DPI change only re-runs ApplyFont and Layout, and a language change
 * only ApplyLanguage. Find Next reads the fields into a FindRequest for the callback, while Cancel
 * and close only hide the window, so the fields keep their values.
 */
#include "app/find_dialog.h"

#include <commctrl.h>

#include <utility>

#include "portable/texts/texts.h"
#include "win/dpi.h"
#include "win/screen_placement.h"
#include "win/unicode.h"

namespace quilbo {

namespace {

constexpr wchar_t kClassName[] = L"TfrmFind";
// Laid out in pixels at 96 dots per inch and scaled with the window's DPI.
constexpr int kDesignDpi = 96;
constexpr int kClientWidth = 372;
constexpr int kClientHeight = 104;

// Looks the key up in the find dialog's text table and widens it for the wide-character API.
std::wstring Text(const char* key) { return win::Widen(texts::kFindDialog.Text(key)); }

// One control's creation, caption and placement data. WS_GROUP on the Up button but not on Down
// makes the two radio buttons one group, which the next WS_GROUP, on Find Next, closes.
struct ControlPlace {
  int id;
  const wchar_t* className;
  DWORD style;
  DWORD exStyle;
  const char* textKey;  // nullptr: no caption
  RECT design;          // left, top, right, bottom at 96 DPI
};

// Every control once: made, labelled and placed from this table.
// clang-format off
constexpr ControlPlace kControls[] = {
    {FindDialog::TextLabel, L"STATIC", SS_LEFT, 0, "lblFindWhat", {8, 14, 92, 30}},
    {FindDialog::TextField, L"EDIT", ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP, WS_EX_CLIENTEDGE, nullptr,
     {94, 10, 272, 32}},
    {FindDialog::MatchCaseBox, L"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, 0, "chkMatchCase",
     {8, 70, 176, 92}},
    {FindDialog::DirectionGroup, L"BUTTON", BS_GROUPBOX, 0, "grpDirection", {184, 40, 272, 98}},
    {FindDialog::UpButton, L"BUTTON", BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP, 0, "rbUp",
     {192, 56, 268, 74}},
    {FindDialog::DownButton, L"BUTTON", BS_AUTORADIOBUTTON, 0, "rbDown", {192, 76, 268, 94}},
    {FindDialog::FindNextButton, L"BUTTON", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 0, "btnFindNext",
     {280, 10, 364, 36}},
    {FindDialog::CancelButton, L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0, "btnCancel", {280, 42, 364, 68}},
};
// clang-format on

}  // namespace

std::unique_ptr<FindDialog> FindDialog::Create(HWND owner,
                                               std::function<void(const FindRequest&)> onFind) {
  // The function-local static registers the class on the first Create only; later dialogs reuse
  // it.
  static const ATOM atom =
      RegisterWindowClass(kClassName, nullptr, nullptr, ::GetSysColorBrush(COLOR_BTNFACE));
  (void)atom;
  // The constructor is private, so std::make_unique cannot reach it and new is used directly.
  std::unique_ptr<FindDialog> dialog(new FindDialog());
  dialog->onFind_ = std::move(onFind);
  // Owned and always on top: an owned window stays above its owner, and the
  // owner is always on top itself.
  dialog->CreateWindowObject(WS_EX_DLGMODALFRAME | WS_EX_TOPMOST | WS_EX_CONTROLPARENT, kClassName,
                             L"", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 100, 100, owner,
                             nullptr);
  // If the window cannot be made, no dialog is returned and the callback goes with it.
  if (!dialog->hwnd()) return nullptr;
  // The controls need the window as parent and Scale needs its DPI, so they are made only after
  // the window exists.
  dialog->CreateControls();
  dialog->ApplyLanguage();
  // An empty request leaves the field empty, Down chosen and Match case cleared.
  dialog->SetRequest({});
  return dialog;
}

FindDialog::~FindDialog() = default;

int FindDialog::Scale(int designPixels) const {
  // Converts a 96-DPI length to the window's DPI with rounding: at 144 DPI, 12 becomes MulDiv(12,
  // 144, 96) = 18.
  return ::MulDiv(designPixels, static_cast<int>(win::WindowDpi(hwnd())), kDesignDpi);
}

void FindDialog::CreateControls() {
  for (const ControlPlace& place : kControls)
    ::CreateWindowExW(place.exStyle, place.className, L"", WS_CHILD | WS_VISIBLE | place.style, 0,
                      0, 10, 10, hwnd(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(place.id)),
                      ::GetModuleHandleW(nullptr), nullptr);
  ::SendDlgItemMessageW(hwnd(), TextField, EM_LIMITTEXT, kMaxTextLength, 0);
  ApplyFont();
  Layout();
}

void FindDialog::ApplyFont() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  // A negative lfHeight asks for a character height of 12 pixels at 96 DPI; face and other
  // settings stay those of the system's message font.
  metrics.lfMessageFont.lfHeight = -Scale(12);
  win::UniqueFont font(::CreateFontIndirectW(&metrics.lfMessageFont));
  for (const ControlPlace& place : kControls)
    ::SendDlgItemMessageW(hwnd(), place.id, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
  font_ = std::move(font);  // the controls use the new one before the old goes
}

void FindDialog::Layout() {
  // The scaled client size grows by caption and frame for the window's current styles, so at 144
  // DPI the client area is 558 by 156 pixels.
  RECT frame{0, 0, Scale(kClientWidth), Scale(kClientHeight)};
  ::AdjustWindowRectEx(&frame, static_cast<DWORD>(::GetWindowLongW(hwnd(), GWL_STYLE)), FALSE,
                       static_cast<DWORD>(::GetWindowLongW(hwnd(), GWL_EXSTYLE)));
  ::SetWindowPos(hwnd(), nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  for (const ControlPlace& place : kControls)
    ::MoveWindow(::GetDlgItem(hwnd(), place.id), Scale(place.design.left), Scale(place.design.top),
                 Scale(place.design.right - place.design.left),
                 Scale(place.design.bottom - place.design.top), FALSE);
}

void FindDialog::ApplyLanguage() {
  ::SetWindowTextW(hwnd(), Text("TfrmFind").c_str());
  for (const ControlPlace& place : kControls)
    if (place.textKey) ::SetDlgItemTextW(hwnd(), place.id, Text(place.textKey).c_str());
}

void FindDialog::Show() {
  if (!placed_) {
    // Only the first Show centres on the owner; a later Show of a hidden dialog keeps its last
    // position but moves it onto a monitor if needed, and a visible dialog is not moved.
    win::CentreOn(hwnd(), ::GetWindow(hwnd(), GW_OWNER));
    placed_ = true;
  } else if (!Visible()) {
    win::KeepOnScreen(hwnd());
  }
  ::ShowWindow(hwnd(), SW_SHOW);
  ::SetForegroundWindow(hwnd());
  // The whole text is selected, so typing replaces the last search.
  HWND field = ::GetDlgItem(hwnd(), TextField);
  ::SetFocus(field);
  ::SendMessageW(field, EM_SETSEL, 0, -1);
}

void FindDialog::Hide() { ::ShowWindow(hwnd(), SW_HIDE); }

bool FindDialog::Visible() const { return ::IsWindowVisible(hwnd()) != FALSE; }

void FindDialog::KeepInFront() {
  // The flag stops re-entry: moving the owner below the dialog reports back and would call
  // KeepInFront again while this call still runs.
  if (!Visible() || keepingInFront_) return;
  keepingInFront_ = true;
  constexpr UINT kOrderOnly = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
  ::SetWindowPos(hwnd(), HWND_TOPMOST, 0, 0, 0, 0, kOrderOnly);
  // Raising the dialog alone leaves a topmost owner above it under Wine: the
  // owner goes right below it.
  if (HWND owner = ::GetWindow(hwnd(), GW_OWNER)) ::SetWindowPos(owner, hwnd(), 0, 0, 0, 0, kOrderOnly);
  keepingInFront_ = false;
}

FindRequest FindDialog::Request() const {
  FindRequest request;
  // Room for kMaxTextLength characters plus the terminating null.
  wchar_t text[kMaxTextLength + 1] = {};
  ::GetDlgItemTextW(hwnd(), TextField, text, kMaxTextLength + 1);
  request.text = text;
  // Down is anything but a checked Up, so with neither radio button checked the search goes down.
  request.down = ::IsDlgButtonChecked(hwnd(), UpButton) != BST_CHECKED;
  request.matchCase = ::IsDlgButtonChecked(hwnd(), MatchCaseBox) == BST_CHECKED;
  return request;
}

void FindDialog::SetRequest(const FindRequest& request) {
  ::SetDlgItemTextW(hwnd(), TextField, request.text.substr(0, kMaxTextLength).c_str());
  ::CheckDlgButton(hwnd(), MatchCaseBox, request.matchCase ? BST_CHECKED : BST_UNCHECKED);
  ::CheckRadioButton(hwnd(), UpButton, DownButton, request.down ? DownButton : UpButton);
}

void FindDialog::OnCommand(int id, int code) {
  // Only clicks count; notifications such as the edit field's changes are ignored.
  if (code != BN_CLICKED) return;
  if (id == FindNextButton) {
    const FindRequest request = Request();
    // An empty search text is dropped, so the callback never receives one.
    if (!request.text.empty() && onFind_) onFind_(request);
  } else if (id == CancelButton) {
    Hide();
  }
}

LRESULT FindDialog::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_CLOSE:
      Hide();
      return 0;
    case WM_DPICHANGED: {
      // lParam holds the rectangle Windows suggests for the new DPI; only its position is used,
      // since Layout computes the size from the new DPI.
      const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
      ::SetWindowPos(hwnd(), nullptr, suggested->left, suggested->top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      ApplyFont();
      Layout();
      return 0;
    }
    default:
      return Default(message, wParam, lParam);
  }
}

}  // namespace quilbo
