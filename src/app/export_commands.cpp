// Saving, copying and searching what the main window shows: the window tree
// (page 0), the general list (page 1) and the top-level window list (page 2).
// Lists are read from the rows the views keep, never from the controls.
#include "app/commands.h"
#include "app/main_window.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>

#include <algorithm>
#include <array>
#include <optional>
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
  std::wstring result = filter;
  for (auto& c : result)
    if (c == L'|') c = L'\0';
  return result + L'\0';
}

std::wstring ExtensionOf(const std::wstring& path) {
  size_t dot = path.find_last_of(L'.');
  size_t slash = path.find_last_of(L"\\/");
  if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return {};
  return path.substr(dot);
}

// A file that cannot be written is said, not passed over.
bool SaveOrSay(HWND owner, const std::wstring& path, std::string_view bytes) {
  if (SaveTextToFile(win::Narrow(path), bytes)) return true;
  DWORD error = ::GetLastError();
  std::wstring text = win::SystemErrorText(error) + L"\r\n" + path;
  ::MessageBoxW(owner, text.c_str(), L"Quilbo", MB_OK | MB_ICONERROR);
  return false;
}

ListContent ContentOf(const WindowViews::ShownList& shown) {
  ListContent content;
  for (const auto& column : shown.columns) {
    ContentColumn out;
    out.Caption = win::Narrow(column.caption);
    out.Width = column.width;
    content.Columns.push_back(std::move(out));
  }
  for (const auto& row : shown.rows) {
    std::vector<std::string> cells;
    for (const auto& cell : row.cells) cells.push_back(win::Narrow(cell));
    content.Rows.push_back(std::move(cells));
  }
  return content;
}

using namespace ids;

void Save(TfrmQuilbo& main, unsigned) { main.acSaveExecute(); }
void Copy(TfrmQuilbo& main, unsigned) { main.tbMenuCopyToClipBoardClick(); }
void OpenFind(TfrmQuilbo& main, unsigned) { main.tbMenuSearchClick(); }
void FindNext(TfrmQuilbo& main, unsigned) { main.FindNextOrAsk(); }
// Copy and search are offered once the user started a view.
bool ViewStarted(const TfrmQuilbo& main) { return main.State().ViewStarted(); }

constexpr Command kCommands[] = {
    {.id = SaveCommand,
     .button = {BarId::Standard, 10, Glyph::Save, BTNS_BUTTON, nullptr, "acSave.Hint"},
     .key = {FCONTROL, 'S'},
     .handler = Save},
    {.id = CopyCommand,
     .button = {BarId::Standard, 20, Glyph::CopyToClipboard, BTNS_BUTTON, nullptr,
                "tbMenuCopyToClipBoard.Hint"},
     .enabled = ViewStarted,
     .handler = Copy},
    {.id = FindCommand,
     .textKey = "FindCommand",
     .menu = {MenuId::Main, "EditMenu", 10},
     .button = {BarId::Standard, 30, Glyph::Search, BTNS_BUTTON, nullptr, "tbMenuSearch.Hint"},
     .enabled = ViewStarted,
     .handler = OpenFind},
    // The key works in every view, the entry and the button once a view was started.
    {.id = FindKeyCommand, .key = {FCONTROL, 'F'}, .handler = OpenFind},
    {.id = FindNextCommand, .key = {0, VK_F3}, .handler = FindNext},
};

}  // namespace

std::span<const Command> ExportCommands() { return kCommands; }

int TfrmQuilbo::ActivePage() const { return views_ ? views_->ActivePage() : 2; }

ListContent TfrmQuilbo::ShownListContent() const {
  return ContentOf(views_->ActivePage() == 2 ? views_->WindowRows() : views_->GeneralRows());
}

void TfrmQuilbo::Say(const std::wstring& message) {
  if (showMessage_)
    showMessage_(message);
  else
    ::MessageBoxW(FindDialogWindow() ? FindDialogWindow() : hwnd(), message.c_str(), L"Quilbo",
                  MB_OK | MB_ICONINFORMATION);
}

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
  if (!::GetSaveFileNameW(&dialog)) return;
  SaveViewToFile(name);
}

void TfrmQuilbo::SaveViewToFile(std::wstring path) {
  if (views_->ActivePage() == 0) {
    std::wstring extension = ExtensionOf(path);
    if (extension.empty()) {
      path += L".txt";
      extension = L".txt";
    }
    if (::CompareStringOrdinal(extension.c_str(), -1, L".htm", -1, TRUE) == CSTR_EQUAL) {
      SaveTreeAsHtml(path);
    } else if (extension == L".txt") {
      SaveOrSay(hwnd(), path, TreeTableToText(ShownTreeTable(), '\t'));
    }
    // Any other extension writes nothing and says nothing.
    return;
  }
  SaveOrSay(hwnd(), path, ListViewToText(ShownListContent(), '\t'));
}

