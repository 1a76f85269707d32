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

#include "portable/list_export.h"
#include "win/glyph_bitmaps.h"
#include "win/handles.h"
#include "win/language_switch.h"
#include "win/window_base.h"

namespace quilbo {

class TfrmOI;
class WindowViews;

inline constexpr wchar_t kMainWindowClass[] = L"TfrmQuilbo";

// What the client area shows; refresh, save, copy and search go by it.
enum class TViewMode {
  vmProcesses,
  vmDrivers,
  vmServices,
  vmWindowList,
  vmWindowTree,
  vmPickWindow,
  vmForeground,
  vmFollowFocus,
  vmUnderMouse,
};

inline constexpr UINT WM_AFTERCREATE = WM_USER + 299;
inline constexpr UINT WM_STARTPICK = WM_USER + 300;
inline constexpr UINT WM_ENDPICK = WM_USER + 301;

class TfrmQuilbo : public win::Window, public win::LanguageAware {
 public:
  TfrmQuilbo();
  ~TfrmQuilbo() override;

  static bool RegisterClass();
  bool Create();
  // The inspector is created after the main window and lives as long.
  void SetInspector(TfrmOI* inspector) { inspector_ = inspector; }
  // Keys of the main window go before its controls'.
  bool TranslateAccelerator(MSG* msg);
  WindowViews* Views() const { return views_.get(); }

  // Received parameters (from the command line or a second start) take no effect.
  void OnParameter(const std::wstring& parameter);

  void ResetViewState();
  void ShowHourglass(bool on);

  // The first steps of every command that fills the general list (processes,
  // drivers, services): the mode, the pick timer stopped, ResetViewState, the
  // list page, the command's own list button pressed.
  void StartListCommand(TViewMode mode, unsigned listButton);

  // Choosing a window: every pick mode ends here.
  void SelectWindow(HWND handle);
  void UpdateCodeGeneratorState();
  // Ctrl+G: the script that finds FCurrentHandle, shown in the viewer and run.
  void acCodeGeneratorExecute();
  void SetRedraw(bool redraw);
  void ShowMousePosition();
  void ApplyLanguage() override;
  void ApplyLanguageTexts();

  // Shared state of the main window.
  TViewMode FViewMode = TViewMode::vmWindowList;
  HWND FCurrentHandle = nullptr;
  HWND FLastHandle = reinterpret_cast<HWND>(1);
  POINT FLastMousePos{-1, -1};
  uint32_t FOwnProcessID = 0;
  bool FDragging = false;
  bool FTimerBusy = false;
  bool FSaveSettings = false;

  // Child windows, for the views that fill them and for tests.
  HWND StandardToolbar() const { return toolbarStandard_; }
  HWND ListToolbar() const { return toolbarLists_; }
  HWND PickToolbar() const { return toolbarPick_; }
  HWND StatusBar() const { return statusBar_; }
  HWND Page(int index) const { return pages_[index]; }
  // The page the views show (2, the window list, before they exist).
  int ActivePage() const;

  // "Prozess beenden": ends every process with the selected row's file name.
  void Prozessbeenden1Click();

  // The content viewer's openers (main_window_viewer.cpp): the system
  // information, modal; a text in the editor page, modeless.
  void SystemInformationSpy1Click();
  void ViewTextInViewer(const std::wstring& caption, const std::wstring& text);
  // "Control Text auslesen": reads the tree's focused control with the
  // command's reader and opens the viewer on it, modal; an error ends the
  // command with the error box and no viewer.
  void ReadControlText(unsigned command);
  // The pick mode "Unter der Maus" over a browser window: the HTML element
  // under the cursor as property rows on the list page (main_window_browser.cpp).
  void ShowElementUnderMouse(HWND window);
  // Refills the process list after a process was ended (set by the list's filler).
  std::function<void()> refreshProcessList;

