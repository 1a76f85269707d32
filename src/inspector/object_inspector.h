#pragma once
// The object inspector TfrmOI: a small tool window that shows the properties
// of one window as names and values, and edits its text, visibility and
// enabled state in place.
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "inspector/button_edit.h"
#include "core/accessible_objects.h"
#include "inspector/fact_page.h"
#include "win/handles.h"
#include "win/language_switch.h"
#include "win/skin_switch.h"
#include "win/window_base.h"

namespace quilbo {

class TfrmOI : public win::Window, public win::LanguageAware, public win::SkinAware {
 public:
  struct Host {
    HWND mainWindow = nullptr;  // for "on show" placement and docking
    // InspectWindow sets the main window's FCurrentHandle through this.
    std::function<void(HWND)> setCurrentHandle;
    // Opens the content viewer on a text, captioned with the row's name. Until
    // a host provides it, "Text im Editor betrachten..." stays disabled.
    std::function<void(const std::wstring& caption, const std::wstring& text)> viewText;
    // Starts the file manager with these arguments; empty runs explorer.exe.
    std::function<void(const std::wstring& arguments)> showInFileManager;
  };

  // How a row can be edited.
  enum class Kind { Edit, Text, Integer, Boolean, Boolean2, Process };
  static constexpr int kRowCount = 14;
  static constexpr int kCaptionRow = 0;
  static constexpr int kVisibleRow = 8;
  static constexpr int kEnabledRow = 9;
  static constexpr int kProcessPathRow = 11;

  // Menu command identifiers (the inspector's block).
  static constexpr UINT kCmdCopyValue = 3101;
  static constexpr UINT kCmdViewText = 3102;
  static constexpr UINT kCmdFontInfo = 3103;
  static constexpr UINT kCmdCopyRow = 3104;
  static constexpr UINT kCmdCopyPage = 3105;

  // The pages beside "Allgemein", by their tab index.
  static constexpr int kStylesPage = 1;
  static constexpr int kClassPage = 2;
  static constexpr int kProcessPage = 3;
  static constexpr int kAccessibilityPage = 4;
  static constexpr int kPageCount = 5;

  TfrmOI() = default;
  ~TfrmOI() override;

  // Created hidden, a tool window always on top, 274 x 315 client pixels at 96 dpi.
  bool Create(const Host& host);
  // Fills the rows for the window; a handle of 0 changes nothing.
  void InspectWindow(HWND handle);
  // The Accessibility page also shows the accessible object at this screen
  // point while `window` is inspected (the pick modes that follow the mouse).
  void InspectAccessibleAt(HWND window, POINT point);
  bool IsSticky() const;
  // Glued to the main window's right edge, or to its left edge when the
  // right has no room, and always kept on the main window's monitor.
  void DockBeside(const RECT& mainWindow);
  static POINT DockedPlace(const RECT& mainWindow, SIZE size, const RECT& workArea);
  // Shows a page as its tab does; a fact page is read then if it is not yet
  // filled for the inspected window.
  void SelectPage(int index);
  void ApplyLanguage() override;
  // The list, the tabs and the background in the current skin's colours.
  void ApplySkin() override;

  // The parts, for the main window and for tests.
  HWND listHandle() const { return List_; }
  HWND pagesHandle() const { return pages_; }
  HWND stickyHandle() const { return chkSticky_; }
  HWND comboHandle() const { return spSkinComboBox1_; }
  const ButtonEdit& buttonEdit() const { return spSkinEdit1_; }
  HMENU popUpMenuOI() const { return PopUpMenuOI_.get(); }
  HMENU popupEdTitel() const { return PopupEdTitel_.get(); }
  HMENU popupFacts() const { return PopupFacts_.get(); }
  const FactPage& factPage(int page) const { return factPages_[page - kStylesPage]; }
  HWND defaultActionButton() const { return btnDefaultAction_; }
  // Whether the Accessibility page waits for a read.
  bool AccessibleReadRunning() const { return accessibleRead_ != nullptr; }
  // Performs the default action of the object on the page's selected row.
  void DoDefaultAction();
  int currentRow() const { return currentRow_; }
  const std::wstring& rowValue(int row) const { return rows_[row].value; }
  Kind rowKind(int row) const { return rows_[row].kind; }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  struct Row {
    std::wstring name;
    std::wstring value;
    Kind kind = Kind::Integer;
  };

