// "Live" and the process view in the main window, against the fixture whose
// windows change on request (live_windows.exe): the tree and the window list
// follow the desktop, with and without the fixture raising the WinEvents,
// and keep the user's selection and expansion.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <chrono>
#include <functional>
#include <string>

#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "app/window_views.h"
#include "core/window_system.h"
#include "portable/desktop_changes.h"
#include "support/fixture_process.h"
#include "win/language_switch.h"
#include "win/unicode.h"

namespace quilbo {
namespace {

using Clock = std::chrono::steady_clock;
// The dwData tag that goes with every command sent to the fixture's control windows.
constexpr ULONG_PTR kCommandData = 0x4C495645;

// Sends one command line to a fixture control window as WM_COPYDATA, waiting at most 5 s and
// giving up if the fixture hangs. The fixture's reply is read as a window handle, for example the
// window a "create" made.
HWND Command(HWND control, const std::wstring& line) {
  // cbData counts bytes without a terminator. For example, "hide 42" is 7 characters, so it is 14
  // bytes.
  COPYDATASTRUCT data{kCommandData, static_cast<DWORD>(line.size() * sizeof(wchar_t)),
                      const_cast<wchar_t*>(line.data())};
  // result starts at 0, so a send that produces no reply converts 0.
  DWORD_PTR result = 0;
  ::SendMessageTimeoutW(control, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG,
                        5000, &result);
  // The reply is a 32-bit handle value, turned back into an HWND.
  return HandleFromValue(static_cast<uint32_t>(result));
}
// A handle as decimal text, the form the command lines use for handles.
std::wstring WH(HWND h) { return std::to_wstring(HandleValue(h)); }

// One fixture process serves the whole suite. Each test gets a fresh main window in German.
class LiveViewsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { fixture_ = new test::FixtureProcess(L"", L"live_windows.exe"); }
  static void TearDownTestSuite() {
    delete fixture_;
    fixture_ = nullptr;
  }
  void SetUp() override {
    win::SwitchLanguage(Language::German);
    TfrmQuilbo::RegisterClass();
    ASSERT_TRUE(window_.Create());
  }
  // Looks up one of the fixture's windows by its name.
  static HWND W(const char* name) { return fixture_->Window(name); }
  WindowViews& Views() { return *window_.Views(); }
  const WindowTree& Tree() { return *Views().TreeControl().Tree(); }

  // Serves this thread's messages as the program's loop does until `done`
  // holds, at most `ms`.
  bool PumpUntil(const std::function<bool()>& done, int ms) {
    // The deadline is fixed once, so the time spent pumping counts against it.
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    // The condition is tested before any wait, so a condition that already holds returns at once.
    while (!done()) {
      if (Clock::now() >= end) return false;
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
      test::PumpMessages();
    }
    return true;
  }
  // The node of a window that has not gone, kNoNode for none.
  int NodeOf(HWND window) {
    // Walks every node. Nodes flagged Gone are skipped, so a destroyed window that is still shown
    // as marked counts as absent.
    for (int node = Tree().First(); node != kNoNode; node = Tree().Next(node))
      if (Tree().Node(node).Data.Handle == HandleValue(window) && !Tree().Node(node).Gone)
        return node;
    return kNoNode;
  }
  bool Marked(HWND window) {
    // The opposite of NodeOf: true only while the window's node is still in the tree but flagged
    // Gone.
    for (int node = Tree().First(); node != kNoNode; node = Tree().Next(node))
      if (Tree().Node(node).Data.Handle == HandleValue(window) && Tree().Node(node).Gone) return true;
    return false;
  }
  int RowOf(HWND window) {
    // The row index in the window list's model, or -1 when the window is not listed.
    const auto& rows = Views().WindowRows().rows;
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].window == window) return static_cast<int>(i);
    return -1;
  }
  void ShowTree(unsigned command) {
    // Runs a view command and waits up to two minutes for the tree to finish building.
    window_.RunCommand(command);
    ASSERT_TRUE(PumpUntil([&] { return !Views().TreeBuilding(); }, 120000));
  }

  static inline test::FixtureProcess* fixture_ = nullptr;
  TfrmQuilbo window_;
};

