/*
 * Puts one icon with a two-entry popup menu into the notification area, through a hidden top-level
 * window whose messages HandleMessage dispatches. Icon clicks go through OnNotify to the show
 * action or the menu, and menu picks arrive as WM_COMMAND and run the show or quit action. Show
 * must run before the icon exists; shown_ then decides whether SetIcon updates it, whether it is
 * added again after the shell's TaskbarCreated broadcast, and whether the destructor removes it.
 * AnimateToTray, with TrayRect as its target, draws the caption flying between a window and the
 * tray.
 */
#include "settings/tray_icon.h"

#include <shellapi.h>

#include <optional>

#include "portable/texts/texts.h"
#include "portable/tray_geometry.h"
#include "win/unicode.h"

namespace quilbo::settings {

namespace {

// Registered once per process by the first constructor; each TrayIcon's hidden window is of this
// class.
constexpr wchar_t kClassName[] = L"QuilboTrayIcon";

// The fields that name the icon to the shell (owner window plus kIconId); every NIM_ADD,
// NIM_MODIFY and NIM_DELETE starts from this so the three calls address the same icon.
NOTIFYICONDATAW IconData(HWND owner) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = owner;
  data.uID = TrayIcon::kIconId;
  return data;
}

// The screen rectangle to animate toward: the notification area's own window when the taskbar has
// one, otherwise a corner derived from the taskbar's position, otherwise nothing.
std::optional<RECT> TrayRect() {
  if (HWND tray = ::FindWindowW(L"Shell_TrayWnd", nullptr)) {
    RECT r{};
    HWND notify = ::FindWindowExW(tray, nullptr, L"TrayNotifyWnd", nullptr);
    if (notify && ::GetWindowRect(notify, &r)) return r;
  }
  // Fallback for taskbars without a "TrayNotifyWnd" child: SHAppBarMessage reports the taskbar's
  // rectangle, and a zero return means no taskbar is known.
  APPBARDATA bar{};
  bar.cbSize = sizeof bar;
  if (!::SHAppBarMessage(ABM_GETTASKBARPOS, &bar)) return std::nullopt;
  // Converts between the Win32 RECT and the portable Rect so the corner rule can be computed from
  // the taskbar rectangle and the primary screen's size; an empty result ends the animation.
  std::optional<Rect> corner =
      TrayRectFromTaskbar({bar.rc.left, bar.rc.top, bar.rc.right, bar.rc.bottom},
                          ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
  if (!corner) return std::nullopt;
  return RECT{corner->left, corner->top, corner->right, corner->bottom};
}

}  // namespace

// Reads the system's minimise-animation setting first, so nothing is drawn when it is off or
// cannot be read.
void AnimateToTray(HWND window, bool towardTray) {
  // The user's choice stands: where minimising is not animated, neither is this.
  ANIMATIONINFO animation{};
  animation.cbSize = sizeof animation;
  if (!::SystemParametersInfoW(SPI_GETANIMATION, sizeof animation, &animation, 0) ||
      !animation.iMinAnimate)
    return;
  std::optional<RECT> tray = TrayRect();
  RECT bounds{};
  // Without a target rectangle or the window's own bounds there is nothing to animate between, so
  // the call silently does nothing.
  if (!tray || !::GetWindowRect(window, &bounds)) return;
  // The same call serves both directions by swapping the from and to rectangles: window to tray
  // when hiding, tray to window when restoring.
  if (towardTray)
    ::DrawAnimatedRects(window, IDANI_CAPTION, &bounds, &*tray);
  else
    ::DrawAnimatedRects(window, IDANI_CAPTION, &*tray, &bounds);
}

// Builds the window, the menu and its captions in that order, since ApplyLanguage needs the menu
// to exist.
TrayIcon::TrayIcon(Actions actions) : actions_(std::move(actions)) {
  // A function-local static, so the window class is registered only on the first construction and
  // later instances reuse it.
  static const ATOM atom = RegisterWindowClass(kClassName, nullptr, nullptr, nullptr);
  (void)atom;
  // RegisterWindowMessageW returns 0 on failure; HandleMessage checks for that so a zero id never
  // matches an ordinary message.
  taskbarCreated_ = ::RegisterWindowMessageW(L"TaskbarCreated");
  // A hidden top-level window: message-only windows miss the shell's
  // "TaskbarCreated" broadcast, after which the icon must be added again.
  CreateWindowObject(WS_EX_TOOLWINDOW, kClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr);
  // Both entries start with empty text and are captioned by ApplyLanguage; the show entry is made
  // the default item so it is drawn bold.
  menu_.reset(::CreatePopupMenu());
  ::AppendMenuW(menu_.get(), MF_STRING, kShowCommand, L"");
  ::AppendMenuW(menu_.get(), MF_STRING, kQuitCommand, L"");
  ::SetMenuDefaultItem(menu_.get(), kShowCommand, FALSE);
  ApplyLanguage();
}

// Removes the icon only if Show succeeded; otherwise the shell was never told about it.
TrayIcon::~TrayIcon() {
  if (shown_) {
    NOTIFYICONDATAW data = IconData(hwnd());
    ::Shell_NotifyIconW(NIM_DELETE, &data);
  }
}

// Looks for the taskbar window first; without it there is no notification area at all.
bool TrayIcon::IsTrayPresent() {
  HWND tray = ::FindWindowW(L"Shell_TrayWnd", nullptr);
  if (!tray) return false;
  if (::FindWindowExW(tray, nullptr, L"TrayNotifyWnd", nullptr)) return true;
  // Wine's shell desktop draws the icons inside its taskbar, which has no
  // such child; the hidden, empty taskbar of Wine's plain desktop shows them
  // nowhere.
  RECT bounds{};
  return ::IsWindowVisible(tray) && ::GetWindowRect(tray, &bounds) && bounds.right > bounds.left &&
         bounds.bottom > bounds.top;
}

// The icon is remembered even when there is no tray, so a later SetIcon keeps icon_ current;
// shown_ stays false and no re-add or removal happens.
bool TrayIcon::Show(HICON icon) {
  icon_ = icon;
  if (!IsTrayPresent()) return false;
  shown_ = AddIcon();
  return shown_;
}

// Adds the icon with its callback message and tooltip; also used to put it back after the shell
// restarts, so it reads the current icon_ rather than a parameter.
bool TrayIcon::AddIcon() {
  NOTIFYICONDATAW data = IconData(hwnd());
  data.uFlags = NIF_ICON | NIF_MESSAGE | NIF_TIP;
  data.uCallbackMessage = kNotifyMessage;
  data.hIcon = icon_;
  // lstrcpynW limits the tip to the szTip buffer, truncating and terminating longer text.
  lstrcpynW(data.szTip, L"Quilbo", static_cast<int>(std::size(data.szTip)));
  return ::Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
}

// Stores the new icon first, so a later re-add after a shell restart shows it even while the icon
// is not shown now.
void TrayIcon::SetIcon(HICON icon) {
  icon_ = icon;
  if (!shown_) return;
  NOTIFYICONDATAW data = IconData(hwnd());
  data.uFlags = NIF_ICON;
  data.hIcon = icon_;
  ::Shell_NotifyIconW(NIM_MODIFY, &data);
}

// Animates before hiding, because the animation reads the window's rectangle while it is still on
// screen.
void TrayIcon::MinimizeToTray(HWND window) {
  AnimateToTray(window, true);
  ::ShowWindow(window, SW_HIDE);
}

// A minimised window is restored first so it comes back at its normal size; SW_SHOW then unhides a
// window hidden by MinimizeToTray.
void TrayIcon::RestoreFromTray(HWND window) {
  if (::IsIconic(window)) ::ShowWindow(window, SW_RESTORE);
  ::ShowWindow(window, SW_SHOW);
  ::SetForegroundWindow(window);
}

// Rewrites both captions from the current language's texts by command id; called from the
// constructor and again on each language switch.
void TrayIcon::ApplyLanguage() {
  const struct {
    UINT command;
    const char* key;
  } entries[] = {{kShowCommand, "TrayShow"}, {kQuitCommand, "TrayQuit"}};
  for (const auto& entry : entries) {
    const std::wstring caption = win::Widen(texts::kMainWindow.Text(entry.key));
    ::ModifyMenuW(menu_.get(), entry.command, MF_BYCOMMAND | MF_STRING, entry.command,
                  caption.c_str());
  }
}

// The menu opens at the cursor position, since the shell's notification passes no coordinates
// here.
void TrayIcon::ShowMenu() {
  POINT at{};
  ::GetCursorPos(&at);
  // Without the foreground the menu would not close on a click elsewhere.
  ::SetForegroundWindow(hwnd());
  ::TrackPopupMenu(menu_.get(), TPM_RIGHTBUTTON, at.x, at.y, 0, hwnd(), nullptr);
  ::PostMessageW(hwnd(), WM_NULL, 0, 0);
}

// The low word of the notification's lParam is the mouse message from the icon; any other event is
// ignored.
void TrayIcon::OnNotify(LPARAM event) {
  switch (LOWORD(event)) {
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
      if (actions_.show) actions_.show();
      break;
    case WM_RBUTTONUP:
    case WM_CONTEXTMENU:
      ShowMenu();
      break;
  }
}

// The notification message, the shell's restart broadcast and menu commands are handled here;
// everything else goes to the default handling.
LRESULT TrayIcon::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kNotifyMessage) {
    OnNotify(lParam);
    return 0;
  }
  // After the shell restarts every icon is gone, so an icon shown before is added again with the
  // current icon_.
  if (message == taskbarCreated_ && taskbarCreated_ != 0) {
    if (shown_) AddIcon();
    return 0;
  }
  // The low word of wParam is the menu command id; either action may be unset, in which case the
  // pick does nothing.
  if (message == WM_COMMAND) {
    const UINT command = LOWORD(wParam);
    if (command == kShowCommand && actions_.show) actions_.show();
    if (command == kQuitCommand && actions_.quit) actions_.quit();
    return 0;
  }
  return Default(message, wParam, lParam);
}

}  // namespace quilbo::settings
