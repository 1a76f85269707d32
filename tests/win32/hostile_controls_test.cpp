// The control readers against controls that answer absurd counts, endless
// trees, texts without end, and a ten-million-row owner-data list view: each
// read ends within its budget, keeps what it read, says it was cut short, and
// the reading process stays small.
#include <windows.h>

#include <gtest/gtest.h>
#include <psapi.h>

#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/window_system.h"
#include "readers/control_readers.h"
#include "readers/read_progress.h"
#include "support/fixture_process.h"

namespace quilbo::readers {
namespace {

// The bound every read must keep under Wine, and the memory it may leave us at.
constexpr auto kReadBound = std::chrono::seconds(20);
constexpr SIZE_T kMemoryBound = 200u << 20;

class HostileControls : public test::SharedFixtureTest<HostileControls> {
 public:
  static const wchar_t* FixtureArguments() { return L"--rows 10 --hostile 1"; }
};

SIZE_T PeakMemory() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  EXPECT_TRUE(GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters));
  return std::max(counters.PeakWorkingSetSize, counters.PeakPagefileUsage);
}

struct HostileCase {
  const char* window;
  ReadAs as;
  // A cell cut to the controls' own 1023 characters is no cut-short read.
  bool cutShort;
  // What the part read before the limit holds.
  size_t minimumItems;
  std::string firstText;
};

size_t ItemsOf(const ControlContent& content) {
  if (content.Page == ContentPage::List) return content.List.Rows.size();
  if (content.Page == ContentPage::Tree) {
    size_t nodes = 0;
    std::vector<const TreeContentNode*> pending;
    for (const TreeContentNode& root : content.Tree.Roots) pending.push_back(&root);
    while (!pending.empty()) {
      const TreeContentNode* node = pending.back();
      pending.pop_back();
      ++nodes;
      for (const TreeContentNode& child : node->Children) pending.push_back(&child);
    }
    return nodes;
  }
  return content.Lines.size();
}

std::string FirstText(const ControlContent& content) {
  if (content.Page == ContentPage::List)
    return content.List.Rows.empty() || content.List.Rows[0].empty() ? "" : content.List.Rows[0][0];
  if (content.Page == ContentPage::Tree)
    return content.Tree.Roots.empty() ? "" : content.Tree.Roots[0].Text;
  return content.Lines.empty() ? "" : std::string(content.Lines[0].begin(), content.Lines[0].end());
}

TEST_F(HostileControls, EveryReadEndsCutShortWithWhatItRead) {
  const HostileCase cases[] = {
      // The first entry claims 50 million characters: kept empty, the others read.
      // How far a read gets in its time depends on the machine: at least a
      // few items beyond the first, whatever the limit that ended it.
      {"endless_listbox", ReadAs::ListBox, true, 3, ""},
      {"yes_columns", ReadAs::ListView, true, 0, ""},
      {"endless_statusbar", ReadAs::StatusBar, true, 3, ""},
      {"endless_tree_depth", ReadAs::TreeView, true, 3, ""},
      {"looping_tree", ReadAs::TreeView, true, 5, ""},
      {"unterminated_tree", ReadAs::TreeView, false, 1, std::string(kCellTextMax - 1, 'A')},
      {"huge_text", ReadAs::Text, true, 1, std::string(1000, 'x')},
      {"owner_data_listview", ReadAs::ListView, true, 3, "row 0"},
  };
  // A cap for the caller that wants one (quilbo-cli read --timeout) keeps
  // the reads of endless controls short here; the item limits end them too.
  ReadLimits limits;
  limits.TimeLimitMs = 5000;
  limits.MaxTextChars = 1u << 20;
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.window);
    const auto start = std::chrono::steady_clock::now();
    const ControlContent content = ReadControl(W(c.window), c.as, L"", limits);
    EXPECT_LT(std::chrono::steady_clock::now() - start, kReadBound);
    EXPECT_EQ(content.Truncated, c.cutShort);
    EXPECT_GE(ItemsOf(content), c.minimumItems);
    EXPECT_EQ(FirstText(content).substr(0, c.firstText.size()), c.firstText);
  }
  EXPECT_LT(PeakMemory(), kMemoryBound);
}

