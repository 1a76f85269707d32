// The message log window against the message fixture: rows arrive as the
// fixture sends itself its sequence, the row limit drops the oldest, find,
// save as text and CSV, clear, pause and the counts page.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "message_log/message_log_window.h"
#include "portable/texts/texts.h"
#include "support/fixture_process.h"
#include "win/handles.h"
#include "win/unicode.h"

namespace quilbo::message_log {
namespace {

constexpr UINT kSequence = WM_APP + 1;
constexpr UINT kBurst = WM_APP + 6;
constexpr UINT kEnd = WM_APP + 8;

class MessageLogWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DWORD processId = 0;
    process_ = test::StartProgram(test::BinDir() + L"\\message_fixture.exe", L"", &processId);
    for (int i = 0; i < 200 && !target_; ++i) {
      HWND found = nullptr;
      while ((found = ::FindWindowExW(nullptr, found, L"QuilboMessageFixture", nullptr))) {
        DWORD owner = 0;
        ::GetWindowThreadProcessId(found, &owner);
        if (owner == processId) target_ = found;
      }
      if (!target_) ::Sleep(50);
    }
    ASSERT_TRUE(target_);
  }
  void TearDown() override {
    log_.reset();
    if (::IsWindow(target_)) ::PostMessageW(target_, kEnd, 0, 0);
    if (process_ && ::WaitForSingleObject(process_.get(), 5000) != WAIT_OBJECT_0)
      ::TerminateProcess(process_.get(), 1);
  }
  // Pumps until `done` or five seconds.
  template <typename Done>
  bool PumpUntil(Done done) {
    for (int i = 0; i < 250 && !done(); ++i) test::PumpMessagesFor(20);
    return done();
  }
  bool HasRow(const std::string& name, messages::RecordKind kind) {
    for (size_t i = 0; i < log_->RowCount(); ++i)
      if (log_->Row(i).kind == kind && messages::MessageName(log_->Row(i).message) == name)
        return true;
    return false;
  }

  win::UniqueHandle process_;
  HWND target_ = nullptr;
  std::unique_ptr<MessageLogWindow> log_;
};

TEST_F(MessageLogWindowTest, ShowsTheSequenceFindsSavesAndClears) {
  log_ = MessageLogWindow::Create(nullptr, target_);
  ASSERT_TRUE(log_);
  ::ShowWindow(log_->hwnd(), SW_SHOW);
  ASSERT_TRUE(log_->Running()) << win::Narrow(log_->Status());
  test::PumpMessagesFor(300);  // the library attaches at the target's first message
  ::PostMessageW(target_, kSequence, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return HasRow("WM_APP+4", messages::RecordKind::Returned); }));
  EXPECT_TRUE(HasRow("WM_SETTEXT", messages::RecordKind::Sent));
  EXPECT_TRUE(HasRow("WM_APP+3", messages::RecordKind::Returned));

  // The list shows the rows it keeps.
  HWND list = ::GetDlgItem(log_->hwnd(), MessageLogWindow::kListId);
  EXPECT_EQ(static_cast<size_t>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)), log_->RowCount());

  // Find: the row with the text, selected.
  EXPECT_TRUE(log_->FindNext("hallo welt"));
  const int found = static_cast<int>(::SendMessageW(list, LVM_GETNEXTITEM, -1, LVNI_SELECTED));
  ASSERT_GE(found, 0);
  EXPECT_EQ(log_->Row(static_cast<size_t>(found)).message, static_cast<uint32_t>(WM_SETTEXT));
  EXPECT_FALSE(log_->FindNext("no such text anywhere"));

  // Saved as text (one line a row) and as CSV (a header, then one line a row).
  auto folder = std::filesystem::temp_directory_path() / "quilbo-message-log-test";
  std::filesystem::create_directories(folder);
  const auto text = folder / "log.txt", csv = folder / "log.csv";
  log_->Pause();  // no rows arrive between the save and the count
  ASSERT_TRUE(log_->SaveTo(text.wstring()));
  ASSERT_TRUE(log_->SaveTo(csv.wstring()));
  auto lines = [](const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  };
  auto textLines = lines(text), csvLines = lines(csv);
  ASSERT_EQ(textLines.size(), log_->RowCount());
  EXPECT_NE(textLines[static_cast<size_t>(found)].find("text=\"Hallo Welt\""), std::string::npos);
  ASSERT_EQ(csvLines.size(), log_->RowCount() + 1);
  EXPECT_EQ(csvLines[0].rfind(texts::kMessageLog.Text("colNumber") + ",", 0), 0u) << csvLines[0];
  EXPECT_NE(csvLines[1 + static_cast<size_t>(found)].find("WM_SETTEXT"), std::string::npos);
  std::filesystem::remove_all(folder);

  // The counts page counts what came in, by name and window.
  log_->ShowCounts(true);
  HWND counts = ::GetDlgItem(log_->hwnd(), MessageLogWindow::kCountsId);
  EXPECT_GT(::SendMessageW(counts, LVM_GETITEMCOUNT, 0, 0), 0);
  log_->ShowCounts(false);

  log_->Clear();
  EXPECT_EQ(log_->RowCount(), 0u);
  EXPECT_EQ(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 0);
}

TEST_F(MessageLogWindowTest, TheRowLimitDropsTheOldestAndTheWindowKeepsAnswering) {
  log_ = MessageLogWindow::Create(nullptr, target_);
  ASSERT_TRUE(log_);
  log_->SetRowLimit(50);
  test::PumpMessagesFor(300);
  ::PostMessageW(target_, kBurst, 200, 0);
  ASSERT_TRUE(PumpUntil([&] {
    if (log_->RowCount() == 0) return false;
    const messages::MessageRecord& last = log_->Row(log_->RowCount() - 1);
    return last.message == WM_APP + 5 && last.wParam == 199 &&
           last.kind == messages::RecordKind::Returned;
  }));
  EXPECT_EQ(log_->RowCount(), 50u);
  EXPECT_GT(log_->Row(0).sequence, 1u);  // the first ones went
  for (size_t i = 1; i < log_->RowCount(); ++i)
    EXPECT_GT(log_->Row(i).sequence, log_->Row(i - 1).sequence);
  DWORD_PTR answer = 0;
  EXPECT_TRUE(::SendMessageTimeoutW(log_->hwnd(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 100, &answer));
}

TEST_F(MessageLogWindowTest, TheTargetEndingEndsTheLogAndSaysSo) {
  log_ = MessageLogWindow::Create(nullptr, target_);
  ASSERT_TRUE(log_);
  test::PumpMessagesFor(300);
  ::PostMessageW(target_, kEnd, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return !log_->Running(); }));
  EXPECT_EQ(log_->Status(), win::Widen(texts::kMessageLog.Text("strTargetEnded")));
}

}  // namespace
}  // namespace quilbo::message_log
