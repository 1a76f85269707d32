// The main window's openers of the content viewer.
#include "app/main_window.h"
#include "viewer/content_viewer.h"

namespace quilbo {

namespace {

viewer::TfrmInfo2& Viewer(TfrmQuilbo& mainWindow) {
  viewer::TfrmInfo2& shown = viewer::frmInfo2(mainWindow.hwnd());
  shown.SetHourglassOff([&mainWindow] { mainWindow.ShowHourglass(false); });
  return shown;
}

}  // namespace

void TfrmQuilbo::SystemInformationSpy1Click() {
  ShowHourglass(true);
  viewer::TfrmInfo2& shown = Viewer(*this);
  shown.SetCaption(shown.PageCaption(viewer::ViewerPage::SystemInfo));
  shown.Open(viewer::ViewerPage::SystemInfo, true);
}

void TfrmQuilbo::ViewTextInViewer(const std::wstring& caption, const std::wstring& text) {
  viewer::TfrmInfo2& shown = Viewer(*this);
  shown.SetText(text);
  shown.SetCaption(caption);
  shown.Open(viewer::ViewerPage::Text, false);
}

}  // namespace quilbo