// The rules of one read's budget on a clock of the test's own: what ends a
// read is a limit, a stall (no item for 5 s), a cap the caller asked for or
// the user, never the time a read that gets somewhere takes.
TEST(ReadBudgetRules, LimitsAndStallsEndAReadTheClockAloneDoesNot) {
  // One step: the clock moves by `afterMs`, then the reader takes an item
  // (or asks to go on with the item it has).
  struct Step {
    ULONGLONG afterMs;
    bool takeItem;
  };
  struct Case {
    const char* name;
    std::function<void(ReadLimits&)> adjust;
    std::vector<Step> steps;
    bool lastGoesOn;  // what the last step answers; all before it go on
    ReadCut cutBy;
  };
  const auto items = [](size_t count, ULONGLONG everyMs) {
    return std::vector<Step>(count, Step{everyMs, true});
  };
  std::vector<Step> slowItemWithManyMessages = items(3, 100);
  for (int k = 0; k < 4; ++k) slowItemWithManyMessages.push_back({1200, false});
  std::vector<Step> stalledItem = slowItemWithManyMessages;
  stalledItem.push_back({200, false});
  std::vector<Step> withinCap = items(9, 1000);
  std::vector<Step> pastCap = items(10, 1000);
  const Case cases[] = {
      {"an hour of items, each within the stall time", [](ReadLimits&) {}, items(800, 4900), true,
       ReadCut::None},
      {"an item's messages, the last one 4.9 s after it was taken", [](ReadLimits&) {},
       slowItemWithManyMessages, true, ReadCut::None},
      {"no item for 5 s, between the messages of one", [](ReadLimits&) {}, stalledItem, false,
       ReadCut::Stalled},
      {"no item for 5 s", [](ReadLimits&) {}, {{100, true}, {5000, true}}, false, ReadCut::Stalled},
      {"a stall time of the caller's",
       [](ReadLimits& l) { l.StallMs = 1000; },
       {{100, true}, {999, true}, {1000, false}},
       false,
       ReadCut::Stalled},
      {"the item limit", [](ReadLimits& l) { l.MaxItems = 3; }, items(4, 10), false,
       ReadCut::Limit},
      {"within the caller's cap", [](ReadLimits& l) { l.TimeLimitMs = 10000; }, withinCap, true,
       ReadCut::None},
      {"the caller's cap", [](ReadLimits& l) { l.TimeLimitMs = 10000; }, pastCap, false,
       ReadCut::TimeLimit},
      {"the user cancels", [](ReadLimits& l) { l.Progress = [](size_t read) { return read < 5; }; },
       items(6, 150), false, ReadCut::Cancelled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ULONGLONG now = 1'000'000;
    ReadLimits limits;
    limits.Clock = [&now] { return now; };
    c.adjust(limits);
    ReadBudget budget(limits);
    for (size_t k = 0; k < c.steps.size(); ++k) {
      now += c.steps[k].afterMs;
      const bool goesOn = c.steps[k].takeItem ? budget.TakeItem() : budget.KeepReading();
      const bool last = k + 1 == c.steps.size();
      ASSERT_EQ(goesOn, last ? c.lastGoesOn : true) << "step " << k;
    }
    EXPECT_EQ(budget.CutBy(), c.cutBy);
    EXPECT_EQ(budget.Truncated(), c.cutBy != ReadCut::None);
  }
}

TEST_F(HostileControls, ColumnsAndRowsOfARealListStopAtTheirLimits) {
  ReadLimits limits;
  limits.MaxItems = 1234;
  limits.MaxColumns = 7;
  const ControlContent rows = ReadControl(W("owner_data_listview"), ReadAs::ListView, L"", limits);
  EXPECT_TRUE(rows.Truncated);
  ASSERT_EQ(rows.List.Rows.size(), 1234u);
  EXPECT_EQ(rows.List.Rows.back(), (std::vector<std::string>{"row 1233"}));
  EXPECT_EQ(rows.Count, 10'000'000);

  const ControlContent columns = ReadControl(W("yes_columns"), ReadAs::ListView, L"", limits);
  EXPECT_TRUE(columns.Truncated);
  EXPECT_EQ(columns.List.Columns.size(), 7u);
  EXPECT_EQ(columns.List.Rows.size(), 3u);
}

TEST_F(HostileControls, AnEndlessTreeStopsAtTheDepthLimitWithItsPathKept) {
  ReadLimits limits;
  limits.MaxTreeDepth = 40;
  const ControlContent tree = ReadControl(W("endless_tree_depth"), ReadAs::TreeView, L"", limits);
  EXPECT_TRUE(tree.Truncated);
  size_t depth = 0;
  for (const std::vector<TreeContentNode>* level = &tree.Tree.Roots; !level->empty();
       level = &level->front().Children) {
    EXPECT_EQ(level->size(), 1u);
    ++depth;
  }
  EXPECT_EQ(depth, 40u);
}

TEST_F(HostileControls, AnOrdinaryControlIsNotMarkedCutShort) {
  const ControlContent content = ReadControl(W("listview_report"), ReadAs::ListView, L"");
  EXPECT_FALSE(content.Truncated);
  EXPECT_FALSE(content.List.Rows.empty());
}

// The user's side of a read with progress: the owner's paints while the
// read runs, and the moment the read was cancelled.
struct CancelScene {
  HWND owner = nullptr;
  bool byEscape = false;
  int paintsDuringRead = 0;
  bool cancelSent = false;
  std::chrono::steady_clock::time_point cancelledAt;
};
CancelScene* scene = nullptr;

LRESULT CALLBACK CountingOwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT && scene && !scene->cancelSent) ++scene->paintsDuringRead;
  return ::DefWindowProcW(window, message, wParam, lParam);
}