  LRESULT OnListMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  bool OnCreate();
  void CreateMenus();
  void ApplyDpi();
  void Layout();
  void FillValueColumn();
  void ShowPage(int index);
  int CurrentPage() const;
  void FillFactPage(int page);
  void RefreshShownFactPage();
  bool OnFactPageNotify(const NMHDR* header);
  void OnStyleToggled(int row);
  void StartAccessibleRead(const AccessibleQuery& query);
  void OnAccessibleReadEnded(LPARAM tag);
  void OnAccessibleTimeout();
  void ShowAccessibilityReport(const AccessibilityReport& report);
  void UpdateDefaultActionButton();
  FactPage* FactPageOf(HWND list);
  void MeasureHeader();
  int NameColumnWidth() const;

  LRESULT OnNotify(const NMHDR* header);
  LRESULT OnListCustomDraw(NMLVCUSTOMDRAW* draw);
  void PaintRowFrame(HDC dc, int row);
  void OnDrawTab(const DRAWITEMSTRUCT* item);
  void OnCommand(UINT id);
  void OnContextMenu(HWND from, POINT at);
  void OnInitMenuPopup(HMENU menu);
  void OnShow();
  void OnDeactivated();

  void SelectRow(int row);
  void PlaceEditor(HWND editor, int row);
  void PlaceVisibleEditorAgain();
  void FocusEditor();
  void HideButtonEdit();
  void HideComboBox();
  void HideEditors();
  void SetRowValue(int row, const std::wstring& value);
  int SelectedRow() const;

  void OnEditEnter();
  void OnEditButton();
  bool OnEditContextMenu(POINT at);
  void OnComboClosed();
  void CopyValue();

  int Scale(int pixels) const;

  Host host_;
  HWND inspected_ = nullptr;  // the last window InspectWindow filled for
  std::array<Row, kRowCount> rows_{};
  int currentRow_ = -1;  // the row an editor was opened for
  int headerHeight_ = 0;
  bool editMenu_ = false;  // the button edit shows PopupEdTitel
  UINT dpi_ = 96;
  SIZE clientSize_{};

  HWND pages_ = nullptr;  // children die with the window
  HWND List_ = nullptr;
  std::array<FactPage, 4> factPages_;
  std::array<bool, 4> factPageStale_{true, true, true, true};
  HWND btnDefaultAction_ = nullptr;
  // The Accessibility page: the point under the mouse for `pointWindow_`,
  // the read that runs (at most one) and the one wanted meanwhile, the query
  // whose report the page shows, and the object each of its rows is about.
  std::optional<POINT> point_;
  HWND pointWindow_ = nullptr;
  std::shared_ptr<AccessibleRead> accessibleRead_;
  std::optional<AccessibleQuery> pendingAccessibleQuery_;
  AccessibleQuery shownQuery_;
  AccessibilityPage accessibleRows_;
  FactPage* menuPage_ = nullptr;  // the page PopupFacts_ was opened for
  HWND chkSticky_ = nullptr;
  HWND spSkinComboBox1_ = nullptr;
  ButtonEdit spSkinEdit1_;
  win::UniqueMenu PopUpMenuOI_;
  win::UniqueMenu PopupEdTitel_;
  win::UniqueMenu PopupFacts_;
  win::UniqueFont font_;
  win::UniqueFont verticalFont_;
  win::UniqueImageList rowHeightImages_;
};

}  // namespace quilbo
