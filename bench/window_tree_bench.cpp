// The whole-desktop tree build against the least work it needs: one class name
// and one WM_GETTEXTLENGTH/WM_GETTEXT pair per window, measured in the same run
// over the same windows. Then the same build while one thread of the fixture
// hangs, against the build without.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <vector>

#include "core/window_hierarchy.h"
#include "core/window_system.h"
#include "support/fixture_process.h"

namespace {

using quilbo::WindowHandle;
using Clock = std::chrono::steady_clock;

constexpr int kRepetitions = 5;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

BOOL CALLBACK Collect(HWND hwnd, LPARAM context) {
  reinterpret_cast<std::vector<HWND>*>(context)->push_back(hwnd);
  return TRUE;
}

std::vector<HWND> AllWindows() {
  std::vector<HWND> windows;
  ::EnumChildWindows(::GetDesktopWindow(), Collect, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

// The reads every build must do, and nothing else; the sum keeps them from
// being optimised away.
size_t BareReads(const std::vector<HWND>& windows) {
  size_t characters = 0;
  std::vector<wchar_t> text;
  for (HWND hwnd : windows) {
    wchar_t className[257];
    characters += static_cast<size_t>(::GetClassNameW(hwnd, className, 257));
    DWORD_PTR length = 0;
    if (!::SendMessageTimeoutW(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG,
                               quilbo::kTextTimeoutMs, &length) ||
        length == 0)
      continue;
    text.assign(length + 1, L'\0');
    DWORD_PTR copied = 0;
    ::SendMessageTimeoutW(hwnd, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()),
                          SMTO_ABORTIFHUNG, quilbo::kTextTimeoutMs, &copied);
    characters += copied;
  }
  return characters;
}

// The F6 build until the view holds every node: the tree, expanded, with its rows.
size_t Build() {
  quilbo::Win32WindowSource source;
  quilbo::WindowTree tree;
  quilbo::BuildWindowTree(tree, source, quilbo::DesktopWindowHandle(), true,
                          {quilbo::Language::German, true});
  return tree.VisibleRowCount();
}

int Run() {
  std::printf("starting the fixture with 10000 children...\n");
  std::fflush(stdout);
  quilbo::test::FixtureProcess fixture(L"--children 10000");

  std::vector<double> enumerate, reads, builds;
  size_t windows = 0, nodes = 0, sink = 0;
  for (int i = 0; i < kRepetitions; ++i) {
    // Alternate the order so neither side always runs on a warmer cache.
    for (int side = 0; side < 2; ++side) {
      if ((side == 0) == (i % 2 == 0)) {
        auto start = Clock::now();
        std::vector<HWND> all = AllWindows();
        enumerate.push_back(MsSince(start));
        start = Clock::now();
        sink += BareReads(all);
        reads.push_back(MsSince(start));
        windows = all.size();
      } else {
        auto start = Clock::now();
        nodes = Build();
        builds.push_back(MsSince(start));
      }
    }
  }
  const double enumerateMs = Median(enumerate), readsMs = Median(reads), buildMs = Median(builds);
  // Each build against the reads of its own round: other load on the machine
  // drifts, and a pair shares most of it.
  std::vector<double> paired;
  for (size_t i = 0; i < builds.size(); ++i) paired.push_back(builds[i] / reads[i]);
  std::printf("windows on the desktop: %zu, tree nodes: %zu (%d runs each, medians)\n", windows,
              nodes, kRepetitions);
  std::printf("bare reads (class + text length + text): %8.1f ms\n", readsMs);
  std::printf("one enumeration of all windows:          %8.1f ms\n", enumerateMs);
  std::printf("tree build (BuildWindowTree, desktop):   %8.1f ms\n", buildMs);
  std::printf("ratio build / bare reads:                 %6.2f   (goal <= 1.2)\n", buildMs / readsMs);
  std::printf("ratio build / (enumeration + bare reads): %6.2f\n", buildMs / (enumerateMs + readsMs));
  std::printf("median of the per-round ratios:           %6.2f  (", Median(paired));
  for (double r : paired) std::printf(" %.2f", r);
  std::printf(" )\n");

  // One thread of the fixture stops answering for good.
  ::PostMessageW(fixture.Window("hung"), WM_APP + 1, 0, 0);
  ::Sleep(300);
  std::vector<double> hungBuilds;
  for (int i = 0; i < kRepetitions; ++i) {
    auto start = Clock::now();
    nodes = Build();
    hungBuilds.push_back(MsSince(start));
  }
  const double hungMs = Median(hungBuilds);
  std::printf("tree build with a hung thread (%zu nodes): %8.1f ms\n", nodes, hungMs);
  std::printf("extra time for the hung thread:           %8.1f ms   (goal < 1000)\n",
              hungMs - buildMs);
  std::printf("(checksum %zu)\n", sink);
  return 0;
}

}  // namespace

int main() {
  try {
    return Run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_window_tree: %s\n", e.what());
    return 1;
  }
}
