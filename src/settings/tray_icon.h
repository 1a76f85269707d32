#pragma once
// The icon in the notification area with its menu (" Quilbo &anzeigen",
// " Quilbo &beenden"), showing the main window on a click, and the main
// window's minimise-to-tray with its animation.
#include <windows.h>

#include <functional>
#include <string>

#include "win/handles.h"
#include "win/language_switch.h"
#include "win/window_base.h"

namespace quilbo::settings {

class TrayIcon : public win::Window, public win::LanguageAware {
 public:
  struct Actions {
    std::function<void()> show;  // icon click and the first menu entry
    std::function<void()> quit;  // the second menu entry
  };
  // Menu commands, also for tests that drive the menu without a click.
  static constexpr UINT kShowCommand = 1;
  static constexpr UINT kQuitCommand = 2;
  static constexpr UINT kNotifyMessage = WM_APP + 40;
  static constexpr UINT kIconId = 1;  // the icon's number beside hwnd() for the shell

  explicit TrayIcon(Actions actions);
  ~TrayIcon() override;

  // Whether the desk has a notification area: a "Shell_TrayWnd" holding a
  // "TrayNotifyWnd", or a visible "Shell_TrayWnd" that draws the icons
  // itself (Wine's shell desktop). Where it has none, the caller hides its
  // tray entries and minimising stays the ordinary kind.
  static bool IsTrayPresent();

  // Puts the icon into the notification area; false where there is none or
  // the shell refused. The icon stays until the object goes, and comes back
  // when the shell restarts.
  bool Show(HICON icon);
  bool Shown() const { return shown_; }
  void SetIcon(HICON icon);

  // Hides the window, drawing its caption toward the tray where the system
  // animates minimising; and back, shown normally and brought to the front.
  void MinimizeToTray(HWND window);
  void RestoreFromTray(HWND window);

  HMENU Menu() const { return menu_.get(); }
  void ApplyLanguage() override;

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  bool AddIcon();
  void OnNotify(LPARAM event);
  void ShowMenu();

  Actions actions_;
  win::Unique<win::MenuTraits> menu_;
  HICON icon_ = nullptr;
  UINT taskbarCreated_ = 0;
  bool shown_ = false;
};

// The caption of the window flies toward the notification area (or its
// corner beside the taskbar) when the system animates minimising; nothing
// when it does not, or when there is no tray to aim at.
void AnimateToTray(HWND window, bool towardTray);

}  // namespace quilbo::settings