TreeTable TfrmQuilbo::ShownTreeTable() const {
  auto captions = views_->TreeColumnCaptions();
  // The columns are written in the order the user dragged them into.
  std::array<int, 3> order{0, 1, 2};
  if (HWND header = views_->TreeInColumns() ? views_->TreeControl().Header() : nullptr) {
    std::array<int, 3> shown{};
    if (Header_GetOrderArray(header, 3, shown.data()) &&
        std::is_permutation(shown.begin(), shown.end(), order.begin()))
      order = shown;
  }
  return WindowTreeTable(
      views_->Tree(), views_->TreeInColumns(),
      {win::Narrow(captions[0]), win::Narrow(captions[1]), win::Narrow(captions[2])}, order);
}

void TfrmQuilbo::SaveTreeAsHtml(const std::wstring& path) {
  std::string html = TreeTableToHtml(ShownTreeTable(), views_->TreeControl().Indent());
  if (!SaveOrSay(hwnd(), path, html)) return;
  if (openDocument_)
    openDocument_(path);
  else
    ::ShellExecuteW(nullptr, L"open", path.c_str(), nullptr, nullptr, SW_RESTORE);
}

void TfrmQuilbo::tbMenuCopyToClipBoardClick() {
  std::string text = views_->ActivePage() == 0 ? TreeTableToText(ShownTreeTable(), ' ')
                                               : ListViewToText(ShownListContent(), '\t');
  win::PutTextOnClipboard(hwnd(), win::Widen(text));
}

}  // namespace quilbo

namespace quilbo {

// ---- Find -----------------------------------------------------------------------

void TfrmQuilbo::tbMenuSearchClick() {
  // Downwards at start; whole words are not offered.
  if (!findDialog_) {
    findDialog_ = FindDialog::Create(hwnd(), [this](const FindRequest& request) {
      findRequest_ = request;
      FindAgain();
      // The hit took the focus to the list, and with it this window to the front.
      if (findDialog_) findDialog_->KeepInFront();
    });
    if (!findDialog_) return;
    findDialog_->SetRequest(findRequest_);
  }
  findDialog_->Show();
}

void TfrmQuilbo::SetFindOptions(bool down, bool matchCase) {
  findRequest_.down = down;
  findRequest_.matchCase = matchCase;
  if (findDialog_) findDialog_->SetRequest(findRequest_);
}

void TfrmQuilbo::FindNextOrAsk() {
  if (!findRequest_.text.empty())
    FindAgain();
  else
    tbMenuSearchClick();
}

void TfrmQuilbo::FindAgain() { Find(findRequest_.text); }

std::wstring TfrmQuilbo::LastFindText() const { return win::Widen(findState_.FLastFindText); }

void TfrmQuilbo::Find(const std::wstring& text) {
  const int page = views_->ActivePage();
  if (page == 0) {
    if (win::Narrow(text) != findState_.FLastFindText) findState_.FFindIndex = 0;
    FindInTree(text);
    findState_.FLastFindText = win::Narrow(text);
    return;
  }
  // Both lists are searched in their first column, by one rule.
  const auto& shown = page == 2 ? views_->WindowRows() : views_->GeneralRows();
  std::vector<std::string> texts;
  texts.reserve(shown.rows.size());
  for (const auto& row : shown.rows)
    texts.push_back(row.cells.empty() ? std::string() : win::Narrow(row.cells[0]));
  const auto hit =
      text.empty() ? std::nullopt : FindNextListRow(findState_, texts, win::Narrow(text));
  findState_.FLastFindText = win::Narrow(text);
  if (!hit) {
    if (!text.empty()) ShowNotFound(text);
    return;
  }
  views_->SelectRow(page == 2 ? views_->WindowList() : views_->GeneralList(),
                    static_cast<int>(*hit));
}

void TfrmQuilbo::FindInTree(const std::wstring& text) {
  WindowTree& tree = views_->Tree();
  win::TreeList& control = views_->TreeControl();
  std::vector<int> nodes;
  std::vector<std::string> captions;
  std::optional<size_t> focused;
  for (int node = tree.First(); node != kNoNode; node = tree.Next(node)) {
    if (node == control.FocusedNode()) focused = nodes.size();
    nodes.push_back(node);
    captions.push_back(tree.Node(node).Data.Caption);
  }
  TreeFindOptions options;
  options.down = findRequest_.down;
  options.matchCase = findRequest_.matchCase;
  options.wholeWord = false;  // not offered
  auto lower = [](const std::string& utf8) {
    std::wstring wide = win::Widen(utf8);
    if (!wide.empty()) ::CharLowerBuffW(wide.data(), static_cast<DWORD>(wide.size()));
    return win::Narrow(wide);
  };
  auto hit = FindTreeNode(captions, focused, win::Narrow(text), options, lower);
  if (!hit) {
    // The focused node stays: the next F3 goes on from it, and the node's
    // commands keep their window.
    ShowNotFound(text);
    return;
  }
  control.SetFocusedNode(nodes[*hit], true);
  control.CenterNode(nodes[*hit]);
  ::SetFocus(control.hwnd());
}

void TfrmQuilbo::ShowNotFound(const std::wstring& text) {
  Say(win::Widen(NotFoundMessage(win::Narrow(text), CurrentLanguage())));
}

}  // namespace quilbo
