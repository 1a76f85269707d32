/*
 * Implements the TfrmInfo2 content viewer: a single, lazily created top-most window that shows one
 * page (list, text, tree, image, system info or script host) under a toolbar, an optional
 * crop-options panel and a status bar. Openers fill a page through the setters and then call Open,
 * which resets the caption and status the opener did not set, shows the page and, when modal,
 * disables the main window and pumps messages until the viewer is hidden. Close runs FormClose,
 * re-enables the main window and hides; the window stays for the next opening. Copy and save act
 * on activePage_, and a thread message hook lets Escape close the viewer from any child.
 */
#include "viewer/content_viewer.h"

#include <commctrl.h>
#include <commdlg.h>
#include <dlgs.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "core/window_data.h"
#include "portable/file_replace.h"
#include "portable/list_export.h"
#include "portable/texts/texts.h"
#include "system/computer_info.h"
#include "viewer/crop_image.h"
#include "viewer/image_files.h"
#include "viewer/save_file_types.h"
#include "viewer/system_info_view.h"
#include "win/clipboard.h"
#include "win/dpi.h"
#include "win/glyph_bitmaps.h"
#include "win/handles.h"
#include "win/language_switch.h"
#include "win/modal_loop.h"
#include "win/screen_placement.h"
#include "win/skin_switch.h"
#include "win/system_error.h"
#include "win/unicode.h"
#include "win/window_base.h"

namespace quilbo::viewer {

namespace {

// Registered once in Create.
constexpr wchar_t kViewerClass[] = L"TfrmInfo2";
// Window class shared by the options panel and the script host.
constexpr wchar_t kPanelClass[] = L"QuilboViewerPanel";
// Client size in plain pixels; Create turns it into a frame size with AdjustWindowRectEx.
constexpr int kClientWidth = 741;
constexpr int kClientHeight = 600;
// Bar heights in pixels, not scaled with DPI.
constexpr int kToolBarHeight = 29;
constexpr int kOptionsHeight = 31;
// The status bar's single part ends at this x.
constexpr int kStatusPanelWidth = 465;
constexpr int kTreeIndent = 19;
constexpr int kColourButtonId = 201;
// ShowPage walks page indexes 0 to 6; an index with no control is skipped.
constexpr int kPageCount = 7;

// Looks up a key in the content viewer's text table and widens it.
std::wstring Text(const char* key) { return win::Widen(texts::kContentViewer.Text(key)); }

// A plain child that lays out what it holds: the options panel passes its
// buttons' commands up to the viewer; the script page's host gives its one
// child (the script editor frame) its whole area.
class Panel : public win::Window {
 public:
  // True for the options panel, false for the script host.
  explicit Panel(bool forwardCommands) : forwardCommands_(forwardCommands) {}
  // Registers the class once per process, with the button-face brush as background.
  bool Create(HWND parent) {
    static const ATOM atom =
        RegisterWindowClass(kPanelClass, nullptr, nullptr, ::GetSysColorBrush(COLOR_BTNFACE));
    (void)atom;
    return CreateWindowObject(WS_EX_CONTROLPARENT, kPanelClass, L"", WS_CHILD | WS_CLIPCHILDREN, 0,
                              0, 10, 10, parent, nullptr) != nullptr;
  }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_COMMAND:
      case WM_DRAWITEM:
        // The colour button is the options panel's child, so its WM_COMMAND and WM_DRAWITEM arrive
        // here; passing them up lets the viewer handle kColourButtonId.
        if (forwardCommands_) return ::SendMessageW(::GetParent(hwnd()), message, wParam, lParam);
        break;
      case WM_SIZE:
        // The script host gives its first child the full client size carried in WM_SIZE.
        if (!forwardCommands_) {
          if (HWND child = ::GetWindow(hwnd(), GW_CHILD))
            ::MoveWindow(child, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        }
        return 0;
    }
    return Default(message, wParam, lParam);
  }

 private:
  bool forwardCommands_;
};

class ContentViewer;
// Read by the static KeyPreview hook, which has no object; frmInfo2 sets it before Create installs
// the hook.
ContentViewer* g_viewer = nullptr;

class ContentViewer final : public TfrmInfo2,
                            public win::Window,
                            public win::LanguageAware,
                            public win::SkinAware {
 public:
  explicit ContentViewer(HWND mainWindow) : mainWindow_(mainWindow) {}

  // Creates the viewer centred on the main window, keeps it on screen, builds its children,
  // applies language and skin, installs the key hook and lays out.
  bool Create() {
    static const ATOM atom =
        RegisterWindowClass(kViewerClass, nullptr, nullptr, ::GetSysColorBrush(COLOR_BTNFACE));
    (void)atom;
    const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    const DWORD exStyle = WS_EX_TOPMOST;
    RECT frame{0, 0, kClientWidth, kClientHeight};
    ::AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    RECT centre{};
    // Centres on the main window, or on the work area when there is none or its rectangle cannot
    // be read.
    if (!mainWindow_ || !::GetWindowRect(mainWindow_, &centre))
      ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &centre, 0);
    // A 757-pixel-wide frame over a main window from x 0 to 1000 starts at (0 + 1000 - 757) / 2 =
    // 121.
    const int x = (centre.left + centre.right - width) / 2;
    const int y = (centre.top + centre.bottom - height) / 2;
    // No owner: the viewer stays on top by itself, not through the main window.
    CreateWindowObject(exStyle, kViewerClass, L"", style, x, y, width, height, nullptr, nullptr);
    if (!hwnd()) return false;
    // Centred on a main window near a screen edge, the viewer would stick out.
    win::KeepOnScreen(hwnd());
    CreateChildren();
    ApplyLanguage();
    ApplySkin();
    // The hook watches only this thread's message queue.
    keyHook_.reset(
        ::SetWindowsHookExW(WH_GETMESSAGE, &KeyPreview, nullptr, ::GetCurrentThreadId()));
    Layout();
    return true;
  }

