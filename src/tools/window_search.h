#pragma once
// The window search dialog TfrmSearch: finds top-level windows by text and
// class, shows the details of a clicked result and hands the chosen window
// back to its caller.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "portable/window_search.h"
#include "win/handles.h"
#include "win/language_switch.h"
#include "win/skin_switch.h"
#include "win/window_base.h"

namespace quilbo::tools {

// Every top-level window in EnumWindows order, hidden ones included, that the
// criteria find. Texts are read with the 200 ms time-out; a thread that lets
// it run out is not asked again during this search.
struct WindowSearchResult {
  std::vector<WindowSearchRow> rows;
  size_t unansweredSends = 0;
};
WindowSearchResult SearchTopLevelWindows(const WindowSearchCriteria& criteria);

class WindowSearchDialog : public win::Window, public win::LanguageAware, public win::SkinAware {
 public:
  // Called with the window to select: the row last clicked (0 when none) on
  // "Schließen", the row on a double-click. Closing by the close box or Escape
  // calls nothing.
  using ChooseWindow = std::function<void(HWND)>;

  enum class Field { Title, ClassName, Handle, ControlId, Coordinates, ProcessPath };
  static constexpr int kFieldCount = 6;

  // Control IDs, for tests and keyboard handling.
  static constexpr int kClearId = 101;
  static constexpr int kCloseId = 102;
  static constexpr int kSearchId = IDOK;  // Enter runs the search
  static constexpr int kLocateId = 104;
  static constexpr int kListId = 105;
  static constexpr int kFirstFieldId = 110;

  // Created hidden, centred on the owner.
  static std::unique_ptr<WindowSearchDialog> Create(HWND owner, ChooseWindow onChosen);
  ~WindowSearchDialog() override;

  // What the buttons and the list do, callable without the mouse.
  void Search();
  void ClickRow(int row);
  void DoubleClickRow(int row);
  void ClearEntries();
  void CloseAndSelect();

  void SetField(Field field, const std::wstring& text);
  std::wstring FieldText(Field field) const;
  const std::vector<WindowSearchRow>& Rows() const { return rows_; }
  HWND SelectedHandle() const { return selected_; }
  size_t UnansweredSends() const { return unansweredSends_; }
  bool LocateEnabled() const;

  void ApplyLanguage() override;
  void ApplySkin() override;

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  WindowSearchDialog() = default;
  void CreateControls();
  void Layout();
  void PaintContent(HDC dc);
  void ShowFoundWindow(HWND window);
  void LocateFile();
  LRESULT OnNotify(const NMHDR& header);
  LRESULT OnListCustomDraw(NMLVCUSTOMDRAW& draw);
  HWND FieldControl(Field field) const { return fields_[static_cast<int>(field)]; }
  RECT RowRect(int row) const;
  int Scale(int designPixels) const;
  // The dialog's size and column widths, given at 120 dots per inch.
  int ScaleForm(int formPixels) const;

  ChooseWindow onChosen_;
  HWND fields_[kFieldCount] = {};
  HWND clearButton_ = nullptr, closeButton_ = nullptr, searchButton_ = nullptr,
       locateButton_ = nullptr;
  HWND list_ = nullptr;
  win::UniqueFont font_;
  std::vector<WindowSearchRow> rows_;
  HWND selected_ = nullptr;
  size_t unansweredSends_ = 0;
};

// Opens the dialog over the main window: the main window hides while it is
// open and comes back when it closes, whichever way.
void ShowWindowSearch(HWND mainWindow, WindowSearchDialog::ChooseWindow onChosen);

}  // namespace quilbo::tools
