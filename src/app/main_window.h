#pragma once
// The main window TfrmQuilbo: a second start finds the running instance by
// this window class name.
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/find_dialog.h"
#include "app/main_state.h"
#include "portable/list_export.h"
#include "tools/screenshot.h"
#include "win/glyph_bitmaps.h"
#include "win/file_manager.h"
#include "win/handles.h"
#include "win/language_switch.h"
#include "win/window_base.h"
#include "win/skin_switch.h"
#include "portable/settings_model.h"
#include "app/commands.h"

namespace quilbo {

class TfrmOI;
class WindowViews;
namespace tools {
class IconBar;
}
namespace win {
class Splitter;
}
namespace settings {
class SettingsStore;
class TrayIcon;
struct AppIcons;
}  // namespace settings

inline constexpr wchar_t kMainWindowClass[] = L"TfrmQuilbo";

inline constexpr UINT WM_AFTERCREATE = WM_USER + 299;
inline constexpr UINT WM_STARTPICK = WM_USER + 300;
inline constexpr UINT WM_ENDPICK = WM_USER + 301;
// Raises the find dialog above this window once an activation has settled.
inline constexpr UINT WM_KEEPFINDINFRONT = WM_USER + 302;

// Makes a window see-through to the given percent (100: opaque).
void ApplyOpacity(HWND window, int percent);

class TfrmQuilbo : public win::Window, public win::LanguageAware, public win::SkinAware {
 public:
  TfrmQuilbo();
  ~TfrmQuilbo() override;

  static bool RegisterClass();
  bool Create();
  // The inspector is created after the main window and lives as long.
  void SetInspector(TfrmOI* inspector) { inspector_ = inspector; }
  // Or it is made by `make` when it is first shown: a hidden inspector costs
  // the start nothing.
  void SetInspectorMaker(std::function<TfrmOI*()> make) { makeInspector_ = std::move(make); }
  // Keys of the main window go before its controls'.
  bool TranslateAccelerator(MSG* msg);
  // Each message of the thread's loop comes here first; true when it was
  // taken: the find dialog's keys, the main window's keys, and the release
  // of Alt after a key with Alt, which would otherwise leave the menu bar in
  // menu mode (the window never saw the key that came between).
  bool PreTranslateMessage(MSG* msg);
  WindowViews* Views() { return views_.get(); }
  const WindowViews* Views() const { return views_.get(); }

  // The view, the chosen window and the options; every change made through
  // its setters reaches the inspector, the buttons and the menus.
  MainWindowState& State() { return state_; }
  const MainWindowState& State() const { return state_; }
  // The inspector shows `window` now: the state follows without asking the inspector again.
  void OnInspectorChoseWindow(HWND window);
  // Sets every command's menu entries and buttons from the state: the one
  // place that enables and checks them.
  void UpdateCommandStates();
  // What the command's row says now; WM_COMMAND runs a command through
  // RunCommand, which does nothing (and says false) while it is disabled.
  bool CommandEnabled(unsigned id) const;
  bool RunCommand(unsigned id);

  // Received parameters (from the command line or a second start) take no effect.
  void OnParameter(const std::wstring& parameter);

  void ResetViewState();
  void ShowHourglass(bool on);
  // The hourglass is on: the window shows it wherever the pointer rests on
  // it, and what waits meanwhile is not started a second time.
  bool HourglassShown() const { return hourglass_; }

  // The first steps of every command that fills the general list (processes,
  // drivers, services): the mode, the pick timer stopped, ResetViewState, the
  // list page.
  void StartListCommand(TViewMode mode);

  // Choosing a window: every pick mode ends here. Null forgets the chosen
  // window and empties the tree.
  void SelectWindow(HWND handle);
  void SetRedraw(bool redraw);
  void ShowMousePosition();
  void ApplyLanguage() override;
  void ApplyLanguageTexts();

