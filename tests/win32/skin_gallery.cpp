// Pictures of every window of the program in every skin and both languages,
// for a person to look at: skin_gallery.exe FOLDER writes
// FOLDER\window-skin-language.png for the main window with its tree, the
// object inspector, the viewer, the script editor, the colour picker, the
// window search dialog and the About box; the main window also with its tree
// in columns, the inspector also on its Styles page. Each window is taken from the
// screen as the desk shows it, with the others hidden.
#include <windows.h>
// after windows.h
#include <commctrl.h>

#include <cstdio>
#include <string>

#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "app/window_views.h"
#include "inspector/object_inspector.h"
#include "portable/language.h"
#include "portable/skins.h"
#include "script/code_generator.h"
#include "settings/about_box.h"
#include "support/fixture_process.h"
#include "tools/colour_picker.h"
#include "tools/screenshot.h"
#include "tools/window_search.h"
#include "viewer/content_viewer.h"
#include "viewer/image_files.h"
#include "win/handles.h"
#include "win/language_switch.h"
#include "win/skin_switch.h"
#include "win/unicode.h"

namespace quilbo {
namespace {

// Gives the windows 400 ms of the fixture's message pumping, so that pending paints and layout
// reach the screen before anything is read back from it.
void Settle() { test::PumpMessagesFor(400); }

// The window as the screen shows it, frame included, through the program's
// own screenshot and PNG writer.
bool SaveWindowPicture(HWND window, const std::wstring& file) {
  ::SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ::RedrawWindow(window, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);
  // The capture reads screen pixels rather than asking the window to draw itself, so the redraw
  // must have landed first; making the window topmost keeps other windows out of its rectangle.
  Settle();
  RECT r{};
  ::GetWindowRect(window, &r);
  // GetWindowRect is in screen coordinates and includes the frame, so the captured area is exactly
  // the window as the desk shows it.
  win::UniqueBitmap picture =
      tools::CaptureScreenArea(r.left, r.top, r.right - r.left, r.bottom - r.top);
  // An empty bitmap counts as a failure without any attempt to write the file.
  return picture && viewer::SaveBitmapToFile(picture.get(), file, viewer::ImageFileType::Png).Ok;
}

// Run sets folder, skin and language before each round of Take calls; the two counters decide the
// program's exit code.
struct Gallery {
  std::wstring folder;
  std::wstring skin;
  std::wstring language;
  int written = 0;
  int failed = 0;

