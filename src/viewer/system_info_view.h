#pragma once
// The system-information page: a read-only two-column name/value tree over the
// computer-information provider. Categories start collapsed; a category's
// members are read each time it is expanded, so values are live.
#include <windows.h>

#include <commctrl.h>

#include <string>
#include <vector>

namespace quilbo::viewer {

class SystemInfoView {
 public:
  bool Create(HWND parent);
  HWND Handle() const { return tree_; }

  // Lists the categories, all collapsed.
  void Fill();
  // Reads the expanded categories' members again.
  void Reread();
  // The tree's notifications that reach the parent; true when handled.
  bool OnNotify(NMHDR* header, LRESULT* result);

 private:
  void ReadCategory(HTREEITEM category);
  void DrawValue(NMTVCUSTOMDRAW* draw);

  HWND tree_ = nullptr;
  std::vector<std::wstring> values_;  // indexed by the items' lParam
};

}  // namespace quilbo::viewer
