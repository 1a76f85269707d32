#include "inspector/button_edit.h"

#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "win/handles.h"
#include "win/subclass.h"

namespace quilbo {

namespace {

constexpr wchar_t kClassName[] = L"QuilboButtonEdit";
constexpr int kEditId = 1;
constexpr int kButtonId = 2;
constexpr UINT_PTR kSubclassId = 1;

}  // namespace

// The children and the tool tip (owned by this window) go with the window,
// which the base class destroys.
ButtonEdit::~ButtonEdit() = default;

bool ButtonEdit::Create(HWND parent, int id, Events events) {
  static const ATOM atom =
      RegisterWindowClass(kClassName, nullptr, nullptr, ::GetSysColorBrush(COLOR_WINDOW), 0);
  if (!atom && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
  events_ = std::move(events);
  if (!CreateWindowObject(0, kClassName, L"", WS_CHILD | WS_CLIPCHILDREN | WS_BORDER, 0, 0, 0, 0,
                          parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id))))
    return false;
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  edit_ = ::CreateWindowExW(0, WC_EDITW, L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, 0, 0, 0,
                            hwnd(), reinterpret_cast<HMENU>(kEditId), instance, nullptr);
  button_ = ::CreateWindowExW(0, WC_BUTTONW, L"", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 0, 0, 0,
                              hwnd(), reinterpret_cast<HMENU>(kButtonId), instance, nullptr);
  tooltip_ =
      ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                        WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, hwnd(), nullptr, instance, nullptr);
  if (!edit_ || !button_ || !tooltip_) return false;
  win::Subclass<&ButtonEdit::EditSubclassProc>(edit_, this, kSubclassId);
  // Long values wrap instead of running off the screen; line breaks show.
  ::SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, 600);
  ::SendMessageW(tooltip_, TTM_SETDELAYTIME, TTDT_AUTOPOP, 30000);
  AddTool(edit_);
  AddTool(button_);
  return true;
}

void ButtonEdit::AddTool(HWND tool) {
  TTTOOLINFOW info{};
  info.cbSize = sizeof info;
  info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  info.hwnd = hwnd();
  info.uId = reinterpret_cast<UINT_PTR>(tool);
  info.lpszText = const_cast<wchar_t*>(L"");
  ::SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
}

void ButtonEdit::SetText(const std::wstring& text) {
  ::SetWindowTextW(edit_, text.c_str());
  // A long value shows from its start.
  ::SendMessageW(edit_, EM_SETSEL, 0, 0);
  ::SendMessageW(edit_, EM_SCROLLCARET, 0, 0);
}

std::wstring ButtonEdit::Text() const {
  int length = ::GetWindowTextLengthW(edit_);
  std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1, L'\0');
  ::GetWindowTextW(edit_, buffer.data(), length + 1);
  return std::wstring(buffer.data());
}

void ButtonEdit::SetReadOnly(bool readOnly) {
  ::SendMessageW(edit_, EM_SETREADONLY, readOnly ? TRUE : FALSE, 0);
}

bool ButtonEdit::IsReadOnly() const {
  return (::GetWindowLongW(edit_, GWL_STYLE) & ES_READONLY) != 0;
}

void ButtonEdit::SetHint(const std::wstring& hint) {
  hint_ = hint;
  for (HWND tool : {edit_, button_}) {
    TTTOOLINFOW info{};
    info.cbSize = sizeof info;
    info.hwnd = hwnd();
    info.uId = reinterpret_cast<UINT_PTR>(tool);
    info.lpszText = const_cast<wchar_t*>(hint_.c_str());
    ::SendMessageW(tooltip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
  }
  if (hint_.empty()) ::SendMessageW(tooltip_, TTM_POP, 0, 0);
}

void ButtonEdit::SetFont(HFONT font) {
  for (HWND child : {edit_, button_, tooltip_})
    ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  Layout();
}

void ButtonEdit::SetButtonCaption(const std::wstring& caption) {
  ::SetWindowTextW(button_, caption.c_str());
}

void ButtonEdit::Layout() {
  RECT client{};
  ::GetClientRect(hwnd(), &client);
  int height = client.bottom;
  // A small square button, as wide as the edit is high but never wider than a
  // third of the field.
  int buttonWidth = std::min<int>(height + 2, client.right / 3);
  // A one-line edit draws its text at the top: centre the edit on the text's height.
  int textHeight = height;
  win::WindowDc dc(edit_);
  if (dc) {
    win::SelectGuard font(dc.get(),
                          reinterpret_cast<HFONT>(::SendMessageW(edit_, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics{};
    if (::GetTextMetricsW(dc.get(), &metrics)) textHeight = std::min<int>(height, metrics.tmHeight);
  }
  int top = (height - textHeight) / 2;
  ::MoveWindow(edit_, 2, top, client.right - buttonWidth - 2, height - top, TRUE);
  ::MoveWindow(button_, client.right - buttonWidth, 0, buttonWidth, height, TRUE);
}

LRESULT ButtonEdit::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      Layout();
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == kButtonId && HIWORD(wParam) == BN_CLICKED) {
        if (events_.onButton) events_.onButton();
        return 0;
      }
      break;
    case WM_CTLCOLORSTATIC:
      // A read-only edit is still a field to read from: keep the window colour.
      if (reinterpret_cast<HWND>(lParam) == edit_) {
        HDC dc = reinterpret_cast<HDC>(wParam);
        ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
        ::SetBkColor(dc, ::GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_WINDOW));
      }
      break;
    default:
      break;
  }
  return Default(message, wParam, lParam);
}

LRESULT ButtonEdit::EditSubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
      if (wParam == VK_RETURN) {
        if (events_.onEnter) events_.onEnter();
        return 0;
      }
      break;
    case WM_CHAR:
      // The character of a consumed Enter would only beep.
      if (wParam == L'\r' || wParam == L'\n') return 0;
      break;
    case WM_CONTEXTMENU: {
      POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      if (at.x == -1 && at.y == -1) {
        // From the keyboard: open at the edit's top-left corner.
        at = POINT{0, 0};
        ::ClientToScreen(hwnd, &at);
      }
      if (events_.onContextMenu && events_.onContextMenu(at)) return 0;
      break;
    }
    default:
      break;
  }
  return ::DefSubclassProc(hwnd, message, wParam, lParam);
}

}  // namespace quilbo