// Asks the owner to repaint on the first tick, cancels on a later one.
void CALLBACK CancelTick(HWND, UINT, UINT_PTR timer, DWORD) {
  static int ticks = 0;
  if (!scene || scene->cancelSent) return;
  if (++ticks == 1) {
    ::InvalidateRect(scene->owner, nullptr, TRUE);
    return;
  }
  const HWND progress = ::FindWindowW(kReadProgressClass, nullptr);
  if (!progress || ticks < 4) return;
  ::KillTimer(nullptr, timer);
  ticks = 0;
  scene->cancelSent = true;
  scene->cancelledAt = std::chrono::steady_clock::now();
  const HWND button = ::GetDlgItem(progress, kReadProgressCancelId);
  if (scene->byEscape)
    ::PostMessageW(button, WM_KEYDOWN, VK_ESCAPE, 0);
  else
    ::PostMessageW(button, BM_CLICK, 0, 0);
}

TEST_F(HostileControls, AReadCancelledThroughItsProgressWindowEndsAtOnceWithWhatItRead) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = CountingOwnerProc;
  windowClass.hInstance = ::GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"HostileControlsCancelOwner";
  ::RegisterClassW(&windowClass);
  for (const bool byEscape : {false, true}) {
    SCOPED_TRACE(byEscape ? "Escape" : "Cancel button");
    CancelScene here;
    here.byEscape = byEscape;
    here.owner =
        ::CreateWindowExW(0, windowClass.lpszClassName, L"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                          50, 50, 400, 300, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(here.owner);
    scene = &here;
    ::SetTimer(nullptr, 0, 150, CancelTick);
    ReadLimits limits;
    limits.MaxItems = 10'000'000;
    const ControlContent content = ReadControlWithProgress(here.owner, W("owner_data_listview"),
                                                           ReadAs::ListView, L"", limits);
    const auto ended = std::chrono::steady_clock::now();
    scene = nullptr;

    ASSERT_TRUE(here.cancelSent) << "the progress window never appeared";
    EXPECT_LT(ended - here.cancelledAt, std::chrono::seconds(1));
    EXPECT_GT(here.paintsDuringRead, 0);
    EXPECT_TRUE(content.Truncated);
    ASSERT_FALSE(content.List.Rows.empty());
    EXPECT_EQ(content.List.Rows.front(), (std::vector<std::string>{"row 0"}));
    EXPECT_LT(content.List.Rows.size(), 10'000'000u);
    // The progress window is gone and the owner takes input again.
    EXPECT_EQ(::FindWindowW(kReadProgressClass, nullptr), nullptr);
    EXPECT_TRUE(::IsWindowEnabled(here.owner));
    ::DestroyWindow(here.owner);
  }
}

TEST_F(HostileControls, CommandLineSaysSoAndTakesAnItemLimit) {
  const std::wstring handle = std::to_wstring(HandleValue(W("owner_data_listview")));
  test::RunResult limited =
      test::RunProgram(test::CliExe(), L"read " + handle + L" --max-items 25 --json", 60000);
  ASSERT_EQ(limited.exitCode, 0u) << limited.err;
  nlohmann::json out = nlohmann::json::parse(limited.out);
  EXPECT_EQ(out["truncated"], true);
  EXPECT_EQ(out["rows"].size(), 25u);
  EXPECT_FALSE(limited.err.empty());

  test::RunResult whole = test::RunProgram(
      test::CliExe(), L"read " + std::to_wstring(HandleValue(W("listview_report"))) + L" --json");
  ASSERT_EQ(whole.exitCode, 0u) << whole.err;
  EXPECT_EQ(nlohmann::json::parse(whole.out)["truncated"], false);
  EXPECT_EQ(whole.err, "");

  test::RunResult bad = test::RunProgram(test::CliExe(), L"read " + handle + L" --max-items 0");
  EXPECT_EQ(bad.exitCode, 1u);
}

}  // namespace
}  // namespace quilbo::readers
