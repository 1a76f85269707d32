#include "message_log/message_log_window.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <map>

#include "portable/list_export.h"
#include "portable/texts/texts.h"
#include "win/clipboard.h"
#include "win/dpi.h"
#include "win/unicode.h"

namespace quilbo::message_log {

namespace {

constexpr wchar_t kClassName[] = L"TfrmMessageLog";
constexpr UINT_PTR kPollTimer = 1;
constexpr UINT kPollMs = 50;
// At most this many records per timer tick: a flood of messages never keeps
// the window from answering; the ring holds the rest until the next tick.
constexpr size_t kRecordsPerTick = 2000;
constexpr int kDesignDpi = 96;
constexpr int kBarHeight = 30;

constexpr const char* kColumnKeys[messages::kRecordColumns] = {
    "colNumber", "colTime",   "colWindow",  "colMessage", "colKind",
    "colWParam", "colLParam", "colDecoded", "colResult"};
constexpr int kColumnWidths[messages::kRecordColumns] = {60, 80, 70, 190, 70, 80, 90, 320, 60};

std::wstring Text(const char* key) { return win::Widen(texts::kMessageLog.Text(key)); }

// "%1 rows, %2 dropped" with the numbers put in.
std::wstring Fill(const char* key, uint64_t first, uint64_t second = 0) {
  std::wstring text = Text(key);
  auto put = [&](const wchar_t* mark, uint64_t value) {
    size_t at = text.find(mark);
    if (at != std::wstring::npos) text.replace(at, 2, std::to_wstring(value));
  };
  put(L"%1", first);
  put(L"%2", second);
  return text;
}

// The log windows open now; they go when their owner goes.
std::vector<std::unique_ptr<MessageLogWindow>>& OpenLogs() {
  static std::vector<std::unique_ptr<MessageLogWindow>> logs;
  return logs;
}

}  // namespace

std::unique_ptr<MessageLogWindow> MessageLogWindow::Create(HWND owner, HWND target) {
  static const ATOM atom = RegisterWindowClass(kClassName, nullptr, nullptr, nullptr);
  (void)atom;
  if (!target || !::IsWindow(target)) return nullptr;
  std::unique_ptr<MessageLogWindow> log(new MessageLogWindow());
  log->target_ = target;
  log->CreateWindowObject(WS_EX_CONTROLPARENT, kClassName, L"",
                          WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
                          log->Scale(900), log->Scale(520), owner, nullptr);
  if (!log->hwnd()) return nullptr;
  log->CreateControls();
  log->ApplyLanguage();
  log->ApplySkin();
  log->Layout();
  ::SetTimer(log->hwnd(), kPollTimer, kPollMs, nullptr);
  log->Start();
  return log;
}

MessageLogWindow::~MessageLogWindow() { session_.reset(); }

int MessageLogWindow::Scale(int designPixels) const {
  return ::MulDiv(designPixels, static_cast<int>(win::WindowDpi(hwnd())), kDesignDpi);
}

void MessageLogWindow::CreateControls() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  metrics.lfMessageFont.lfHeight = -Scale(12);
  font_.reset(::CreateFontIndirectW(&metrics.lfMessageFont));
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  auto create = [&](const wchar_t* cls, DWORD style, DWORD exStyle, int id) {
    HWND control =
        ::CreateWindowExW(exStyle, cls, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, hwnd(),
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
    return control;
  };
  startButton_ = create(WC_BUTTONW, BS_PUSHBUTTON | WS_TABSTOP, 0, kStartId);
  clearButton_ = create(WC_BUTTONW, BS_PUSHBUTTON | WS_TABSTOP, 0, kClearId);
  copyButton_ = create(WC_BUTTONW, BS_PUSHBUTTON | WS_TABSTOP, 0, kCopyId);
  saveButton_ = create(WC_BUTTONW, BS_PUSHBUTTON | WS_TABSTOP, 0, kSaveId);
  quiet_ = create(WC_BUTTONW, BS_AUTOCHECKBOX | WS_TABSTOP, 0, kQuietId);
  findText_ = create(WC_EDITW, ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE, kFindTextId);
  findButton_ = create(WC_BUTTONW, BS_PUSHBUTTON | WS_TABSTOP, 0, kFindId);
  tabs_ = create(WC_TABCONTROLW, 0, 0, kTabsId);
  list_ = create(WC_LISTVIEWW, LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS | WS_TABSTOP,
                 WS_EX_CLIENTEDGE, kListId);
  counts_ = create(WC_LISTVIEWW, LVS_REPORT | LVS_SHOWSELALWAYS | WS_TABSTOP, WS_EX_CLIENTEDGE,
                   kCountsId);
  statusLine_ = create(WC_STATICW, SS_LEFTNOWORDWRAP, 0, 0);
  ::ShowWindow(counts_, SW_HIDE);
  ListView_SetExtendedListViewStyle(list_, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  ListView_SetExtendedListViewStyle(counts_, LVS_EX_FULLROWSELECT);
  for (int i = 0; i < 2; ++i) {
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<wchar_t*>(L"");
    TabCtrl_InsertItem(tabs_, i, &item);
  }
  for (size_t i = 0; i < messages::kRecordColumns; ++i) {
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH | LVCF_TEXT;
    column.cx = Scale(kColumnWidths[i]);
    column.pszText = const_cast<wchar_t*>(L"");
    ListView_InsertColumn(list_, static_cast<int>(i), &column);
  }
  for (int i = 0; i < 3; ++i) {
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH | LVCF_TEXT;
    column.cx = Scale(i == 0 ? 260 : 120);
    column.pszText = const_cast<wchar_t*>(L"");
    ListView_InsertColumn(counts_, i, &column);
  }
}

void MessageLogWindow::ApplyLanguage() {
  ::SetWindowTextW(
      hwnd(), (Text("TfrmMessageLog") + L" - " + std::to_wstring(HandleToUlong(target_))).c_str());
  ::SetWindowTextW(startButton_, Text(Running() ? "btnPause" : "btnStart").c_str());
  ::SetWindowTextW(clearButton_, Text("btnClear").c_str());
  ::SetWindowTextW(copyButton_, Text("btnCopy").c_str());
  ::SetWindowTextW(saveButton_, Text("btnSave").c_str());
  ::SetWindowTextW(findButton_, Text("btnFind").c_str());
  ::SetWindowTextW(quiet_, Text("chkQuiet").c_str());
  const char* tabKeys[] = {"tabMessages", "tabCounts"};
  for (int i = 0; i < 2; ++i) {
    std::wstring caption = Text(tabKeys[i]);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = caption.data();
    TabCtrl_SetItem(tabs_, i, &item);
  }
  for (size_t i = 0; i < messages::kRecordColumns; ++i) {
    std::wstring caption = Text(kColumnKeys[i]);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT;
    column.pszText = caption.data();
    ListView_SetColumn(list_, static_cast<int>(i), &column);
  }
  const char* countKeys[] = {"colName", "colWindow", "colCount"};
  for (int i = 0; i < 3; ++i) {
    std::wstring caption = Text(countKeys[i]);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT;
    column.pszText = caption.data();
    ListView_SetColumn(counts_, i, &column);
  }
}

void MessageLogWindow::ApplySkin() {
  const Skin& skin = win::CurrentSkin();
  win::ApplySkinToFrame(hwnd(), skin);
  for (HWND list : {list_, counts_}) {
    win::ApplySkinToControl(list, skin);
    ListView_SetBkColor(list, win::ToColorRef(skin.colors.window));
    ListView_SetTextBkColor(list, win::ToColorRef(skin.colors.window));
    ListView_SetTextColor(list, win::ToColorRef(skin.colors.text));
  }
  ::InvalidateRect(hwnd(), nullptr, TRUE);
}

void MessageLogWindow::Layout() {
  RECT client{};
  ::GetClientRect(hwnd(), &client);
  const int gap = Scale(4), bar = Scale(kBarHeight), height = Scale(24);
  int x = gap;
  auto place = [&](HWND control, int width) {
    ::MoveWindow(control, x, gap, Scale(width), height, TRUE);
    x += Scale(width) + gap;
  };
  place(startButton_, 80);
  place(clearButton_, 80);
  place(copyButton_, 80);
  place(saveButton_, 90);
  place(quiet_, 150);
  place(findText_, 140);
  place(findButton_, 70);
  const int statusHeight = Scale(20);
  const int tabsTop = bar + gap;
  const int tabsBottom = client.bottom - statusHeight - gap;
  ::MoveWindow(tabs_, gap, tabsTop, client.right - 2 * gap, tabsBottom - tabsTop, TRUE);
  RECT page{gap, tabsTop, client.right - gap, tabsBottom};
  TabCtrl_AdjustRect(tabs_, FALSE, &page);
  for (HWND list : {list_, counts_}) {
    ::MoveWindow(list, page.left, page.top, page.right - page.left, page.bottom - page.top, TRUE);
    ::SetWindowPos(list, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  }
  ::MoveWindow(statusLine_, gap, client.bottom - statusHeight, client.right - 2 * gap,
               statusHeight - gap, TRUE);
}

void MessageLogWindow::SetStatus(const std::wstring& text) {
  status_ = text;
  ::SetWindowTextW(statusLine_, text.c_str());
}

void MessageLogWindow::Start() {
  if (session_) return;
  messages::SessionOptions options;
  options.window = target_;
  options.quiet = ::SendMessageW(quiet_, BM_GETCHECK, 0, 0) == BST_CHECKED;
  messages::StartError error;
  DWORD systemError = 0;
  session_ = messages::MessageSession::Start(options, error, systemError);
  if (!session_) {
    static constexpr const char* kErrorKeys[] = {
        "",        "strNoWindow",      "strOwnWindow",    "strOtherBitness", "strNoLibrary",
        "strBusy", "strSystemRefused", "strSystemRefused"};
    SetStatus(Text(kErrorKeys[static_cast<int>(error)]));
  } else {
    SetStatus(Fill("strRunning", rows_.size(), droppedBefore_));
  }
  ::SetWindowTextW(startButton_, Text(Running() ? "btnPause" : "btnStart").c_str());
}

void MessageLogWindow::Pause() {
  if (!session_) return;
  Drain();
  session_->Stop();
  Drain();  // what the target wrote before the hooks went
  droppedBefore_ += session_->Dropped();
  session_.reset();
  ::SetWindowTextW(startButton_, Text("btnStart").c_str());
  SetStatus(Fill("strPaused", rows_.size(), droppedBefore_));
}

void MessageLogWindow::Clear() {
  rows_.clear();
  cachedCells_.clear();
  droppedBefore_ = session_ ? 0 - session_->Dropped() : 0;  // counts from now on
  ListView_SetItemCountEx(list_, 0, 0);
  FillCounts();
}

size_t MessageLogWindow::Drain() {
  std::vector<messages::MessageRecord> records;
  session_->Read(records, kRecordsPerTick);
  if (records.empty()) return 0;
  const size_t before = rows_.size();
  // The newest row is followed unless the user scrolled away from it.
  const int top = ListView_GetTopIndex(list_);
  const int perPage = ListView_GetCountPerPage(list_);
  const bool following = before == 0 || static_cast<size_t>(top + perPage) >= before;
  rows_.insert(rows_.end(), records.begin(), records.end());
  size_t removed = 0;
  while (rows_.size() > rowLimit_) {
    rows_.pop_front();
    ++removed;
  }
  if (removed) cachedCells_.clear();  // the kept row may be gone
  ListView_SetItemCountEx(list_, static_cast<int>(rows_.size()),
                          LVSICF_NOINVALIDATEALL | (removed ? 0 : LVSICF_NOSCROLL));
  if (removed) ::InvalidateRect(list_, nullptr, FALSE);
  if (following) ListView_EnsureVisible(list_, static_cast<int>(rows_.size()) - 1, FALSE);
  return records.size();
}

void MessageLogWindow::Poll() {
  if (!session_) return;
  const size_t arrived = Drain();
  switch (session_->Check()) {
    case messages::EndReason::TargetEnded:
      Pause();
      SetStatus(Text("strTargetEnded"));
      return;
    case messages::EndReason::LibraryRefused: {
      const uint32_t version = session_->RefusedVersion();
      Pause();
      SetStatus(Fill("strLibraryRefused", version));
      return;
    }
    case messages::EndReason::Running:
      break;
  }
  if (arrived) SetStatus(Fill("strRunning", rows_.size(), droppedBefore_ + session_->Dropped()));
}

std::vector<std::vector<std::string>> MessageLogWindow::RowCells(size_t first, size_t count) {
  std::vector<std::vector<std::string>> cells;
  for (size_t i = first; i < first + count && i < rows_.size(); ++i) {
    const messages::MessageRecord& r = rows_[i];
    cells.push_back(messages::RecordCells(r, naming_.Name(r), naming_.Fields(r)));
  }
  return cells;
}

std::string MessageLogWindow::RowText(size_t index) { return naming_.Line(rows_[index]); }

void MessageLogWindow::FillCell(NMLVDISPINFOW& info) {
  if (!(info.item.mask & LVIF_TEXT) || info.item.iItem < 0 ||
      static_cast<size_t>(info.item.iItem) >= rows_.size() || info.item.iSubItem < 0 ||
      static_cast<size_t>(info.item.iSubItem) >= messages::kRecordColumns)
    return;
  // The list asks for a row's cells one after the other: the row is decoded once.
  const messages::MessageRecord& record = rows_[static_cast<size_t>(info.item.iItem)];
  if (cachedRecord_ != &record || cachedCells_.empty()) {
    cachedCells_ = messages::RecordCells(record, naming_.Name(record), naming_.Fields(record));
    cachedRecord_ = &record;
  }
  cellText_ = win::Widen(cachedCells_[static_cast<size_t>(info.item.iSubItem)]);
  info.item.pszText = cellText_.data();
}

void MessageLogWindow::CopySelection() {
  std::string text;
  for (int row = ListView_GetNextItem(list_, -1, LVNI_SELECTED); row >= 0;
       row = ListView_GetNextItem(list_, row, LVNI_SELECTED))
    text += RowText(static_cast<size_t>(row)) + "\r\n";
  if (!text.empty()) win::PutTextOnClipboard(hwnd(), win::Widen(text));
}

bool MessageLogWindow::SaveTo(const std::wstring& path) {
  ListContent content;
  content.Rows = RowCells(0, rows_.size());
  const bool csv = path.size() >= 4 && ::lstrcmpiW(path.c_str() + path.size() - 4, L".csv") == 0;
  std::string bytes;
  if (csv) {
    for (size_t i = 0; i < messages::kRecordColumns; ++i)
      content.Columns.push_back({texts::kMessageLog.Text(kColumnKeys[i])});
    content.Rows.insert(content.Rows.begin(), std::vector<std::string>());
    for (const ContentColumn& column : content.Columns)
      content.Rows.front().push_back(column.Caption);
    bytes = ListViewToCommaText(content);
  } else {
    for (size_t i = 0; i < rows_.size(); ++i) bytes += RowText(i) + "\r\n";
  }
  if (!SaveTextToFile(win::Narrow(path), bytes)) {
    SetStatus(Text("strSaveFailed"));
    return false;
  }
  return true;
}

void MessageLogWindow::Save() {
  wchar_t name[MAX_PATH] = L"messages.txt";
  std::wstring filter = Text("strTextFiles") + L" (*.txt)" + std::wstring(1, L'\0') + L"*.txt" +
                        std::wstring(1, L'\0') + L"CSV (*.csv)" + std::wstring(1, L'\0') +
                        L"*.csv" + std::wstring(2, L'\0');
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = hwnd();
  dialog.lpstrFilter = filter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = name;
  dialog.nMaxFile = MAX_PATH;
  dialog.lpstrDefExt = L"txt";
  dialog.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
  if (::GetSaveFileNameW(&dialog)) SaveTo(name);
}

bool MessageLogWindow::FindNext(const std::string& utf8Text) {
  if (utf8Text.empty() || rows_.empty()) return false;
  const int selected = ListView_GetNextItem(list_, -1, LVNI_FOCUSED);
  const size_t start = selected < 0 ? 0 : static_cast<size_t>(selected) + 1;
  // Rows are read one at a time: a search through 100,000 rows keeps no copy.
  auto upper = [](std::string text) {
    for (char& c : text)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
  };
  const std::string wanted = upper(utf8Text);
  for (size_t n = 0; n < rows_.size(); ++n) {
    const size_t row = (start + n) % rows_.size();
    if (upper(RowText(row)).find(wanted) == std::string::npos) continue;
    ListView_SetItemState(list_, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_SetItemState(list_, static_cast<int>(row), LVIS_SELECTED | LVIS_FOCUSED,
                          LVIS_SELECTED | LVIS_FOCUSED);
    ListView_EnsureVisible(list_, static_cast<int>(row), FALSE);
    return true;
  }
  SetStatus(Text("strNotFound"));
  return false;
}

void MessageLogWindow::FillCounts() {
  std::map<std::pair<std::string, uint64_t>, uint64_t> counts;
  for (const messages::MessageRecord& r : rows_)
    if (r.kind != messages::RecordKind::Returned) ++counts[{naming_.Name(r), r.window}];
  std::vector<std::pair<uint64_t, std::pair<std::string, uint64_t>>> sorted;
  for (const auto& [key, count] : counts) sorted.push_back({count, key});
  std::sort(sorted.begin(), sorted.end(),
            [](const auto& a, const auto& b) { return a.first > b.first; });
  ::SendMessageW(counts_, WM_SETREDRAW, FALSE, 0);
  ListView_DeleteAllItems(counts_);
  int row = 0;
  for (const auto& [count, key] : sorted) {
    std::wstring cells[3] = {win::Widen(key.first), std::to_wstring(key.second),
                             std::to_wstring(count)};
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.pszText = cells[0].data();
    ListView_InsertItem(counts_, &item);
    ListView_SetItemText(counts_, row, 1, cells[1].data());
    ListView_SetItemText(counts_, row, 2, cells[2].data());
    ++row;
  }
  ::SendMessageW(counts_, WM_SETREDRAW, TRUE, 0);
}

void MessageLogWindow::ShowCounts(bool counts) {
  if (counts) FillCounts();
  TabCtrl_SetCurSel(tabs_, counts ? 1 : 0);
  ::ShowWindow(list_, counts ? SW_HIDE : SW_SHOW);
  ::ShowWindow(counts_, counts ? SW_SHOW : SW_HIDE);
}

void MessageLogWindow::OnCommand(int id) {
  switch (id) {
    case kStartId:
      if (Running())
        Pause();
      else
        Start();
      break;
    case kClearId:
      Clear();
      break;
    case kCopyId:
      CopySelection();
      break;
    case kSaveId:
      Save();
      break;
    case kFindId: {
      int length = ::GetWindowTextLengthW(findText_);
      std::wstring text(static_cast<size_t>(std::max(length, 0)) + 1, L'\0');
      ::GetWindowTextW(findText_, text.data(), length + 1);
      text.resize(static_cast<size_t>(std::max(length, 0)));
      FindNext(win::Narrow(text));
      break;
    }
    case kQuietId:
      // The switch is part of the session's filter: a running log starts again with it.
      if (Running()) {
        Pause();
        Start();
      }
      break;
    default:
      break;
  }
}

LRESULT MessageLogWindow::OnNotify(NMHDR& header) {
  if (header.hwndFrom == list_ && header.code == LVN_GETDISPINFOW) {
    FillCell(reinterpret_cast<NMLVDISPINFOW&>(header));
  } else if (header.hwndFrom == list_ && header.code == LVN_KEYDOWN) {
    auto& key = reinterpret_cast<NMLVKEYDOWN&>(header);
    if (key.wVKey == 'C' && ::GetKeyState(VK_CONTROL) < 0) CopySelection();
  } else if (header.hwndFrom == tabs_ && header.code == TCN_SELCHANGE) {
    ShowCounts(TabCtrl_GetCurSel(tabs_) == 1);
  }
  return 0;
}

LRESULT MessageLogWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      Layout();
      return 0;
    case WM_TIMER:
      if (wParam == kPollTimer) Poll();
      return 0;
    case WM_COMMAND:
      OnCommand(LOWORD(wParam));
      return 0;
    case WM_NOTIFY:
      return OnNotify(*reinterpret_cast<NMHDR*>(lParam));
    case WM_ERASEBKGND:
      win::EraseWithSkin(hwnd(), reinterpret_cast<HDC>(wParam), win::CurrentSkin().colors.face);
      return 1;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      return reinterpret_cast<LRESULT>(win::PrepareSkinnedDc(reinterpret_cast<HDC>(wParam),
                                                             win::CurrentSkin().colors.face,
                                                             win::CurrentSkin().colors.faceText));
    case WM_DESTROY:
      // Unhooks when the log closes, and when its owner (Quilbo) ends.
      ::KillTimer(hwnd(), kPollTimer);
      session_.reset();
      return 0;
    default:
      return Default(message, wParam, lParam);
  }
}

void OpenMessageLog(HWND owner, HWND target) {
  std::unique_ptr<MessageLogWindow> log = MessageLogWindow::Create(owner, target);
  if (!log) return;
  ::ShowWindow(log->hwnd(), SW_SHOW);
  // The objects of logs closed since go now (a window cannot delete its own object).
  auto& logs = OpenLogs();
  std::erase_if(logs, [](const auto& open) { return open->hwnd() == nullptr; });
  logs.push_back(std::move(log));
}

}  // namespace quilbo::message_log
