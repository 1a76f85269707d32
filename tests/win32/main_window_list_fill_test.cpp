// The main window's list of top-level windows is read on a worker thread: the
// window keeps answering, shows the hourglass until the last row, and ends up
// with the list the synchronous read gives.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "app/window_views.h"
#include "core/window_hierarchy.h"
#include "core/window_system.h"
#include "support/fixture_process.h"
#include "win/language_switch.h"
#include "win/unicode.h"

namespace quilbo {
namespace {

using Clock = std::chrono::steady_clock;

// A visible top-level window of the test's own thread. The worker reads its
// title by a message this thread must serve: until the test pumps, the fill
// cannot get past it, so a fill is caught running without any timing.
class GateWindow {
 public:
  GateWindow() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"QuilboTestListGate";
    wc.hIcon = ::LoadIconW(nullptr, IDI_APPLICATION);
    ::RegisterClassW(&wc);  // a second registration fails harmlessly
    window_ = ::CreateWindowExW(WS_EX_NOACTIVATE, wc.lpszClassName, L"list gate",
                                WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100, nullptr,
                                nullptr, wc.hInstance, nullptr);
  }
  ~GateWindow() { ::DestroyWindow(window_); }
  HWND hwnd() const { return window_; }

 private:
  HWND window_ = nullptr;
};

class MainWindowListFill : public ::testing::Test {
 protected:
  void SetUp() override {
    win::SwitchLanguage(Language::German);
    TfrmQuilbo::RegisterClass();
    ASSERT_TRUE(window_.Create());
    ASSERT_TRUE(gate_.hwnd());
    // The fixture adds its last windows a moment after it has said its
    // handles; both lists must see the same desktop.
    test::PumpMessagesFor(1500);
  }

  WindowViews& Views() { return *window_.Views(); }

  // Serves this thread's messages, as the program's loop does, until the
  // running fill has ended; false when it has not within a minute.
  bool PumpUntilListed() {
    const auto start = Clock::now();
    while (Views().ListBuilding() && Clock::now() - start < std::chrono::minutes(1)) {
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
      test::PumpMessages();
    }
    return !Views().ListBuilding();
  }

  // Handle, title and class of each shown row, as the synchronous read has them.
  static std::vector<std::wstring> Lines(const WindowViews::ShownList& shown) {
    std::vector<std::wstring> lines;
    for (const auto& row : shown.rows)
      lines.push_back(row.cells.at(2) + L" " + row.cells.at(0) + L" " + row.cells.at(1));
    return lines;
  }
  static std::vector<std::wstring> SynchronousLines() {
    std::vector<std::wstring> lines;
    for (const WindowListRow& row : ListTopLevelWindows(false))
      lines.push_back(std::to_wstring(row.handle) + L" " + row.title + L" " + row.className);
    return lines;
  }
  size_t ShownRowCount() const {
    return static_cast<size_t>(
        ::SendMessageW(window_.Views()->WindowList(), LVM_GETITEMCOUNT, 0, 0));
  }

