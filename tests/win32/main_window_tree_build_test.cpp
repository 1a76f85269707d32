// The main window's tree is read on a worker thread: the window keeps
// answering, shows the nodes as they come, and ends up with the tree the
// synchronous build makes.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>

#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "app/window_views.h"
#include "core/window_hierarchy.h"
#include "support/fixture_process.h"
#include "win/language_switch.h"

namespace quilbo {
namespace {

using Clock = std::chrono::steady_clock;

class MainWindowTreeBuild : public ::testing::Test {
 protected:
  void SetUp() override {
    win::SwitchLanguage(Language::German);
    TfrmQuilbo::RegisterClass();
    ASSERT_TRUE(window_.Create());
  }

  WindowViews& Views() { return *window_.Views(); }

  // Serves this thread's messages, as the program's loop does, until the
  // running build has ended; false when it has not within three minutes.
  bool PumpUntilBuilt() {
    const auto start = Clock::now();
    while (Views().TreeBuilding() && Clock::now() - start < std::chrono::minutes(3)) {
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
      test::PumpMessages();
    }
    return !Views().TreeBuilding();
  }

  // Serves messages until the shown tree holds nodes (the build has begun to
  // deliver), at most a minute.
  void PumpUntilSomeNodes() {
    const auto start = Clock::now();
    while (Views().TreeControl().Tree()->Count() == 0 &&
           Clock::now() - start < std::chrono::minutes(1)) {
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
      test::PumpMessages();
    }
  }

  static std::string SynchronousTreeText() {
    Win32WindowSource source;
    WindowTree expected;
    BuildWindowTree(expected, source, DesktopWindowHandle(), true, {Language::German, true});
    return TreeText(expected, '\t', {});
  }

  TfrmQuilbo window_;
};

TEST_F(MainWindowTreeBuild, TheShownTreeIsTheSynchronousTree) {
  test::FixtureProcess fixture;
  // The fixture adds its last windows and takes the activation a moment
  // after it has said its handles; both trees must see the same desktop.
  test::PumpMessagesFor(1500);
  window_.RunCommand(ids::WindowTreeCommand);
  EXPECT_EQ(window_.State().ViewMode(), TViewMode::vmWindowTree);
  EXPECT_TRUE(Views().TreeBuilding()) << "the command returns before the tree is read";
  ASSERT_TRUE(PumpUntilBuilt());

  const WindowTree& shown = *Views().TreeControl().Tree();
  EXPECT_GT(shown.Count(), 20u);
  EXPECT_EQ(TreeText(shown, '\t', {}), SynchronousTreeText());
  // "alles ausklappen" is checked: every row shows.
  EXPECT_EQ(shown.VisibleRowCount(), shown.Count());
}

TEST_F(MainWindowTreeBuild, WhatReadsTheTreeWaitsForTheRunningBuild) {
  test::FixtureProcess fixture(L"--children 2000");
  test::PumpMessagesFor(1500);
  window_.RunCommand(ids::WindowTreeCommand);
  ASSERT_TRUE(Views().TreeBuilding());
  // Tree() is what save, copy, find and the actions read.
  const size_t count = Views().Tree().Count();
  EXPECT_FALSE(Views().TreeBuilding());
  EXPECT_GT(count, 2000u);
  EXPECT_EQ(TreeText(Views().Tree(), '\t', {}), SynchronousTreeText());
}

// Whatever starts while the tree is read stops that build: its nodes stop
// coming, and a new tree holds every window once.
TEST_F(MainWindowTreeBuild, ANewCommandCancelsTheRunningBuild) {
  test::FixtureProcess fixture(L"--children 10000");
  struct Case {
    const char* name;
    unsigned command;
    bool buildsAgain;
  } cases[] = {
      {"F6 again", ids::WindowTreeCommand, true},
      {"F5 in the tree", ids::RefreshCommand, true},
      {"F4", ids::WindowListCommand, false},
      {"a pick mode", ids::ForegroundModeCommand, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window_.RunCommand(ids::WindowTreeCommand);
    PumpUntilSomeNodes();
    ASSERT_TRUE(Views().TreeBuilding()) << "the build ended before it could be interrupted";
    ASSERT_TRUE(window_.RunCommand(c.command));
    if (!c.buildsAgain) {
      EXPECT_FALSE(Views().TreeBuilding());
      const size_t count = Views().TreeControl().Tree()->Count();
      test::PumpMessagesFor(300);
      // A pick mode shows its own short path now and then; the desktop's
      // tree never comes back.
      if (c.command == ids::WindowListCommand)
        EXPECT_EQ(Views().TreeControl().Tree()->Count(), count) << "nodes came after the cancel";
      else
        EXPECT_LT(Views().TreeControl().Tree()->Count(), 1000u) << "nodes came after the cancel";
      continue;
    }
    ASSERT_TRUE(PumpUntilBuilt());
    const WindowTree& shown = *Views().TreeControl().Tree();
    std::set<WindowHandle> handles;
    for (int node = shown.First(); node != kNoNode; node = shown.Next(node))
      EXPECT_TRUE(handles.insert(shown.Node(node).Data.Handle).second)
          << "window " << shown.Node(node).Data.Handle << " twice";
    EXPECT_GT(shown.Count(), 10000u);
  }
}

TEST_F(MainWindowTreeBuild, TheWindowAnswersWithin100MsWhileTenThousandWindowsAreRead) {
  test::FixtureProcess fixture(L"--children 10000");
  std::atomic<bool> building{true};
  std::atomic<int> probes{0}, missedTwice{0};
  HWND main = window_.hwnd();
  std::thread prober([&] {
    // A probe that misses its 100 ms is sent once more at once: a thread busy
    // with a batch misses both, one the loaded machine did not schedule in
    // time answers the second.
    auto answers = [main] {
      DWORD_PTR ignored = 0;
      return ::SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_NORMAL, 100, &ignored) != 0;
    };
    while (building) {
      if (!answers() && !answers()) ++missedTwice;
      ++probes;
      ::Sleep(20);
    }
  });
  window_.RunCommand(ids::WindowTreeCommand);
  const bool built = PumpUntilBuilt();
  building = false;
  prober.join();

  ASSERT_TRUE(built);
  EXPECT_GT(Views().TreeControl().Tree()->Count(), 10000u);
  EXPECT_GT(probes, 10);
  EXPECT_EQ(missedTwice, 0);
}

}  // namespace
}  // namespace quilbo