  void Take(const wchar_t* name, HWND window) {
    // For example, folder out, window main, a skin caption S and language de give
    // out\main-S-de.png.
    const std::wstring file = folder + L"\\" + name + L"-" + skin + L"-" + language + L".png";
    if (SaveWindowPicture(window, file)) {
      ++written;
    } else {
      ++failed;
      std::fprintf(stderr, "could not write %s\n", win::Narrow(file).c_str());
    }
  }
};

// Null handles are skipped, so windows that were never created can be passed as they are.
void HideAll(std::initializer_list<HWND> windows) {
  for (HWND window : windows)
    if (window) ::ShowWindow(window, SW_HIDE);
}

int Run(const std::wstring& folder) {
  ::CreateDirectoryW(folder.c_str(), nullptr);
  test::FixtureProcess fixture;
  // The list view in the fixture process is the window that the main window, the inspector and the
  // script request point at, so each of them shows real content.
  const HWND target = fixture.Window("listview_report");

  TfrmQuilbo::RegisterClass();
  TfrmQuilbo main;
  // Exit code 2 means the program's own windows could not be made; 1 is kept for pictures that
  // failed.
  if (!main.Create()) return 2;
  TfrmOI inspector;
  TfrmOI::Host host;
  host.mainWindow = main.hwnd();
  host.setCurrentHandle = [&main](HWND h) { main.OnInspectorChoseWindow(h); };
  if (!inspector.Create(host)) return 2;
  main.SetInspector(&inspector);

  // One viewer serves both the viewer picture and the script editor picture.
  viewer::TfrmInfo2& shown = viewer::frmInfo2(main.hwnd());
  ListContent rows;
  rows.Columns = {{"Name", ColumnAlign::Left, 140}, {"Size", ColumnAlign::Right, 60}};
  rows.Rows = {{"file1.txt", "10"}, {"Ärger.doc", "30"}, {"file5.txt", "50"}};

  Gallery gallery;
  gallery.folder = folder;
  // Language is the outer loop, so every skin is photographed once under each language, including
  // skin index 0.
  for (Language language : {Language::German, Language::English}) {
    win::SwitchLanguage(language);
    gallery.language = language == Language::German ? L"de" : L"en";
    for (size_t skin = 0; skin < BuiltInSkins().size(); ++skin) {
      win::SwitchSkin(static_cast<int>(skin));
      gallery.skin = win::Widen(SkinMenuCaption(BuiltInSkins()[skin].description));
      std::fprintf(stderr, "%s %s\n", win::Narrow(gallery.skin).c_str(),
                   win::Narrow(gallery.language).c_str());

      ::ShowWindow(main.hwnd(), SW_SHOWNORMAL);
      main.SelectWindow(target);
      main.RunCommand(ids::WindowTreeCommand);
      // Waits at most 600 × 100 ms, that is 60 s, for the tree to finish; after that the picture
      // is taken anyway.
      for (int wait = 0; wait < 600 && main.Views()->TreeBuilding(); ++wait)
        test::PumpMessagesFor(100);
      Settle();
      gallery.Take(L"main", main.hwnd());
      // The tree in columns, with its header.
      main.RunCommand(ids::TreeInColumnsCommand);
      Settle();
      gallery.Take(L"maincolumns", main.hwnd());
      main.RunCommand(ids::TreeInColumnsCommand);
      ::ShowWindow(inspector.hwnd(), SW_SHOWNOACTIVATE);
      inspector.InspectWindow(target);
      gallery.Take(L"inspector", inspector.hwnd());
      inspector.SelectPage(TfrmOI::kStylesPage);
      gallery.Take(L"inspectorstyles", inspector.hwnd());
      inspector.SelectPage(0);
      // Both are hidden so that they cannot show through in the screen area captured for the
      // windows that follow.
      HideAll({main.hwnd(), inspector.hwnd()});

      shown.SetCaption(L"Control Text - SysListView32");
      shown.SetToolBarVisible(true);
      shown.SetList(rows);
      shown.SetStatus(L"3");
      shown.Open(viewer::ViewerPage::List, false);
      gallery.Take(L"viewer", shown.Handle());
      shown.Close();

      script::CodeGeneratorRequest request;
      request.mainWindow = main.hwnd();
      request.currentHandle = target;
      request.treeNodeCount = 2;
      script::acCodeGeneratorExecute(request);
      Settle();
      // The code generator's editor is photographed through the same viewer handle and closed the
      // same way.
      gallery.Take(L"scripteditor", shown.Handle());
      shown.Close();

      tools::TfrmColorPicker picker;
      if (picker.Create(main.hwnd())) {
        picker.SetBrightnessPosition(60);
        ::ShowWindow(picker.hwnd(), SW_SHOWNOACTIVATE);
        gallery.Take(L"colourpicker", picker.hwnd());
        picker.Close();
      }

      // If the dialog cannot be created, it is skipped without counting as a failure; the colour
      // picker above is treated the same way.
      if (auto search = tools::WindowSearchDialog::Create(main.hwnd(), nullptr)) {
        search->SetField(tools::WindowSearchDialog::Field::Title, L"Quilbo Fixture");
        search->Search();
        // Searching for the fixture's title and clicking the first row gives the picture a filled
        // result list.
        search->ClickRow(0);
        ::ShowWindow(search->hwnd(), SW_SHOWNOACTIVATE);
        gallery.Take(L"search", search->hwnd());
        ::DestroyWindow(search->hwnd());
      }

      HICON icon = reinterpret_cast<HICON>(::GetClassLongPtrW(main.hwnd(), GCLP_HICON));
      if (auto about = settings::AboutBox::Create(main.hwnd(), icon)) {
        ::ShowWindow(about->hwnd(), SW_SHOWNOACTIVATE);
        gallery.Take(L"about", about->hwnd());
        ::DestroyWindow(about->hwnd());
      }
    }
  }
  ::DestroyWindow(main.hwnd());
  std::fprintf(stderr, "%d pictures written, %d failed\n", gallery.written, gallery.failed);
  // The exit code is 0 only when every picture attempted was written; windows that were skipped do
  // not count.
  return gallery.failed == 0 ? 0 : 1;
}

}  // namespace
}  // namespace quilbo

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: skin_gallery FOLDER\n");
    return 1;
  }
  // The common controls are registered before any window is made, because the list views, bars and
  // headers depend on them.
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_BAR_CLASSES};
  ::InitCommonControlsEx(&controls);
  // The narrow command-line folder is widened once, and every file name is built from it.
  return quilbo::Run(quilbo::win::Widen(argv[1]));
}