  // Child windows, for the views that fill them and for tests.
  HWND StandardToolbar() const { return toolbarStandard_; }
  HWND ListToolbar() const { return toolbarLists_; }
  HWND PickToolbar() const { return toolbarPick_; }
  HWND StatusBar() const { return statusBar_; }
  HWND Page(int index) const { return pages_[index]; }
  HMENU TreeMenu() const { return treeMenu_.get(); }
  HMENU WindowListMenu() const { return windowListMenu_.get(); }
  // The screenshot button's drop-down menu.
  HMENU ScreenshotMenu() const { return screenshotMenu_.get(); }
  // The icon bar and its splitter; null until the bar is first shown.
  tools::IconBar* IconBarWindow() const { return iconBar_.get(); }
  HWND IconBarSplitter() const;
  HMENU ProcessListMenu() const { return processListMenu_.get(); }
  HMENU DriverListMenu() const { return driverListMenu_.get(); }
  HMENU ServiceListMenu() const { return serviceListMenu_.get(); }
  // The page the views show (2, the window list, before they exist).
  int ActivePage() const;

  // ---- What the commands do (their tables call these) ----
  // Settings and appearance (setting_commands.cpp).
  void ToggleInspector();
  void ShowOrHideInspector();
  // The inspector is made and visible: the "Objekt Inspector" entry's check mark.
  bool InspectorShown() const;
  void SetOpacity(int percent);
  void ToggleOption(ViewOption option);
  // The settings file of this run (main_window_settings.cpp); without one the
  // location entries stay disabled and nothing is written at close.
  void UseSettings(settings::SettingsStore* store) { settingsStore_ = store; }
  const settings::SettingsStore* SettingsStoreInUse() const { return settingsStore_; }
  // Before Create: the language and options the window is built with, so
  // that applying the settings later finds them in place and redraws nothing.
  void PresetSettings(const Settings& loaded);
  // At start, once the inspector exists: the options in the file's order.
  void ApplySettings(const Settings& loaded);
  // The options as the settings file keeps them.
  Settings CurrentSettings() const;
  void ChooseSettingsLocation(SettingsLocation clicked);
  // A skin from the Skin menu: the tree is emptied, every window repaints.
  void ChooseSkin(int index);
  void ApplySkin() override;
  void ShowAbout();
  // The window search dialog; the window it hands back becomes the chosen one.
  void ShowWindowSearchDialog();
  // The icon beside the program and the tray icon, where the desk has a tray.
  void SetUpIconAndTray();
  // Minimising hides the window into the tray where the icon is shown; false otherwise.
  bool MinimizeToTray();
  // The tray icon, where the desk has a notification area; else null.
  settings::TrayIcon* Tray() const { return tray_.get(); }
  // Views (view_commands.cpp, main_window_pick.cpp).
  void ShowWindowListCommand();
  // F6, or Shift+F6 for the windows by process and thread.
  void ShowWindowTreeCommand(bool byProcess = false);
  void EnterPickMode(unsigned button, bool mouseDown);
  void EnterNextPickMode();
  // F7, F8, F9 and F5 there: the processes, drivers or services, rebuilt
  // from scratch on the general list.
  void ShowSystemList(TViewMode mode);
  // "Datei lokalisieren...": Explorer on the selected process or driver row's file.
  void LocateSelectedFile();
  // "Service starten" / "Stop Service" on the selected row's service; the
  // window keeps painting while it waits, a failure is said with the reason.
  void ChangeSelectedService(bool start);
  // Explorer's arguments go here instead of to Explorer; tests record them.
  void SetFileManagerLauncher(win::FileManagerLauncher launch) { launchFileManager_ = std::move(launch); }
  // Actions (action_commands.cpp).
  void CopyWindowFact(unsigned id);
  // "Fenster schließen": WM_CLOSE, then the process when the window stays;
  // a child control only after the user said yes.
  void CloseListedWindow(HWND window);
  void ShowChildWindows();
  // "Prozess beenden": ends every process with the selected row's file name.
  void TerminateSelectedProcess();
  // Ctrl+G: the script that finds the current window, shown in the viewer and run.
  void acCodeGeneratorExecute();
  // Tools (tool_commands.cpp): the colour picker, modal, with the pick timer
  // stopped while it is open.
  void OpenColourPicker();
  // The icon bar (main_window_icon_bar.cpp): with its option on, shows the
  // bar with the icons of the current window.
  void UpdateIconBar();

