#pragma once
// The message log window: the messages one window receives, decoded, as they
// happen. An owner-data list (the rows are the records it keeps, at most the
// row limit, the oldest going first), Start/Pause/Clear, following the newest
// row unless the user scrolled away, copy, save as text or CSV, find, and a
// page that counts the messages by name and by window.
#include <windows.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "messages/message_naming.h"
#include "messages/message_session.h"
#include "win/handles.h"
#include "win/language_switch.h"
#include "win/skin_switch.h"
#include "win/window_base.h"

namespace quilbo::message_log {

inline constexpr size_t kDefaultRowLimit = 100000;

class MessageLogWindow : public win::Window, public win::LanguageAware, public win::SkinAware {
 public:
  // Control IDs, for tests and keyboard handling.
  static constexpr int kStartId = 201;
  static constexpr int kClearId = 202;
  static constexpr int kCopyId = 203;
  static constexpr int kSaveId = 204;
  static constexpr int kFindId = 205;
  static constexpr int kFindTextId = 206;
  static constexpr int kQuietId = 207;
  static constexpr int kListId = 208;
  static constexpr int kCountsId = 209;
  static constexpr int kTabsId = 210;

  // A log of `target`, started at once; null when the window is not there.
  static std::unique_ptr<MessageLogWindow> Create(HWND owner, HWND target);
  ~MessageLogWindow() override;

  // What the buttons do, callable without the mouse.
  void Start();  // a new session with the current options, rows kept
  void Pause();  // unhooks; the rows stay
  void Clear();
  void CopySelection();
  bool SaveTo(const std::wstring& path);  // .csv: comma-separated, else text lines
  bool FindNext(const std::string& utf8Text);
  void ShowCounts(bool counts);
  void Poll();  // reads what arrived (the timer calls it)

  bool Running() const { return session_ != nullptr; }
  size_t RowCount() const { return rows_.size(); }
  const messages::MessageRecord& Row(size_t index) const { return rows_[index]; }
  void SetRowLimit(size_t limit) { rowLimit_ = limit; }
  std::wstring Status() const { return status_; }

  void ApplyLanguage() override;
  void ApplySkin() override;

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  MessageLogWindow() = default;
  void CreateControls();
  void Layout();
  size_t Drain();  // appends what arrived, at most one tick's worth
  void OnCommand(int id);
  LRESULT OnNotify(NMHDR& header);
  void FillCell(NMLVDISPINFOW& info);
  std::string RowText(size_t index);
  std::vector<std::vector<std::string>> RowCells(size_t first, size_t count);
  void FillCounts();
  void SetStatus(const std::wstring& text);
  void Save();
  int Scale(int designPixels) const;

  HWND target_ = nullptr;
  std::unique_ptr<messages::MessageSession> session_;
  messages::RecordNaming naming_;
  std::deque<messages::MessageRecord> rows_;
  size_t rowLimit_ = kDefaultRowLimit;
  uint64_t droppedBefore_ = 0;  // drops of earlier sessions of this window
  std::wstring cellText_;       // the text handed to the list for one cell
  // The row whose cells are kept (rows stay in place while the deque grows at its end).
  const messages::MessageRecord* cachedRecord_ = nullptr;
  std::vector<std::string> cachedCells_;
  std::wstring status_;
  HWND startButton_ = nullptr, clearButton_ = nullptr, copyButton_ = nullptr, saveButton_ = nullptr,
       findButton_ = nullptr, findText_ = nullptr, quiet_ = nullptr, list_ = nullptr,
       counts_ = nullptr, tabs_ = nullptr, statusLine_ = nullptr;
  win::UniqueFont font_;
};

// Opens a log of `target` beside the main window (modeless; it closes with
// its owner, unhooking first).
void OpenMessageLog(HWND owner, HWND target);

// The send dialog: a message by name or number, two numbers, sent with a
// time-out (or posted); the result or "not answering" shows under it.
void OpenSendMessage(HWND owner, HWND target);

}  // namespace quilbo::message_log