  // Save, copy and find of the shown view (main_window_export.cpp).
  void acSaveExecute();
  // What Save writes once the name is chosen; tests call it without the dialog.
  void SaveViewToFile(std::wstring path);
  void tbMenuCopyToClipBoardClick();
  void tbMenuSearchClick();
  void Action2Execute();
  void FindDialog1Find();
  // One Find with the dialog's direction and case options.
  void Find(const std::wstring& text);
  void SetFindOptions(bool down, bool matchCase);
  int FindInListView(HWND list, const std::wstring& text, int column);
  void FindInTree(const std::wstring& text);
  void SaveTreeAsHtml(const std::wstring& path);
  // The modeless find dialog, for the message loop; null while closed.
  HWND FindDialogWindow() const { return findDialog_; }
  size_t FFindIndex = 0;
  std::wstring FLastFindText;
  // Opens a saved HTML document (the system's browser) and says what was not
  // found (a message box); tests put their own in.
  std::function<void(const std::wstring& path)> openDocument;
  std::function<void(const std::wstring& message)> showMessage;

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  static LRESULT CALLBACK PickToolbarProc(HWND toolbar, UINT message, WPARAM wParam, LPARAM lParam,
                                          UINT_PTR id, DWORD_PTR self);
  void OnCreate();
  void OnSize();
  void OnCommand(unsigned id);
  LRESULT OnNotify(NMHDR* header);
  LRESULT OnCopyData(const COPYDATASTRUCT* data);
  void OnMoving(RECT* proposed);
  void OnDpiChanged(UINT dpi, const RECT* suggested);
  void OnTimer();

  // Pick modes (main_window_pick.cpp).
  void EnterPickMode(unsigned button, bool mouseDown);
  void OnStartPick();
  void OnEndPick();
  void OnDragMove();
  void OnCaptureChanged();
  bool IsOwnWindow(HWND window) const;
  unsigned PressedModeButton() const;
  void PressModeButton(unsigned button);
  void ShowPage(int index);

  void CreateBars();
  void CreateStatusBar();
  void CreatePages();
  void RebuildImages();
  void ApplyFont();
  void SetMenuCheck(unsigned id, bool checked);
  bool MenuChecked(unsigned id) const;
  void ToggleInspector();
  void ShowWindowListCommand();
  void ShowContextMenu(int page);
  void CopyWindowFact(unsigned id);
  void ShowWindowTreeCommand();
  HWND ShownList() const;
  TreeTable ShownTreeTable() const;
  LRESULT OnFindMessage(const FINDREPLACEW* request);
  void ShowNotFound(const std::wstring& text);
  static LRESULT CALLBACK StatusBarProc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam,
                                        UINT_PTR id, DWORD_PTR self);
  void ShowToolbar(HWND toolbar, bool visible);
  void SetTransparency(unsigned id);
  int Scale(int pixels) const;

  // The pick timer (Timer1): what it drives looks every 40 ms.
  static constexpr UINT_PTR kPickTimer = 1;
  static constexpr UINT kPickTimerMs = 40;

  TfrmOI* inspector_ = nullptr;
  std::unique_ptr<WindowViews> views_;
  HMENU menu_ = nullptr;  // kept while a drag takes the menu bar away
  win::UniqueMenu treeMenu_;
  win::UniqueMenu windowListMenu_;
  bool treeHasMenu_ = true;  // the window list takes the tree's menu away, the pick modes give it back
  win::UniqueAccelerators accelerators_;
  HWND rebar_ = nullptr;
  HWND toolbarStandard_ = nullptr;
  HWND toolbarLists_ = nullptr;
  HWND toolbarPick_ = nullptr;
  HWND statusBar_ = nullptr;
  HWND chkInvisible_ = nullptr;
  HWND chkExpandAll_ = nullptr;
  HWND pages_[3] = {};
  UINT dpi_ = 96;
  win::UniqueFont font_;
  win::UniqueImageList imagesStandard_;
  win::UniqueImageList imagesPick_;
  win::UniqueImageList imagesStandardDisabled_;
  win::UniqueImageList imagesPickDisabled_;
  HCURSOR savedCursor_ = nullptr;

  // Drag state of the finder.
  int FSavedHeight = 0;
  std::wstring FSavedCaption;
  LONG savedStyle_ = 0;
  bool inDragMove_ = false;
  bool timerRunning_ = true;
  win::UniqueCursor finderCursor_;

  // The find dialog keeps pointing at its request and text while it is open.
  static const UINT kFindMessage;
  HWND findDialog_ = nullptr;
  FINDREPLACEW findRequest_{sizeof(FINDREPLACEW), nullptr, nullptr, FR_DOWN | FR_HIDEWHOLEWORD, nullptr, nullptr, 0, 0, 0, nullptr, nullptr};
  wchar_t findText_[256] = {};
};

}  // namespace quilbo