  // The content viewer's openers (main_window_viewer.cpp): the system
  // information, modal; a text in the editor page, modeless.
  void OpenSystemInformation();
  // A picture of the list's selected row's window or of the current window,
  // to the clipboard or modally on the viewer's image page.
  void tbtnScreenShotClick(tools::ScreenshotDestination destination);
  void ViewTextInViewer(const std::wstring& caption, const std::wstring& text);
  // "Control Text auslesen": reads the tree's focused control with the
  // command's reader and opens the viewer on it, modal; an error ends the
  // command with the error box and no viewer.
  void ReadControlText(unsigned command);
  // The pick mode "Unter der Maus" over a browser window: the HTML element
  // under the cursor as property rows on the list page (main_window_browser.cpp).
  void ShowElementUnderMouse(HWND window);
  // Refills the process list after a process was ended (given by the list's filler).
  void SetProcessListRefresher(std::function<void()> refresh) { refreshProcessList_ = std::move(refresh); }

  // Save, copy and find of the shown view (export_commands.cpp).
  void acSaveExecute();
  // What Save writes once the name is chosen; tests call it without the dialog.
  void SaveViewToFile(std::wstring path);
  void tbMenuCopyToClipBoardClick();
  void tbMenuSearchClick();
  void FindNextOrAsk();
  void FindAgain();
  // One Find with the dialog's direction and case options.
  void Find(const std::wstring& text);
  void SetFindOptions(bool down, bool matchCase);
  // Where the next list search starts and the text it looked for last.
  size_t FindIndex() const { return findState_.FFindIndex; }
  std::wstring LastFindText() const;
  void SaveTreeAsHtml(const std::wstring& path);
  // The modeless find dialog, for the message loop; null while it is not shown.
  HWND FindDialogWindow() const {
    return findDialog_ && findDialog_->Visible() ? findDialog_->hwnd() : nullptr;
  }
  // Opens a saved HTML document (the system's browser) and says what was not
  // found (a message box); tests put their own in.
  void SetDocumentOpener(std::function<void(const std::wstring& path)> open) { openDocument_ = std::move(open); }
  void SetMessageSink(std::function<void(const std::wstring& message)> show) { showMessage_ = std::move(show); }
  // A yes/no question (a message box); tests answer it themselves.
  void SetQuestionSink(std::function<bool(const std::wstring& question)> ask) { askUser_ = std::move(ask); }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  LRESULT PickToolbarProc(HWND toolbar, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT StatusBarProc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam);
  void OnCreate();
  void OnSize();
  void OnCommand(unsigned id);
  LRESULT OnNotify(NMHDR* header);
  LRESULT OnCopyData(const COPYDATASTRUCT* data);
  void OnMoving(RECT* proposed);
  void OnDpiChanged(UINT dpi, const RECT* suggested);
  void OnStateChange(MainWindowState::Change change);
  void OnTimer();
  // Starts or stops the pick timer as the state needs it: the following
  // modes look every tick, and the mouse position shows in every view while
  // its option and the status bar are on; never during a drag.
  void UpdatePickTimer();
  void PausePickTimer(bool paused);
  LRESULT OnDropDown(const NMTOOLBARW& button);

  // The icon bar (main_window_icon_bar.cpp).
  void ShowIconBar(bool shown);
  void RevealIconBar();
  // Places the bar and its splitter at the right of the client area between
  // `top` and `bottom`; returns where the pages end.
  int PlaceIconBar(int right, int top, int bottom);
  void OnIconSplitterMove(int left);
  void SaveSettingsAtClose();

  // Pick modes (main_window_pick.cpp).
  void OnStartPick();
  void OnEndPick();
  void OnDragMove();
  void OnCaptureChanged();
  void ShowPickFrame(HWND window);
  bool IsOwnWindow(HWND window) const;
  void ShowPage(int index);
  // A modal tool (colour picker, window search) runs with the pick timer
  // stopped; the timer runs again afterwards.
  void WithPickTimerStopped(const std::function<void()>& showModal);
  // The inspector the settings kept open, shown once the window stands at its place.
  void ReopenInspectorAtStart();
  // The finder button shows no glyph while its cross-hair is in the user's hand.
  void ShowFinderGlyph(bool shown);
  // The finder puts the tree's header away; the end of a drag, the next mouse
  // move over the window or the next view brings it back.
  void HideTreeHeader();
  void ShowTreeHeaderAgain();
  // The pressed mode button's caption is bold.
  LRESULT OnPickBarCustomDraw(NMTBCUSTOMDRAW* draw);
  HFONT BoldCaptionFont();