  // ---- TfrmInfo2 -----------------------------------------------------------

  HWND Handle() const override { return hwnd(); }

  // The list is virtual (LVS_OWNERDATA): it keeps only a row count, and cell text comes from list_
  // in OnNotify on LVN_GETDISPINFOW.
  void SetList(const ListContent& content) override {
    list_ = content;
    ::SendMessageW(listView_, WM_SETREDRAW, FALSE, 0);
    ::SendMessageW(listView_, LVM_SETITEMCOUNT, 0, 0);
    // LVM_DELETECOLUMN returns FALSE once no column is left, ending the loop.
    while (::SendMessageW(listView_, LVM_DELETECOLUMN, 0, 0)) {
    }
    std::vector<ContentColumn> columns = list_.Columns;
    // Without columns, one untitled column almost as wide as the client area shows the rows' first
    // cells.
    if (columns.empty()) columns.push_back({"", ColumnAlign::Left, kClientWidth - 30});
    for (size_t i = 0; i < columns.size(); ++i) {
      std::wstring caption = win::Widen(columns[i].Caption);
      LVCOLUMNW column{};
      column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
      column.pszText = caption.data();
      // A width of zero or less becomes 100.
      column.cx = columns[i].Width > 0 ? columns[i].Width : 100;
      column.fmt = columns[i].Align == ColumnAlign::Right    ? LVCFMT_RIGHT
                   : columns[i].Align == ColumnAlign::Center ? LVCFMT_CENTER
                                                             : LVCFMT_LEFT;
      ::SendMessageW(listView_, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
    }
    ::SendMessageW(listView_, LVM_SETITEMCOUNT, list_.Rows.size(), 0);
    ::SendMessageW(listView_, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(listView_, nullptr, TRUE);
  }

  void SetText(const std::wstring& text) override { editor_.SetText(text); }
  void SetHighlighter(Highlighter highlighter) override { editor_.SetHighlighter(highlighter); }

  // A copy is kept in tree_ for export and copying.
  void SetTree(const TreeContent& content) override {
    tree_ = content;
    ::SendMessageW(treeView_, WM_SETREDRAW, FALSE, 0);
    ::SendMessageW(treeView_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    // A generic lambda cannot name itself, so it receives itself as self to recurse.
    auto insert = [&](auto& self, HTREEITEM parent,
                      const std::vector<TreeContentNode>& nodes) -> void {
      for (const TreeContentNode& node : nodes) {
        std::wstring text = win::Widen(node.Text);
        TVINSERTSTRUCTW item{};
        item.hParent = parent;
        item.hInsertAfter = TVI_LAST;
        item.item.mask = TVIF_TEXT;
        item.item.pszText = text.data();
        HTREEITEM inserted = reinterpret_cast<HTREEITEM>(
            ::SendMessageW(treeView_, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        // Children go under the item just inserted, depth first; TVI_LAST keeps the source order.
        self(self, inserted, node.Children);
      }
    };
    insert(insert, TVI_ROOT, tree_.Roots);
    ::SendMessageW(treeView_, WM_SETREDRAW, TRUE, 0);
  }

  void SetImage(HBITMAP bitmap) override { cropImage_.SetPicture(bitmap); }

  // Marks the caption as given, so the next Open keeps it instead of restoring the default.
  void SetCaption(const std::wstring& caption) override {
    captionGiven_ = true;
    ShowCaption(caption);
  }

  void SetStatus(const std::wstring& text) override {
    statusGiven_ = true;
    ShowStatus(text);
  }

  // Lets the image page show the crop button and colour panel until FormClose.
  void EnableImageTools() override {
    imageTools_ = true;
    Layout();
  }

  void SetToolBarVisible(bool visible) override {
    toolBarVisible_ = visible;
    Layout();
  }

  bool IsVisible() const override { return ::IsWindowVisible(hwnd()) != FALSE; }

  // Opens or re-opens the viewer on a page; modal openings return only after it is hidden.
  void Open(ViewerPage page, bool modal) override {
    // What this opener did not give is not left over from the one before:
    // the default caption and no count.
    if (!captionGiven_) {
      captionSet_ = false;
      ::SetWindowTextW(hwnd(), Text("TfrmInfo2").c_str());
    }
    if (!statusGiven_) ShowStatus(L"");
    captionGiven_ = statusGiven_ = false;
    ShowPage(page);
    // Remembered so FormClose can make the main window top-most again.
    if (mainWindow_)
      mainWasTopmost_ = (::GetWindowLongW(mainWindow_, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    const bool wasVisible = IsVisible();
    // The monitors may have changed since it was last shown.
    if (!wasVisible) win::KeepOnScreen(hwnd());
    ::ShowWindow(hwnd(), SW_SHOW);
    // FormShow runs only when the viewer goes from hidden to shown.
    if (!wasVisible) FormShow();
    if (!modal) return;

    // The main window takes no input while the viewer is open modally.
    modal_ = true;
    if (mainWindow_) ::EnableWindow(mainWindow_, FALSE);
    // Close hides the window, which ends this loop.
    win::RunMessagesWhile([this] { return IsVisible(); });
    // Safe after Close's own EndModal: modal_ is already false, so nothing is done twice.
    EndModal();
  }

  // A hidden viewer does nothing, so FormClose and onClose_ run once per opening.
  void Close() override {
    if (!IsVisible()) return;
    FormClose();
    EndModal();
    ::ShowWindow(hwnd(), SW_HIDE);
  }

  HWND ScriptPageHost() const override { return scriptHost_.hwnd(); }

  void SetScriptHintsLocalizer(std::function<void(Language)> localizer) override {
    localizeScriptHints_ = std::move(localizer);
  }

  // Reports each category in the status bar and pumps waiting messages so the bar repaints. Lines
  // are joined with CR LF, the last one included, then go to the clipboard or a file.
  bool ExportSystemInfo(const std::wstring& fileName, bool toClipboard, bool asHtml) override {
    const std::vector<std::wstring> lines =
        system::ExportSystemInfoLines(asHtml, [this](const std::wstring& category) {
          ShowStatus(category);
          PumpMessages();
        });
    std::wstring text;
    for (const std::wstring& line : lines) text += line + L"\r\n";
    bool done;
    if (toClipboard)
      done = win::PutTextOnClipboard(hwnd(), text);
    else
      done = SaveText(win::Narrow(fileName), win::Narrow(text));
    ShowStatus(L"");
    return done;
  }

  void SetHourglassOff(std::function<void()> hourglassOff) override {
    hourglassOff_ = std::move(hourglassOff);
  }

  void SetCloseHook(std::function<void()> onClose) override { onClose_ = std::move(onClose); }

  // The save dialog starts from the last name and filter; the script page has no filter key and
  // saves nothing.
  void SaveButtonClick() override {
    const char* filterKey = FilterKey(activePage_);
    if (!filterKey) return;
    currentFilter_ = Text(filterKey);
    const std::wstring dialogFilter = DialogFilter(currentFilter_);
    // Prefilled with the last name, cut to leave room for the terminator.
    std::vector<wchar_t> name(MAX_PATH * 4, L'\0');
    std::copy_n(lastFileName_.begin(), std::min(lastFileName_.size(), name.size() - 1),
                name.begin());
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = hwnd();
    dialog.lpstrFilter = dialogFilter.c_str();
    int entries = 0;
    // Filters are "description|pattern" pairs joined by bars: 5 bars make (5 + 1) / 2 = 3 entries,
    // so the last index is clamped into 1 to 3.
    for (wchar_t c : currentFilter_) entries += c == L'|';
    dialog.nFilterIndex = static_cast<DWORD>(std::clamp(lastFilterIndex_, 1, (entries + 1) / 2));
    dialog.lpstrFile = name.data();
    dialog.nMaxFile = static_cast<DWORD>(name.size());
    dialog.lpstrDefExt = defaultExtension_.c_str();
    // The hook receives this through lCustData and follows file type changes.
    dialog.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_HIDEREADONLY | OFN_ENABLESIZING;
    dialog.lpfnHook = &SaveDialogHook;
    dialog.lCustData = reinterpret_cast<LPARAM>(this);
    // Cancel or failure leaves the last name and index unchanged.
    if (!::GetSaveFileNameW(&dialog)) return;
    lastFileName_ = name.data();
    lastFilterIndex_ = static_cast<int>(dialog.nFilterIndex);
    saveError_.clear();
    ::SetLastError(ERROR_SUCCESS);
    // A failed tree save shows no message: its only failure here can be an empty tree, which
    // writes nothing.
    if (!SaveToFile(lastFileName_, lastFilterIndex_) && activePage_ != ViewerPage::Tree) {
      // The writer's own reason where it gave one; a later call's "completed
      // successfully" is no reason.
      const DWORD error = ::GetLastError();
      // Order: the writer's message, then the system text for the last error, then just the file
      // name.
      const std::wstring message = !saveError_.empty() ? saveError_
                                   : error != ERROR_SUCCESS
                                       ? lastFileName_ + L"\r\n" + win::SystemErrorText(error)
                                       : lastFileName_;
      ::MessageBoxW(hwnd(), message.c_str(), nullptr, MB_OK | MB_ICONERROR);
    }
  }

  // Writes beside the file and replaces it, so a failed save keeps the old
  // file; the reason goes to saveError_.
  bool SaveText(const std::string& name, std::string_view bytes) {
    // On failure the writer's reason is kept for SaveButtonClick to show.
    const FileWriteResult result = WriteFileReplacing(name, bytes);
    if (!result.Ok) saveError_ = win::Widen(result.Error);
    return result.Ok;
  }

  // Writes the active page. For images, index 2 is JPEG, 3 is PNG and any other BMP; for system
  // info, index 1 is plain text and any other HTML.
  bool SaveToFile(const std::wstring& fileName, int filterIndex) override {
    const std::string name = win::Narrow(fileName);
    switch (activePage_) {
      case ViewerPage::List:
        // One line per row with tab-separated cells.
        return SaveText(name, ListViewToText(list_, '\t'));
      case ViewerPage::Image: {
        const ImageFileType type = filterIndex == 2   ? ImageFileType::Jpeg
                                   : filterIndex == 3 ? ImageFileType::Png
                                                      : ImageFileType::Bmp;
        const FileWriteResult result = SaveBitmapToFile(cropImage_.Picture(), fileName, type);
        if (!result.Ok) saveError_ = win::Widen(result.Error);
        return result.Ok;
      }
      case ViewerPage::SystemInfo:
        return ExportSystemInfo(fileName, false, filterIndex != 1);
      case ViewerPage::Tree: {
        // An empty tree writes no file at all.
        const std::string text = ExportTreeViewText(tree_);
        return !text.empty() && SaveText(name, text);
      }
      case ViewerPage::Text:
        return SaveText(name, win::Narrow(TextLines()));
      default:
        return false;
    }
  }

  // List rows go out as comma text; the text page selects all and copies, so the editor's
  // selection is left covering the whole text; system info is copied as plain text.
  void tlbCopyClick() override {
    switch (activePage_) {
      case ViewerPage::List:
        win::PutTextOnClipboard(hwnd(), win::Widen(ListViewToCommaText(list_)));
        break;
      case ViewerPage::Text:
        editor_.SelectAll();
        editor_.CopySelection();
        break;
      case ViewerPage::Tree: {
        const std::string text = ExportTreeViewText(tree_);
        if (!text.empty()) win::PutTextOnClipboard(hwnd(), win::Widen(text));
        break;
      }
      case ViewerPage::Image:
        PutBitmapOnClipboard(hwnd(), cropImage_.Picture());
        break;
      case ViewerPage::SystemInfo:
        ExportSystemInfo(L"", true, false);
        break;
      default:
        break;
    }
  }

  // Does nothing unless the image tools are shown on the image page.
  void btnCropImageClick() override {
    if (CropEnabled()) cropImage_.Crop();
  }

  // The colour goes both to the crop frame and to the colour button, which DrawColourButton fills
  // with it.
  void SetCropColour(COLORREF colour) override {
    cropColour_ = colour;
    cropImage_.SetFrameColour(colour);
    ::InvalidateRect(colourButton_, nullptr, TRUE);
  }

  ViewerPage ActivePage() const override { return activePage_; }

  // For the text page this returns the editor's edit control; ShowPage and Layout show and move
  // editor_.Handle() instead.
  HWND PageControl(ViewerPage page) const override {
    switch (page) {
      case ViewerPage::List:
        return listView_;
      case ViewerPage::Text:
        return editor_.EditHandle();
      case ViewerPage::Tree:
        return treeView_;
      case ViewerPage::Image:
        return cropImage_.hwnd();
      case ViewerPage::SystemInfo:
        return systemInfo_.Handle();
      case ViewerPage::Script:
        return scriptHost_.hwnd();
      default:
        return nullptr;
    }
  }

  HBITMAP Image() const override { return cropImage_.Picture(); }
  HWND ToolBar() const override { return toolBar_; }
  HWND OptionsPanel() const override { return options_.hwnd(); }
  HWND StatusBar() const override { return statusBar_; }
  // Crop is available only while image tools are on and the image page is active.
  bool CropEnabled() const override { return ImageToolsShown(); }

  // Only the system info page has a caption.
  std::wstring PageCaption(ViewerPage page) const override {
    return page == ViewerPage::SystemInfo ? Text("TabInspector") : std::wstring();
  }

  // The default caption is put back only when no caption has been shown since the last reset.
  void ApplyLanguage() override {
    if (!captionSet_) ::SetWindowTextW(hwnd(), Text("TfrmInfo2").c_str());
    SetButtonText(kViewerCopyCommand, "tlbCopy");
    SetButtonText(kViewerSaveCommand, "SaveButton");
    SetButtonText(kViewerCropCommand, "btnCropImage");
    ::SetWindowTextW(colourLabel_, Text("CropColourLabel").c_str());
    Layout();
  }

  // The editor follows the skin by itself; the list, the tree and the
  // background are ours.
  void ApplySkin() override {
    // ApplySkin can be called before the window exists.
    if (!hwnd()) return;
    const Skin& skin = win::CurrentSkin();
    const COLORREF window = win::ToColorRef(skin.colors.window);
    const COLORREF text = win::ToColorRef(skin.colors.text);
    win::ApplySkinToFrame(hwnd(), skin);
    ListView_SetBkColor(listView_, window);
    ListView_SetTextBkColor(listView_, window);
    ListView_SetTextColor(listView_, text);
    TreeView_SetBkColor(treeView_, window);
    TreeView_SetTextColor(treeView_, text);
    for (HWND control : {listView_, treeView_}) win::ApplySkinToControl(control, skin);
    ::SendMessageW(statusBar_, SB_SETBKCOLOR, 0,
                   static_cast<LPARAM>(win::ToColorRef(skin.colors.face)));
    ::RedrawWindow(hwnd(), nullptr, nullptr,
                   RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
  }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_SIZE:
        Layout();
        return 0;
      case WM_ERASEBKGND:
        win::EraseWithSkin(hwnd(), reinterpret_cast<HDC>(wParam), win::CurrentSkin().colors.face);
        return TRUE;
      // The close box hides the viewer through Close; the window is never destroyed here.
      case WM_CLOSE:
        Close();
        return 0;
      case WM_COMMAND:
        OnCommand(LOWORD(wParam));
        return 0;
      case WM_NOTIFY:
        return OnNotify(reinterpret_cast<NMHDR*>(lParam));
      // Every owner-drawn item is reported done, but only the colour button is drawn.
      case WM_DRAWITEM: {
        auto* draw = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        if (draw->CtlID == kColourButtonId) DrawColourButton(draw);
        return TRUE;
      }
      case WM_EXITMENULOOP:
        // A popup menu's loop ended (wParam is TRUE for popup menus).
        if (wParam) ShowCaption(Text("MSG_MENU_EXITLOOP"));
        return 0;
      case WM_DESTROY:
        // The hook is removed with the window, before g_viewer's window handle is gone.
        keyHook_.reset();
        return 0;
    }
    return Default(message, wParam, lParam);
  }

 private:
  // Sets captionSet_ so ApplyLanguage leaves the caption alone.
  void ShowCaption(const std::wstring& caption) {
    captionSet_ = true;
    ::SetWindowTextW(hwnd(), caption.c_str());
  }
  void ShowStatus(const std::wstring& text) {
    ::SendMessageW(statusBar_, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }

  // Keys reach the viewer before its controls: Esc closes it wherever the
  // focus is inside it, the text editor and the script frame included.
  static LRESULT CALLBACK KeyPreview(int code, WPARAM wParam, LPARAM lParam) {
    // Only messages being removed from the queue are checked, so a message that is only peeked is
    // not acted on twice.
    if (code == HC_ACTION && wParam == PM_REMOVE && g_viewer) {
      auto* message = reinterpret_cast<MSG*>(lParam);
      const HWND viewer = g_viewer->hwnd();
      // Esc in an open menu (the script frame's drop-downs) closes that menu only.
      GUITHREADINFO thread{};
      thread.cbSize = sizeof thread;
      const bool inMenu = ::GetGUIThreadInfo(::GetCurrentThreadId(), &thread) &&
                          (thread.flags & (GUI_INMENUMODE | GUI_POPUPMENUMODE)) != 0;
      if (message->message == WM_KEYDOWN && message->wParam == VK_ESCAPE && viewer && !inMenu &&
          ::IsWindowVisible(viewer) &&
          (message->hwnd == viewer || ::IsChild(viewer, message->hwnd))) {
        // Turning the message into WM_NULL keeps Escape from the control it was meant for.
        message->message = WM_NULL;
        g_viewer->Close();
      }
    }
    // The first argument is ignored since Windows NT.
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
  }

  // With OFN_EXPLORER the hook runs in a child of the save dialog. WM_INITDIALOG carries the
  // OPENFILENAMEW whose lCustData holds this; it is kept in DWLP_USER for later notifications, and
  // GetParent gives the dialog that CDM messages go to.
  static UINT_PTR CALLBACK SaveDialogHook(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
      ::SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<OPENFILENAMEW*>(lParam)->lCustData);
      return 0;
    }
    if (message != WM_NOTIFY) return 0;
    auto* notify = reinterpret_cast<OFNOTIFYW*>(lParam);
    auto* self = reinterpret_cast<ContentViewer*>(::GetWindowLongPtrW(dialog, DWLP_USER));
    if (notify->hdr.code == CDN_TYPECHANGE && self)
      self->SaveDialog1TypeChange(::GetParent(dialog),
                                  static_cast<int>(notify->lpOFN->nFilterIndex));
    return 0;
  }

  // Another file type was picked: it becomes the default extension, and a
  // name typed so far takes its extension.
  void SaveDialog1TypeChange(HWND dialog, int filterIndex) {
    const std::wstring extension = FilterExtension(currentFilter_, filterIndex);
    if (extension.empty()) return;
    defaultExtension_ = extension;
    ::SendMessageW(dialog, CDM_SETDEFEXT, 0, reinterpret_cast<LPARAM>(extension.c_str()));
    wchar_t typed[MAX_PATH * 4] = {};
    ::SendMessageW(dialog, CDM_GETSPEC, MAX_PATH * 4, reinterpret_cast<LPARAM>(typed));
    const std::wstring renamed = NameForFileType(typed, extension);
    if (renamed.empty()) return;
    // The name box is the combo box cmb13 when the dialog has one, the edit edt1 otherwise.
    const int nameBox = ::GetDlgItem(dialog, cmb13) ? cmb13 : edt1;
    ::SendMessageW(dialog, CDM_SETCONTROLTEXT, nameBox, reinterpret_cast<LPARAM>(renamed.c_str()));
  }

  // Tree and text pages share one filter; the script page and any other get none, and
  // SaveButtonClick then returns at once.
  static const char* FilterKey(ViewerPage page) {
    switch (page) {
      case ViewerPage::List:
        return "FilterList";
      case ViewerPage::Image:
        return "FilterImage";
      case ViewerPage::SystemInfo:
        return "FilterSystemInfo";
      case ViewerPage::Tree:
      case ViewerPage::Text:
        return "FilterText";
      default:
        return nullptr;
    }
  }

  // The editor's lines, each ended by CR LF.
  std::wstring TextLines() const {
    // "a\r\nb" becomes "a\r\nb\r\n"; an empty editor stays empty.
    std::wstring text = editor_.GetText();
    if (!text.empty() && !text.ends_with(L"\r\n")) text += L"\r\n";
    return text;
  }

  // Runs when the viewer becomes visible: ends the opener's hourglass, localizes the script hints
  // and brings the viewer to the front.
  void FormShow() {
    if (hourglassOff_) hourglassOff_();
    if (localizeScriptHints_) localizeScriptHints_(CurrentLanguage());
    ForceForegroundWindow(hwnd());
  }

  // Resets the toolbar and image tools for the next opener, makes the main window top-most again
  // if it was, and calls the close hook.
  void FormClose() {
    toolBarVisible_ = true;
    imageTools_ = false;
    Layout();
    if (mainWindow_ && mainWasTopmost_)
      ::SetWindowPos(mainWindow_, HWND_TOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (onClose_) onClose_();
  }

  // Re-enables the main window only if Open disabled it, so repeated calls are harmless.
  void EndModal() {
    if (!modal_) return;
    modal_ = false;
    if (mainWindow_) ::EnableWindow(mainWindow_, TRUE);
  }

  void PumpMessages() { win::PumpWaitingMessages(); }

  // Switches pages: shows the chosen control, hides the others and lays out again.
  void ShowPage(ViewerPage page) {
    activePage_ = page;
    // Values are live: what is expanded is read again on each opening.
    if (page == ViewerPage::SystemInfo) {
      // The first opening fills the system info view; later ones reread its values.
      if (systemInfoFilled_)
        systemInfo_.Reread();
      else
        systemInfo_.Fill();
      systemInfoFilled_ = true;
    }
    for (int index = 0; index < kPageCount; ++index) {
      // For the text page the editor's outer window is shown and hidden, not the control
      // PageControl reports.
      const HWND control = index == static_cast<int>(ViewerPage::Text)
                               ? editor_.Handle()
                               : PageControl(static_cast<ViewerPage>(index));
      if (control) ::ShowWindow(control, index == static_cast<int>(page) ? SW_SHOW : SW_HIDE);
    }
    Layout();
  }

  // Builds toolbar, options panel, list, editor, tree, image, system info and script host, and
  // status bar, then shows the list page.
  void CreateChildren() {
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    const HFONT guiFont = reinterpret_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));

    toolBar_ =
        ::CreateWindowExW(0, TOOLBARCLASSNAMEW, L"",
                          WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_LIST | TBSTYLE_TOOLTIPS |
                              CCS_NODIVIDER | CCS_NORESIZE | CCS_NOPARENTALIGN,
                          0, 0, kClientWidth, kToolBarHeight, hwnd(), nullptr, instance, nullptr);
    ::SendMessageW(toolBar_, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    ::SendMessageW(toolBar_, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_MIXEDBUTTONS);
    // The main window's pictures for the same commands, drawn for this display.
    static constexpr quilbo::Glyph kToolGlyphs[] = {quilbo::Glyph::Close,
                                                    quilbo::Glyph::CopyToClipboard,
                                                    quilbo::Glyph::Save, quilbo::Glyph::CropImage};
    // Glyphs start at 16 pixels and are sized for the window's DPI.
    const int glyphSize = win::GlyphSizeForDpi(16, win::WindowDpi(hwnd()));
    toolImages_ = win::MakeGlyphImageLists(kToolGlyphs, glyphSize);
    ::SendMessageW(toolBar_, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(toolImages_.normal.get()));
    ::SendMessageW(toolBar_, TB_SETDISABLEDIMAGELIST, 0,
                   reinterpret_cast<LPARAM>(toolImages_.disabled.get()));
    constexpr BYTE kShown = BTNS_BUTTON | BTNS_AUTOSIZE | BTNS_SHOWTEXT;
    // Close shows only its picture, since with mixed buttons text appears only with BTNS_SHOWTEXT;
    // crop starts disabled and Layout enables it with the image tools.
    TBBUTTON buttons[] = {
        {0, kViewerCloseCommand, TBSTATE_ENABLED, BTNS_BUTTON | BTNS_AUTOSIZE, {}, 0, 0},
        {0, 0, TBSTATE_ENABLED, BTNS_SEP, {}, 0, 0},
        {1, kViewerCopyCommand, TBSTATE_ENABLED, kShown, {}, 0, 0},
        {2, kViewerSaveCommand, TBSTATE_ENABLED, kShown, {}, 0, 0},
        {3, kViewerCropCommand, 0, kShown, {}, 0, 0},
    };
    ::SendMessageW(toolBar_, TB_ADDBUTTONSW, std::size(buttons), reinterpret_cast<LPARAM>(buttons));

    options_.Create(hwnd());
    // The label and colour button have fixed pixel positions inside the panel.
    colourLabel_ =
        ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_CENTERIMAGE, 8, 0, 130,
                          kOptionsHeight, options_.hwnd(), nullptr, instance, nullptr);
    ::SendMessageW(colourLabel_, WM_SETFONT, reinterpret_cast<WPARAM>(guiFont), FALSE);
    colourButton_ = ::CreateWindowExW(
        0, L"BUTTON", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 140, 4, 60, 23,
        options_.hwnd(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(kColourButtonId)), instance,
        nullptr);

    // The list gets its own 14-pixel Arial, owned by listFont_.
    listFont_.reset(::CreateFontW(-14, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                  OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                  DEFAULT_PITCH | FF_SWISS, L"Arial"));
    // Owner data: rows are never stored in the control; see SetList and OnNotify.
    listView_ =
        ::CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                          WS_CHILD | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS, 0,
                          0, 10, 10, hwnd(), nullptr, instance, nullptr);
    ::SendMessageW(listView_, WM_SETFONT, reinterpret_cast<WPARAM>(listFont_.get()), FALSE);
    ::SendMessageW(listView_, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                   LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);

    // The editor starts hidden with the Pascal highlighter until SetHighlighter changes it.
    editor_.Create(hwnd(), RECT{0, 0, 10, 10});
    editor_.SetHighlighter(Highlighter::Pascal);
    ::ShowWindow(editor_.Handle(), SW_HIDE);

    treeView_ = ::CreateWindowExW(
        0, WC_TREEVIEWW, L"",
        WS_CHILD | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS,
        0, 0, 10, 10, hwnd(), nullptr, instance, nullptr);
    ::SendMessageW(treeView_, TVM_SETINDENT, kTreeIndent, 0);
    ::SendMessageW(treeView_, WM_SETFONT, reinterpret_cast<WPARAM>(guiFont), FALSE);

    cropImage_.Create(hwnd());
    systemInfo_.Create(hwnd());
    scriptHost_.Create(hwnd());

    // Created at zero size; Layout sends it WM_SIZE so it places itself at the bottom.
    statusBar_ = ::CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0,
                                   hwnd(), nullptr, instance, nullptr);
    int parts[] = {kStatusPanelWidth};
    ::SendMessageW(statusBar_, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(parts));
    // Called last, once statusBar_ exists, so its Layout does not return early.
    ShowPage(ViewerPage::List);
  }

  // Sets a toolbar button's text by command ID from the text table.
  void SetButtonText(int command, const char* key) {
    std::wstring text = Text(key);
    TBBUTTONINFOW info{};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_TEXT;
    info.pszText = text.data();
    ::SendMessageW(toolBar_, TB_SETBUTTONINFOW, command, reinterpret_cast<LPARAM>(&info));
  }

  bool ImageToolsShown() const { return imageTools_ && activePage_ == ViewerPage::Image; }

  // Stacks toolbar, options panel and the page area from the top, leaving the status bar's height
  // at the bottom; returns early while the children are not built yet.
  void Layout() {
    if (!hwnd() || !statusBar_) return;
    RECT client{};
    ::GetClientRect(hwnd(), &client);
    ::SendMessageW(statusBar_, WM_SIZE, 0, 0);
    RECT status{};
    ::GetWindowRect(statusBar_, &status);
    const int statusHeight = status.bottom - status.top;
    int top = 0;
    ::ShowWindow(toolBar_, toolBarVisible_ ? SW_SHOW : SW_HIDE);
    if (toolBarVisible_) {
      ::MoveWindow(toolBar_, 0, 0, client.right, kToolBarHeight, TRUE);
      top += kToolBarHeight;
    }
    const bool imageTools = ImageToolsShown();
    ::SendMessageW(toolBar_, TB_ENABLEBUTTON, kViewerCropCommand, imageTools);
    ::ShowWindow(options_.hwnd(), imageTools ? SW_SHOW : SW_HIDE);
    if (imageTools) {
      ::MoveWindow(options_.hwnd(), 0, top, client.right, kOptionsHeight, TRUE);
      top += kOptionsHeight;
    }
    // Every page control gets the same rectangle, hidden ones included, so a page switch needs no
    // resize.
    const int height = std::max(0, static_cast<int>(client.bottom) - statusHeight - top);
    for (HWND page : {listView_, editor_.Handle(), treeView_, cropImage_.hwnd(),
                      systemInfo_.Handle(), scriptHost_.hwnd()})
      if (page) ::MoveWindow(page, 0, top, client.right, height, TRUE);
  }

  // Toolbar buttons and the forwarded colour button arrive here by command ID.
  void OnCommand(int id) {
    switch (id) {
      case kViewerCloseCommand:
        Close();
        break;
      case kViewerCopyCommand:
        tlbCopyClick();
        break;
      case kViewerSaveCommand:
        SaveButtonClick();
        break;
      case kViewerCropCommand:
        btnCropImageClick();
        break;
      case kColourButtonId:
        ChooseCropColour();
        break;
    }
  }

  void ChooseCropColour() {
    // Static, so the custom colours stay for the rest of the process.
    static COLORREF custom[16] = {};
    CHOOSECOLORW choose{};
    choose.lStructSize = sizeof choose;
    choose.hwndOwner = hwnd();
    choose.rgbResult = cropColour_;
    choose.lpCustColors = custom;
    choose.Flags = CC_RGBINIT | CC_ANYCOLOR;
    if (::ChooseColorW(&choose)) SetCropColour(choose.rgbResult);
  }

  // Draws a push button, sunken while pressed, filled 5 pixels in with the crop colour and framed
  // in black.
  void DrawColourButton(const DRAWITEMSTRUCT* draw) {
    RECT area = draw->rcItem;
    ::DrawFrameControl(draw->hDC, &area, DFC_BUTTON,
                       DFCS_BUTTONPUSH | ((draw->itemState & ODS_SELECTED) ? DFCS_PUSHED : 0));
    ::InflateRect(&area, -5, -5);
    win::UniqueBrush brush(::CreateSolidBrush(cropColour_));
    ::FillRect(draw->hDC, &area, brush.get());
    ::FrameRect(draw->hDC, &area, reinterpret_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  }

  LRESULT OnNotify(NMHDR* header) {
    LRESULT result = 0;
    // The system info view gets the first look and may answer the notification itself.
    if (systemInfo_.OnNotify(header, &result)) return result;
    if (header->hwndFrom == toolBar_ && header->code == NM_CUSTOMDRAW)
      return win::SkinToolBarCustomDraw(header);
    // Cell text for the virtual list: a cell past the end of its row is empty, and the text is cut
    // to the list's buffer size.
    if (header->hwndFrom == listView_ && header->code == LVN_GETDISPINFOW) {
      auto* info = reinterpret_cast<NMLVDISPINFOW*>(header);
      if ((info->item.mask & LVIF_TEXT) && info->item.iItem >= 0 &&
          static_cast<size_t>(info->item.iItem) < list_.Rows.size()) {
        const auto& row = list_.Rows[static_cast<size_t>(info->item.iItem)];
        const size_t column = static_cast<size_t>(std::max(info->item.iSubItem, 0));
        // Kept in a member so the text lives on after this handler returns.
        displayText_ = column < row.size() ? win::Widen(row[column]) : std::wstring();
        lstrcpynW(info->item.pszText, displayText_.c_str(), info->item.cchTextMax);
      }
      return 0;
    }
    if (header->code == TTN_GETDISPINFOW) {
      auto* info = reinterpret_cast<NMTTDISPINFOW*>(header);
      const char* key = header->idFrom == kViewerCopyCommand   ? "tlbCopy.Hint"
                        : header->idFrom == kViewerSaveCommand ? "SaveButton.Hint"
                        : header->idFrom == kViewerCropCommand ? "btnCropImage.Hint"
                                                               : nullptr;
      if (key) {
        hintText_ = Text(key);
        // hintText_ is a member, so the pointer handed to the tooltip stays valid after return.
        info->lpszText = hintText_.data();
      }
      return 0;
    }
    return 0;
  }

  HWND mainWindow_;
  HWND toolBar_ = nullptr;
  win::GlyphImageLists toolImages_;
  HWND statusBar_ = nullptr;
  HWND listView_ = nullptr;
  HWND treeView_ = nullptr;
  HWND colourLabel_ = nullptr;
  HWND colourButton_ = nullptr;
  // The options panel passes its commands up; the script host sizes its child instead.
  Panel options_{true};
  Panel scriptHost_{false};
  win::SourceEditor editor_;
  TCropImage cropImage_;
  SystemInfoView systemInfo_;
  win::UniqueFont listFont_;

  ListContent list_;
  TreeContent tree_;
  ViewerPage activePage_ = ViewerPage::List;
  bool captionSet_ = false;
  // Given by the opener since the last opening.
  bool captionGiven_ = false;
  bool statusGiven_ = false;
  bool toolBarVisible_ = true;
  // Crop button and crop colour, given by the screenshot. They belong to the
  // image page: a screenshot that only went to the clipboard never opened the
  // viewer, so no close took them back, and the next page must not show them.
  bool imageTools_ = false;
  bool modal_ = false;
  bool mainWasTopmost_ = false;
  bool systemInfoFilled_ = false;
  COLORREF cropColour_ = RGB(0, 0, 0);

  std::wstring currentFilter_;
  // Used until a file type change in the save dialog replaces it.
  std::wstring defaultExtension_ = L"xls";
  std::wstring lastFileName_;
  std::wstring saveError_;
  // One-based, as the save dialog counts filters.
  int lastFilterIndex_ = 1;
  std::wstring displayText_;
  std::wstring hintText_;

  std::function<void()> hourglassOff_;
  std::function<void()> onClose_;
  std::function<void(Language)> localizeScriptHints_;
  // Last, so that it is gone before anything it looks at.
  win::UniqueHook keyHook_;
};

// Owns the single viewer for the process.
std::unique_ptr<ContentViewer> g_instance;

}  // namespace

// Creates the viewer on first call; later calls return the same viewer and ignore their main
// window argument.
TfrmInfo2& frmInfo2(HWND mainWindow) {
  if (!g_instance) {
    auto viewer = std::make_unique<ContentViewer>(mainWindow);
    g_viewer = viewer.get();
    viewer->Create();
    g_instance = std::move(viewer);
  }
  return *g_instance;
}

// Null until frmInfo2 has been called once.
TfrmInfo2* ExistingViewer() { return g_instance.get(); }

}  // namespace quilbo::viewer
