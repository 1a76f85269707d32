#pragma once
// Showing what a reader read in the content viewer: the page by the kind of
// content, the caption under automatic recognition, the count in the status
// panel where the reader gives one, and the viewer shown modally.
#include <string>

#include "readers/control_readers.h"
#include "viewer/content_viewer.h"

namespace quilbo::readers {

// "Control Text - " and the class name.
std::wstring ControlTextCaption(const std::wstring& className);

// The viewer's list always has a column, and its first one is 200 wide
// whatever the other program's width was.
ListContent ViewerList(ListContent list);

// Expands the first top-level node of a tree control of this process and
// every node below it; nothing for a null handle.
void ExpandFirstTopLevelNode(HWND tree);

// The status panel: the reader's count, and that the read was cut short
// where a limit ended it; empty leaves the panel as it was.
std::wstring ViewerStatus(const ControlContent& content);

// `Viewer` is viewer::TfrmInfo2 or anything with its setters and Open.
// `recognizedClass`: under automatic recognition the class name the caption
// shows; empty for the commands that force a reader (they keep the caption).
template <typename Viewer>
void OpenControlText(Viewer& viewer, const ControlContent& content,
                     const std::wstring& recognizedClass) {
  if (!recognizedClass.empty()) viewer.SetCaption(ControlTextCaption(recognizedClass));
  if (content.Highlighting == TextHighlighting::Html)
    viewer.SetHighlighter(viewer::Highlighter::Html);
  else if (content.Highlighting == TextHighlighting::Off)
    viewer.SetHighlighter(viewer::Highlighter::None);
  viewer::ViewerPage page = viewer::ViewerPage::Text;
  switch (content.Page) {
    case ContentPage::List:
      viewer.SetList(ViewerList(content.List));
      page = viewer::ViewerPage::List;
      break;
    case ContentPage::Tree:
      viewer.SetTree(content.Tree);
      ExpandFirstTopLevelNode(viewer.PageControl(viewer::ViewerPage::Tree));
      page = viewer::ViewerPage::Tree;
      break;
    case ContentPage::Text:
      if (content.Text) viewer.SetText(*content.Text);
      break;
  }
  const std::wstring status = ViewerStatus(content);
  if (!status.empty()) viewer.SetStatus(status);
  viewer.Open(page, true);
}

}  // namespace quilbo::readers