  test::FixtureProcess fixture_;
  TfrmQuilbo window_;
  GateWindow gate_;
};

TEST_F(MainWindowListFill, TheShownListIsTheSynchronousListAndTheHourglassShowsMeanwhile) {
  ASSERT_TRUE(window_.RunCommand(ids::WindowListCommand));
  EXPECT_EQ(window_.State().ViewMode(), TViewMode::vmWindowList);
  ASSERT_TRUE(Views().ListBuilding()) << "the command returns before the list is read";
  EXPECT_TRUE(window_.HourglassShown());
  ASSERT_TRUE(PumpUntilListed());
  EXPECT_FALSE(window_.HourglassShown());

  const std::vector<std::wstring> shown = Lines(Views().WindowRows());
  EXPECT_EQ(shown, SynchronousLines());
  EXPECT_EQ(ShownRowCount(), shown.size());
  const std::wstring gateLine =
      std::to_wstring(HandleValue(gate_.hwnd())) + L" list gate QuilboTestListGate";
  EXPECT_NE(std::find(shown.begin(), shown.end(), gateLine), shown.end());
  // The gate's class has an icon: its row shows a picture of its own.
  const int gateRow = Views().WindowListRowOf(gate_.hwnd());
  ASSERT_GE(gateRow, 0);
  EXPECT_GT(Views().WindowRows().rows[static_cast<size_t>(gateRow)].image, 0);
}

TEST_F(MainWindowListFill, WhatReadsTheListWaitsForTheRunningFill) {
  ASSERT_TRUE(window_.RunCommand(ids::WindowListCommand));
  ASSERT_TRUE(Views().ListBuilding());
  // WindowRows() is what save, copy and find read; it serves the worker's
  // questions to this thread while it waits.
  const std::vector<std::wstring> shown = Lines(Views().WindowRows());
  EXPECT_FALSE(Views().ListBuilding());
  EXPECT_FALSE(window_.HourglassShown());
  EXPECT_EQ(shown, SynchronousLines());
  EXPECT_EQ(ShownRowCount(), shown.size());
}

// Save and copy during the fill write the whole list, not the rows shown so far.
TEST_F(MainWindowListFill, SaveAndCopyDuringTheFillWriteTheWholeList) {
  std::wstring expected;
  for (const WindowListRow& row : ListTopLevelWindows(false))
    expected += row.title + L"\t" + row.className + L"\t" + std::to_wstring(row.handle) + L"\r\n";
  const std::wstring path =
      (std::filesystem::temp_directory_path() / "quilbo_list_during_fill.txt").wstring();
  for (const char* how : {"copy", "save"}) {
    SCOPED_TRACE(how);
    ASSERT_TRUE(window_.RunCommand(ids::WindowListCommand));
    ASSERT_TRUE(Views().ListBuilding()) << "the gate holds the fill";
    std::wstring written;
    if (std::string(how) == "copy") {
      ASSERT_TRUE(window_.RunCommand(ids::CopyCommand));
      written = test::ClipboardText();
    } else {
      window_.SaveViewToFile(path);
      std::ifstream in(std::filesystem::path(path), std::ios::binary);
      written = win::Widen(std::string(std::istreambuf_iterator<char>(in), {}));
    }
    EXPECT_FALSE(Views().ListBuilding());
    EXPECT_EQ(written, expected);
  }
  std::filesystem::remove(path);
}

// Whatever starts while the list is read stops that fill: its rows stop
// coming, and a new list holds every window once.
TEST_F(MainWindowListFill, ANewCommandCancelsTheRunningFill) {
  struct Case {
    const char* name;
    unsigned command;
    bool listsAgain;
  } cases[] = {
      {"F4 again", ids::WindowListCommand, true},
      {"F5 in the list", ids::RefreshCommand, true},
      {"F6", ids::WindowTreeCommand, false},
      {"the process list", ids::ProcessListCommand, false},
      {"a pick mode", ids::ForegroundModeCommand, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(window_.RunCommand(ids::WindowListCommand));
    ASSERT_TRUE(Views().ListBuilding());
    const size_t before = ShownRowCount();
    ASSERT_TRUE(window_.RunCommand(c.command));
    if (!c.listsAgain) {
      EXPECT_FALSE(Views().ListBuilding());
      EXPECT_FALSE(window_.HourglassShown());
      test::PumpMessagesFor(500);
      EXPECT_EQ(ShownRowCount(), before) << "rows came after the cancel";
      window_.RunCommand(ids::WindowTreeCommand);  // no pick mode left running for the next case
      continue;
    }
    ASSERT_TRUE(PumpUntilListed());
    const std::vector<std::wstring> shown = Lines(Views().WindowRows());
    EXPECT_EQ(std::set<std::wstring>(shown.begin(), shown.end()).size(), shown.size())
        << "a row twice";
    EXPECT_EQ(shown, SynchronousLines());
  }
}

}  // namespace
}  // namespace quilbo