TEST_F(LiveViewsTest, TheSwitchIsOffAtFirstAndStoredInTheSettings) {
  EXPECT_FALSE(Views().Live());
  // The switch and the stored setting change together.
  EXPECT_FALSE(window_.CurrentSettings().liveDesktop);
  window_.RunCommand(ids::LiveDesktopCommand);
  EXPECT_TRUE(Views().Live());
  EXPECT_TRUE(window_.CurrentSettings().liveDesktop);
  window_.RunCommand(ids::LiveDesktopCommand);
  EXPECT_FALSE(Views().Live());
  Settings stored = window_.CurrentSettings();
  stored.liveDesktop = true;
  // Applying settings with liveDesktop set turns the switch on as well, so the setting drives the
  // view both ways.
  window_.ApplySettings(stored);
  EXPECT_TRUE(Views().Live());
}

TEST_F(LiveViewsTest, TheTreeFollowsAndKeepsSelectionAndExpansion) {
  window_.RunCommand(ids::LiveDesktopCommand);
  ShowTree(ids::WindowTreeCommand);
  // Live updates start only after the tree is built. The test waits for that before changing
  // anything.
  ASSERT_TRUE(PumpUntil([&] { return Views().LiveReady(); }, 10000));
  // The user's choices: main0 focused, main1 folded.
  const int focused = NodeOf(W("main0"));
  ASSERT_NE(focused, kNoNode);
  Views().TreeControl().SetFocusedNode(focused, true);
  // Asks the fixture for a child of main1, so that main1 has something to fold.
  Command(W("control1"), L"child " + WH(W("main1")) + L" folded child");
  ASSERT_TRUE(PumpUntil([&] { return Tree().Node(NodeOf(W("main1"))).FirstChild != kNoNode; }, 8000));
  // Folds main1. The end of each pass checks that the fold survives the updates.
  Views().TreeControl().AllowCollapse();
  Views().TreeControl().Expand(NodeOf(W("main1")), false);

  // Two passes: with no prefix the view must rely on the system's WinEvents, and with "notify "
  // the fixture raises them as well.
  for (const wchar_t* prefix : {L"", L"notify "}) {
    SCOPED_TRACE(prefix[0] ? "the fixture raises the events" : "only the system's events");
    const std::wstring p = prefix;
    HWND made = Command(W("control0"), p + L"create live one");
    HWND child = Command(W("control0"), p + L"child " + WH(W("main0")) + L" new child");
    ASSERT_TRUE(made && child);
    EXPECT_TRUE(PumpUntil([&] { return NodeOf(made) != kNoNode && NodeOf(child) != kNoNode; }, 8000));
    EXPECT_EQ(Tree().Node(NodeOf(child)).Parent, NodeOf(W("main0")));
    // A node's caption is the class, the quoted text, "|" and the handle in decimal.
    EXPECT_EQ(Tree().Node(NodeOf(made)).Data.Caption, "QuilboLiveWindow \"live one\" | " +
                                                          std::to_string(HandleValue(made)));

    Command(W("control0"), p + L"rename " + WH(made) + L" renamed one");
    EXPECT_TRUE(PumpUntil([&] { return Tree().Node(NodeOf(made)).Data.Text == "renamed one"; }, 8000));

    Command(W("control0"), p + L"destroy " + WH(made));
    // A destroyed window is first shown as gone, then removed. The two waits check that order.
    EXPECT_TRUE(PumpUntil([&] { return Marked(made); }, 8000)) << "marked first";
    EXPECT_TRUE(PumpUntil([&] { return !Marked(made) && NodeOf(made) == kNoNode; }, 8000))
        << "then removed";
    // The child is destroyed without a prefix and without a wait, before the checks below.
    Command(W("control0"), L"destroy " + WH(child));

    // Neither focus, the current window nor main1's fold may be lost through the changes.
    EXPECT_EQ(Views().TreeControl().FocusedNode(), NodeOf(W("main0")));
    EXPECT_EQ(window_.State().CurrentHandle(), W("main0"));
    EXPECT_FALSE(Tree().Node(NodeOf(W("main1"))).Expanded);
  }
}