  void CreateBars();
  void CreateStatusBar();
  void CreatePages();
  void RebuildImages();
  // The pick bar's buttons and its band follow "Kleine Toolbar-Icons".
  void SizePickButtons();
  void FitPickBand();
  void SetHintPauseOfMadeTooltips();
  void LayOutAtFirstShow();
  void ApplyFont();
  void ApplyOption(ViewOption option);
  void ShowContextMenu(int page);
  HWND BarWindow(BarId bar) const;
  HMENU MenuWindow(MenuId menu) const;
  TreeTable ShownTreeTable() const;
  ListContent ShownListContent() const;
  void FindInTree(const std::wstring& text);
  void ShowNotFound(const std::wstring& text);
  void Say(const std::wstring& message);
  bool Ask(const std::wstring& question);
  void ShowToolbar(HWND toolbar, bool visible);
  int Scale(int pixels) const;

  // The pick timer (Timer1): what it drives looks every 40 ms.
  static constexpr UINT_PTR kPickTimer = 1;
  static constexpr UINT kPickTimerMs = 40;

  // The inspector, made now if it was not yet; nullptr without one.
  TfrmOI* MadeInspector();
  TfrmOI* inspector_ = nullptr;
  std::function<TfrmOI*()> makeInspector_;
  std::unique_ptr<WindowViews> views_;
  HMENU menu_ = nullptr;  // kept while a drag takes the menu bar away
  win::UniqueMenu treeMenu_;
  win::UniqueMenu windowListMenu_;
  win::UniqueMenu screenshotMenu_;
  win::UniqueMenu processListMenu_;
  win::UniqueMenu driverListMenu_;
  win::UniqueMenu serviceListMenu_;
  win::UniqueAccelerators accelerators_;
  HWND rebar_ = nullptr;
  HWND toolbarStandard_ = nullptr;
  HWND toolbarLists_ = nullptr;
  HWND toolbarPick_ = nullptr;
  HWND statusBar_ = nullptr;
  HWND pages_[3] = {};
  UINT dpi_ = 96;
  win::UniqueFont font_;
  // The bars' pictures and the glyph size they were drawn at.
  win::GlyphImageLists imagesStandard_;
  win::GlyphImageLists imagesPick_;
  int standardGlyphSize_ = 0;
  int pickGlyphSize_ = 0;
  HCURSOR savedCursor_ = nullptr;
  bool hourglass_ = false;
  MainWindowState state_;
  bool timerBusy_ = false;  // the pick timer's tick is running
  bool inspectorBusy_ = false;  // the inspector is showing a window; it needs no second call
  // Set while several state changes are made in a row; the command states
  // are then set once, after the last.
  bool commandStatesDeferred_ = false;
  // Laying out a window nobody sees is wasted: the options applied at start
  // each changed the layout. Until the first show the layout waits for it.
  bool shownOnce_ = false;
  std::function<void()> refreshProcessList_;
  std::function<void(const std::wstring&)> openDocument_;
  std::function<void(const std::wstring&)> showMessage_;
  std::function<bool(const std::wstring&)> askUser_;
  win::FileManagerLauncher launchFileManager_;
  ListFindState findState_;
  settings::SettingsStore* settingsStore_ = nullptr;
  std::unique_ptr<settings::AppIcons> appIcons_;
  std::unique_ptr<settings::TrayIcon> tray_;

  // Drag state of the finder.
  int FSavedHeight = 0;
  std::wstring FSavedCaption;
  LONG savedStyle_ = 0;
  bool inDragMove_ = false;
  bool reopenInspector_ = false;
  bool altKeyUsed_ = false;  // a key with Alt ran a command since Alt went down
  // The pick timer runs while the state needs it (UpdatePickTimer); a tool
  // that hides the window pauses it.
  bool pickTimerOn_ = false;
  bool pickTimerPaused_ = false;
  win::UniqueCursor finderCursor_;
  // The bold form of font_, made again when font_ changes (DPI).
  win::UniqueFont boldFont_;
  HFONT boldFontBase_ = nullptr;
  // The frame shown around the window under the finder, a window of our own.
  HWND pickFrame_ = nullptr;

  // The icon bar at the right of the pages, its splitter and its width at 96 DPI.
  std::unique_ptr<tools::IconBar> iconBar_;
  std::unique_ptr<win::Splitter> iconSplitter_;
  bool iconBarShown_ = false;
  int iconBarWidth_ = 0;

  // The find dialog, made when first opened; the text and options of the last Find.
  std::unique_ptr<FindDialog> findDialog_;
  FindRequest findRequest_;
};

}  // namespace quilbo
