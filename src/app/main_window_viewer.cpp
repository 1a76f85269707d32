// The main window's openers of the content viewer.
#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "app/window_views.h"
#include "portable/texts/texts.h"
#include "readers/control_text_opener.h"
#include "readers/read_progress.h"
#include "viewer/content_viewer.h"
#include "win/unicode.h"

namespace quilbo {

namespace {

// Fetches the viewer for the main window's handle and gives it a callback that turns the main
// window's hourglass off. The openers below get the viewer through here, so the viewer can end an
// hourglass that an opener started.
viewer::TfrmInfo2& Viewer(TfrmQuilbo& mainWindow) {
  viewer::TfrmInfo2& shown = viewer::frmInfo2(mainWindow.hwnd());
  shown.SetHourglassOff([&mainWindow] { mainWindow.ShowHourglass(false); });
  return shown;
}

}  // namespace

// Turns the hourglass on but never turns it off itself. Ending it is left to the callback that
// Viewer installs.
void TfrmQuilbo::OpenSystemInformation() {
  ShowHourglass(true);
  viewer::TfrmInfo2& shown = Viewer(*this);
  shown.SetCaption(shown.PageCaption(viewer::ViewerPage::SystemInfo));
  shown.Open(viewer::ViewerPage::SystemInfo, true);
}

void TfrmQuilbo::tbtnScreenShotClick(tools::ScreenshotDestination destination) {
  tools::ScreenshotChoice choice;
  choice.currentHandle = state_.CurrentHandle();
  if (views_) {
    // Page 1 of the views counts as the list page.
    choice.listPageShown = views_->ActivePage() == 1;
    const int row = views_->SelectedGeneralRow();
    const auto& rows = views_->GeneralRows().rows;
    // A row of -1 (nothing selected) or a row past the end leaves rowSelected false. Then no
    // handle text is taken.
    choice.rowSelected = row >= 0 && static_cast<size_t>(row) < rows.size();
    // The handle stands in the third column.
    if (choice.rowSelected && rows[row].cells.size() > 2) choice.rowHandleText = rows[row].cells[2];
  }
  // ScreenshotTarget decides from the gathered choice. Without a target the user is told, and
  // nothing is taken.
  const std::optional<HWND> target = tools::ScreenshotTarget(choice);
  if (!target) {
    Say(win::Widen(texts::kMainWindow.Text("ScreenshotNoHandle")));
    return;
  }
  // A window that is gone is only reported: the viewer stays as it was.
  if (::IsWindow(*target)) Viewer(*this);
  tools::TakeScreenshot(hwnd(), *target, destination);
}

void TfrmQuilbo::ViewTextInViewer(const std::wstring& caption, const std::wstring& text) {
  viewer::TfrmInfo2& shown = Viewer(*this);
  shown.SetText(text);
  shown.SetCaption(caption);
  shown.Open(viewer::ViewerPage::Text, false);
}

// With no focused tree node there is nothing to read. Any command other than the four read-as
// entries keeps Auto, and only with Auto is the class name passed on to OpenControlText. For
// example, ReadAsListBoxCommand reads as ListBox and passes an empty class name.
void TfrmQuilbo::ReadControlText(unsigned command) {
  if (views_->TreeControl().FocusedNode() < 0) return;
  const HWND window = views_->FocusedNodeWindow();
  const std::wstring className = views_->FocusedNodeClassName();
  readers::ReadAs as = readers::ReadAs::Auto;
  switch (command) {
    case ids::ReadAsMemoCommand: as = readers::ReadAs::Text; break;
    case ids::ReadAsListBoxCommand: as = readers::ReadAs::ListBox; break;
    case ids::ReadAsListViewCommand: as = readers::ReadAs::ListView; break;
    case ids::ReadAsTreeViewCommand: as = readers::ReadAs::TreeView; break;
    default: break;
  }
  ShowHourglass(true);
  readers::ControlContent content;
  // A failed read turns the hourglass off and shows the error, and the viewer is never fetched.
  try {
    content = readers::ReadControlWithProgress(hwnd(), window, as, className);
  } catch (const std::exception& error) {
    ShowHourglass(false);
    ::MessageBoxW(hwnd(), win::Widen(error.what()).c_str(), L"Quilbo", MB_OK | MB_ICONERROR);
    return;
  }
  viewer::TfrmInfo2& shown = Viewer(*this);
  // A notice is shown as an error, yet the content that was read still opens in the viewer.
  if (!content.Notice.empty()) {
    ShowHourglass(false);
    ::MessageBoxW(hwnd(), content.Notice.c_str(), L"Quilbo", MB_OK | MB_ICONERROR);
  }
  readers::OpenControlText(shown, content, as == readers::ReadAs::Auto ? className : L"");
}

}  // namespace quilbo
