// Saving, copying and searching what the main window shows: the window tree
// (page 0), the general list (page 1) and the top-level window list (page 2).
#include "app/main_window.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>

#include <string>

#include "app/main_window_ids.h"
#include "app/window_views.h"
#include "core/window_actions.h"
#include "portable/list_export.h"
#include "portable/texts/texts.h"
#include "win/clipboard.h"
#include "win/system_error.h"
#include "win/unicode.h"

namespace quilbo {

namespace {

// A filter as the dialog wants it: the "|" of the table become NULs.
std::wstring DialogFilter(const std::wstring& filter) {
  // Copies the table, turns each "|" into a NUL and adds one more NUL, so "Text File
  // (*.txt)|*.txt" becomes "Text File (*.txt)", "*.txt", and the string's own terminator closes
  // the list with the double NUL the dialog expects.
  std::wstring result = filter;
  for (auto& c : result)
    if (c == L'|') c = L'\0';
  return result + L'\0';
}

// Returns the last dot and what follows it, or empty when there is no dot or the last dot lies in
// a folder name: "C:\a.b\file" gives empty, "x.htm" gives ".htm".
std::wstring ExtensionOf(const std::wstring& path) {
  size_t dot = path.find_last_of(L'.');
  size_t slash = path.find_last_of(L"\\/");
  if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return {};
  return path.substr(dot);
}

// A file that cannot be written is said, not passed over.
bool SaveOrSay(HWND owner, const std::wstring& path, std::string_view bytes) {
  // The error code is read straight after the failed write, before the message box is made; false
  // tells callers to skip their later steps.
  if (SaveTextToFile(win::Narrow(path), bytes)) return true;
  DWORD error = ::GetLastError();
  std::wstring text = win::SystemErrorText(error) + L"\r\n" + path;
  ::MessageBoxW(owner, text.c_str(), L"Quilbo", MB_OK | MB_ICONERROR);
  return false;
}

// The rows of one of our own report lists (their texts are in this process).
ListContent ReadOwnListView(HWND list) {
  // The column count comes from the list's header; a list without one gives no columns.
  ListContent content;
  HWND header = reinterpret_cast<HWND>(::SendMessageW(list, LVM_GETHEADER, 0, 0));
  int columns = header ? static_cast<int>(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
  for (int c = 0; c < columns; ++c) {
    wchar_t caption[260] = {};
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    column.pszText = caption;
    column.cchTextMax = 260;
    ::SendMessageW(list, LVM_GETCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
    ContentColumn out;
    out.Caption = win::Narrow(caption);
    out.Width = column.cx;
    int format = column.fmt & LVCFMT_JUSTIFYMASK;
    out.Align = format == LVCFMT_RIGHT    ? ColumnAlign::Right
                : format == LVCFMT_CENTER ? ColumnAlign::Center
                                          : ColumnAlign::Left;
    content.Columns.push_back(std::move(out));
  }
  // Without columns one cell per row is still read, so a list in a plain view still yields its
  // item texts.
  int cells = columns > 0 ? columns : 1;
  int rows = static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  // One 4096-character buffer serves every cell; the message returns the copied length, so longer
  // texts arrive cut at the buffer's end.
  std::wstring buffer(4096, L'\0');
  for (int r = 0; r < rows; ++r) {
    std::vector<std::string> row;
    for (int c = 0; c < cells; ++c) {
      LVITEMW item{};
      item.iSubItem = c;
      item.pszText = buffer.data();
      item.cchTextMax = static_cast<int>(buffer.size());
      auto length = ::SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(r),
                                   reinterpret_cast<LPARAM>(&item));
      row.push_back(win::Narrow(std::wstring(buffer.data(), static_cast<size_t>(length))));
    }
    content.Rows.push_back(std::move(row));
  }
  return content;
}

}  // namespace

// Before the views exist the window list (page 2) counts as shown.
int TfrmQuilbo::ActivePage() const { return views_ ? views_->ActivePage() : 2; }

// Acts only in the process view, on the first selected row; with no selection nothing happens.
void TfrmQuilbo::Prozessbeenden1Click() {
  if (FViewMode != TViewMode::vmProcesses) return;
  HWND list = views_->GeneralList();
  int row = static_cast<int>(::SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  if (row < 0) return;
  wchar_t path[MAX_PATH + 1] = {};
  LVITEMW item{};
  item.pszText = path;
  item.cchTextMax = MAX_PATH + 1;
  ::SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  // A failure is silent; only the end of the last matching process is said.
  if (!TerminateProcessByName(path)) return;
  std::wstring message = win::Widen(texts::kMainWindow.Text("IDS_87")) + path + win::Widen(texts::kMainWindow.Text("IDS_88"));
  // The test sink takes the message when set; otherwise a message box says it.
  if (showMessage) showMessage(message);
  else ::MessageBoxW(hwnd(), message.c_str(), L"Quilbo", MB_OK | MB_ICONINFORMATION);
  if (refreshProcessList) refreshProcessList();
  ::EnableMenuItem(menu_, ids::MenProzessbeenden, MF_BYCOMMAND | MF_GRAYED);
}

HWND TfrmQuilbo::ShownList() const {
  // The window list page reads its own list; every other mode reads the general list.
  return FViewMode == TViewMode::vmWindowList ? views_->WindowList() : views_->GeneralList();
}

// Only the tree page offers HTML; the lists can be saved as text alone.
void TfrmQuilbo::acSaveExecute() {
  bool treePage = views_->ActivePage() == 0;
  std::wstring filter = DialogFilter(treePage ? L"Text File (*.txt)|*.txt|HTML File (*.htm)|*.htm"
                                              : L"Text File (*.txt)|*.txt");
  wchar_t name[MAX_PATH] = {};
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = hwnd();
  dialog.lpstrFilter = filter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = name;
  dialog.nMaxFile = MAX_PATH;
  // With a default extension the dialog appends the chosen entry's extension
  // to a name typed without one.
  dialog.lpstrDefExt = L"xls";
  dialog.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  // A cancelled dialog, or one that fails, saves nothing.
  if (!::GetSaveFileNameW(&dialog)) return;
  SaveViewToFile(name);
}

// For the tree page the extension picks the format: a name without one gets ".txt", so "report" is
// written as "report.txt".
void TfrmQuilbo::SaveViewToFile(std::wstring path) {
  if (views_->ActivePage() == 0) {
    std::wstring extension = ExtensionOf(path);
    if (extension.empty()) {
      path += L".txt";
      extension = L".txt";
    }
    // ".htm" is compared without case, but ".txt" with case: "out.TXT" matches neither and nothing
    // is written.
    if (::CompareStringOrdinal(extension.c_str(), -1, L".htm", -1, TRUE) == CSTR_EQUAL) {
      SaveTreeAsHtml(path);
    } else if (extension == L".txt") {
      SaveOrSay(hwnd(), path, TreeTableToText(ShownTreeTable(), '\t'));
    }
    // Any other extension writes nothing and says nothing.
    return;
  }
  // The window list and the general list are written as tab-separated text whatever the extension.
  SaveOrSay(hwnd(), path, ListViewToText(ReadOwnListView(ShownList()), '\t'));
}

TreeTable TfrmQuilbo::ShownTreeTable() const {
  auto captions = views_->TreeColumnCaptions();
  return WindowTreeTable(
      views_->Tree(), views_->TreeInColumns(),
      {win::Narrow(captions[0]), win::Narrow(captions[1]), win::Narrow(captions[2])});
}

// The tree control's indent goes into the HTML; the document is opened only after it was written.
void TfrmQuilbo::SaveTreeAsHtml(const std::wstring& path) {
  std::string html = TreeTableToHtml(ShownTreeTable(), views_->TreeControl().Indent());
  if (!SaveOrSay(hwnd(), path, html)) return;
  if (openDocument)
    openDocument(path);
  else
    ::ShellExecuteW(nullptr, L"open", path.c_str(), nullptr, nullptr, SW_RESTORE);
}

void TfrmQuilbo::tbMenuCopyToClipBoardClick() {
  // The tree is copied with spaces between columns, the lists with tabs; Save writes the tree with
  // tabs.
  std::string text = views_->ActivePage() == 0 ? TreeTableToText(ShownTreeTable(), ' ')
                                               : ListViewToText(ReadOwnListView(ShownList()), '\t');
  win::PutTextOnClipboard(hwnd(), win::Widen(text));
}

}  // namespace quilbo

namespace quilbo {

// ---- Find -----------------------------------------------------------------------

const UINT TfrmQuilbo::kFindMessage = ::RegisterWindowMessageW(FINDMSGSTRINGW);

// A dialog already open is shown and brought to the front instead of a second one being made.
void TfrmQuilbo::tbMenuSearchClick() {
  if (findDialog_) {
    ::ShowWindow(findDialog_, SW_SHOW);
    ::SetForegroundWindow(findDialog_);
    return;
  }
  // Downwards at start (the member's flags); whole words are not offered.
  findRequest_.hwndOwner = hwnd();
  findRequest_.lpstrFindWhat = findText_;
  // The dialog writes the typed text into findText_, whose full capacity is given; findRequest_ is
  // a member, so it lasts as long as the modeless dialog reads it.
  findRequest_.wFindWhatLen = static_cast<WORD>(std::size(findText_));
  // Only the direction and case flags of earlier use are kept.
  findRequest_.Flags = (findRequest_.Flags & (FR_DOWN | FR_MATCHCASE)) | FR_HIDEWHOLEWORD;
  findDialog_ = ::FindTextW(&findRequest_);
}

void TfrmQuilbo::SetFindOptions(bool down, bool matchCase) {
  // Replaces every flag, so an option not passed here is off.
  findRequest_.Flags = (down ? FR_DOWN : 0) | (matchCase ? FR_MATCHCASE : 0) | FR_HIDEWHOLEWORD;
}

void TfrmQuilbo::Action2Execute() {
  // With a text already entered, F3-style repeat searches without the dialog; with none the dialog
  // opens.
  if (findText_[0] != L'\0')
    FindDialog1Find();
  else
    tbMenuSearchClick();
}

LRESULT TfrmQuilbo::OnFindMessage(const FINDREPLACEW* request) {
  // The dialog is closing: its handle is forgotten, so the next search click makes a new dialog.
  if (request->Flags & FR_DIALOGTERM) {
    findDialog_ = nullptr;
    return 0;
  }
  if (request->Flags & FR_FINDNEXT) FindDialog1Find();
  return 0;
}

void TfrmQuilbo::FindDialog1Find() { Find(findText_); }

void TfrmQuilbo::Find(const std::wstring& text) {
  // A text other than the last one starts the list search again at the top row.
  if (text != FLastFindText) FFindIndex = 0;
  if (views_->ActivePage() == 1) {
    HWND list = views_->GeneralList();
    int row = FindInListView(list, text, 0);
    if (row >= 0) {
      // Index -1 clears selection and focus on every row before the found row takes them.
      ListView_SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
      ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      ListView_EnsureVisible(list, row, TRUE);
      ::SetFocus(list);
    }
  } else if (views_->ActivePage() == 0) {
    FindInTree(text);
  }
  // The window list is not searched.
  FLastFindText = text;
}

int TfrmQuilbo::FindInListView(HWND list, const std::wstring& text, int column) {
  if (!list || text.empty()) return -1;
  // A column other than the first can be searched only in report view; elsewhere the result is -1.
  if (column != 0 && (::GetWindowLongW(list, GWL_STYLE) & LVS_TYPEMASK) != LVS_REPORT) return -1;
  ListContent content = ReadOwnListView(list);
  std::vector<std::string> texts;
  texts.reserve(content.Rows.size());
  for (auto& row : content.Rows)
    texts.push_back(static_cast<size_t>(column) < row.size()
                        ? std::move(row[static_cast<size_t>(column)])
                        : std::string());
  // Rows too short for the column are searched as empty text.
  auto hit = FindListRow(texts, win::Narrow(text), FFindIndex);
  if (!hit) {
    ShowNotFound(text);
    return -1;
  }
  // The next search starts after the hit: a hit on row 3 sends the next one to row 4; a miss
  // leaves the start where it was.
  FFindIndex = *hit + 1;
  return static_cast<int>(*hit);
}

void TfrmQuilbo::FindInTree(const std::wstring& text) {
  WindowTree& tree = views_->Tree();
  win::TreeList& control = views_->TreeControl();
  std::vector<int> nodes;
  std::vector<std::string> captions;
  std::optional<size_t> focused;
  // The tree is flattened in First/Next order; the focused node's position lets the search go on
  // from it.
  for (int node = tree.First(); node != kNoNode; node = tree.Next(node)) {
    if (node == control.FocusedNode()) focused = nodes.size();
    nodes.push_back(node);
    captions.push_back(tree.Node(node).Data.Caption);
  }
  TreeFindOptions options;
  options.down = (findRequest_.Flags & FR_DOWN) != 0;
  options.matchCase = (findRequest_.Flags & FR_MATCHCASE) != 0;
  options.wholeWord = (findRequest_.Flags & FR_WHOLEWORD) != 0;
  // Captions and text are lowered through the wide form, so letters beyond ASCII compare without
  // case.
  auto lower = [](const std::string& utf8) {
    std::wstring wide = win::Widen(utf8);
    if (!wide.empty()) ::CharLowerBuffW(wide.data(), static_cast<DWORD>(wide.size()));
    return win::Narrow(wide);
  };
  auto hit = FindTreeNode(captions, focused, win::Narrow(text), options, lower);
  // The selection goes either way; the found node takes it.
  control.SetFocusedNode(kNoNode, false);
  if (!hit) {
    ShowNotFound(text);
    return;
  }
  // The node is made visible first, so the focused node is on screen.
  control.MakeVisible(nodes[*hit]);
  control.SetFocusedNode(nodes[*hit], true);
}

void TfrmQuilbo::ShowNotFound(const std::wstring& text) {
  // The message is built in the current language; its box belongs to the find dialog when that is
  // open, so it appears over the dialog.
  std::wstring message = win::Widen(NotFoundMessage(win::Narrow(text), CurrentLanguage()));
  if (showMessage)
    showMessage(message);
  else
    ::MessageBoxW(findDialog_ ? findDialog_ : hwnd(), message.c_str(), L"Quilbo",
                  MB_OK | MB_ICONINFORMATION);
}

}  // namespace quilbo