TEST_F(LiveViewsTest, TheWindowListFollowsAndKeepsTheSelection) {
  window_.RunCommand(ids::LiveDesktopCommand);
  window_.RunCommand(ids::WindowListCommand);
  Views().FinishWindowList();
  ASSERT_TRUE(PumpUntil([&] { return Views().LiveReady(); }, 10000));
  ASSERT_GE(RowOf(W("main0")), 0);
  // main0 is selected so that the end of each pass can check the selection kept through the
  // changes.
  Views().SelectRow(Views().WindowList(), RowOf(W("main0")));
  for (const wchar_t* prefix : {L"", L"notify "}) {
    SCOPED_TRACE(prefix[0] ? "the fixture raises the events" : "only the system's events");
    const std::wstring p = prefix;
    HWND made = Command(W("control1"), p + L"create listed");
    EXPECT_TRUE(PumpUntil([&] { return RowOf(made) >= 0; }, 8000));
    Command(W("control1"), p + L"rename " + WH(made) + L" listed again");
    EXPECT_TRUE(PumpUntil(
        [&] { return RowOf(made) >= 0 && Views().WindowRows().rows[RowOf(made)].cells[0] == L"listed again"; },
        8000));
    Command(W("control1"), p + L"hide " + WH(made));
    // Hiding removes the window from the list. Showing it again below brings it back.
    EXPECT_TRUE(PumpUntil([&] { return RowOf(made) < 0; }, 8000)) << "a hidden window leaves the list";
    Command(W("control1"), p + L"show " + WH(made));
    EXPECT_TRUE(PumpUntil([&] { return RowOf(made) >= 0; }, 8000));
    Command(W("control1"), p + L"destroy " + WH(made));
    EXPECT_TRUE(PumpUntil([&] { return RowOf(made) < 0; }, 8000));
    // LVM_GETNEXTITEM from -1 finds the first selected row. It must be main0's current row,
    // wherever the changes moved it.
    const int selected = static_cast<int>(::SendMessageW(
        Views().WindowList(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    EXPECT_EQ(selected, RowOf(W("main0")));
  }
}

TEST_F(LiveViewsTest, TheProcessViewShowsTheFixturesTwoThreadsInBothLanguages) {
  DWORD pid = 0;
  // The thread IDs of main0 and main1, which the fixture keeps on two threads. pid is read from
  // the first window only.
  const DWORD first = ::GetWindowThreadProcessId(W("main0"), &pid);
  const DWORD second = ::GetWindowThreadProcessId(W("main1"), nullptr);
  for (Language language : {Language::German, Language::English}) {
    win::SwitchLanguage(language);
    const bool german = language == Language::German;
    ShowTree(ids::ProcessTreeCommand);
    EXPECT_EQ(window_.State().ViewMode(), TViewMode::vmProcessTree);
    int process = kNoNode;
    // A process node's caption: executable name, "|" and the localized process ID label.
    const std::string caption = std::string("live_windows.exe | ") +
                                (german ? "Prozess-ID: " : "Process ID: ") + std::to_string(pid);
    // Searches the top-level siblings for the fixture's process. The last match wins.
    for (int node = Tree().FirstTopLevel(); node != kNoNode; node = Tree().Node(node).NextSibling)
      if (Tree().Node(node).Data.Caption == caption) process = node;
    ASSERT_NE(process, kNoNode);
    ASSERT_EQ(Tree().ChildCount(process), 2);
    // The test expects the lower thread ID first, and expects the window on that thread below it.
    const int thread = Tree().Node(process).FirstChild;
    EXPECT_EQ(Tree().Node(thread).Data.Caption,
              (german ? "Thread-ID: " : "Thread ID: ") + std::to_string(std::min(first, second)));
    const HWND firstWindow = first < second ? W("main0") : W("main1");
    EXPECT_EQ(Tree().Node(NodeOf(firstWindow)).Parent, thread);
    // F5 reads it again, in the same mode.
    window_.RunCommand(ids::RefreshKeyCommand);
    // F5 keeps the process view rather than switching to another mode.
    EXPECT_EQ(window_.State().ViewMode(), TViewMode::vmProcessTree);
    ASSERT_TRUE(PumpUntil([&] { return !Views().TreeBuilding(); }, 120000));
    EXPECT_NE(NodeOf(firstWindow), kNoNode);
  }
  // Back to German, the language the suite's SetUp uses.
  win::SwitchLanguage(Language::German);
}

}  // namespace
}  // namespace quilbo
