#pragma once
// One of the inspector's fact pages (Styles, Class, Process): a report list of
// names and values that keeps the rows it shows, copies a row or the whole
// page, and, on the Styles page, reports the check box the user toggled.
#include <windows.h>

#include <vector>

#include "portable/window_facts.h"

namespace quilbo {

class FactPage {
 public:
  bool Create(HWND parent, int id, bool checkBoxes);
  HWND hwnd() const { return list_; }

  // Replaces the rows; the top row and the selection stay where they were
  // when the page shows the same kind of rows again.
  void SetRows(std::vector<FactRow> rows);
  const std::vector<FactRow>& rows() const { return rows_; }
  void SetColumnTexts(const std::wstring& name, const std::wstring& value);
  void SetFont(HFONT font);
  // Takes up the current skin's colours; a page made later takes them at once.
  void ApplySkin();
  // The value column fills what the name column leaves, but keeps `minimum`.
  void FitValueColumn(int minimum);

  int SelectedRow() const;
  // The row whose check box the user turned, from the list's LVN_ITEMCHANGED;
  // -1 otherwise (a row without a flag keeps having no box).
  int ToggledRow(const NMHDR* header);
  bool IsCtrlC(const NMHDR* header) const;

  std::wstring RowText(int row) const;
  std::wstring PageText() const;

 private:
  HWND list_ = nullptr;  // dies with its parent
  std::vector<FactRow> rows_;
  bool filling_ = false;
  int minimumValueWidth_ = 20;
};

}  // namespace quilbo
