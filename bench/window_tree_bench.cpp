// The whole-desktop tree build against the least work it needs: one class name
// and one WM_GETTEXTLENGTH/WM_GETTEXT pair per window, measured in the same run
// over the same windows. Then the same build while one thread of the fixture
// hangs, against the build without.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <vector>

#include "bare_reads.h"
#include "core/window_hierarchy.h"
#include "core/window_system.h"
#include "support/fixture_process.h"
#include "win/handles.h"

namespace {

using quilbo::WindowHandle;
using quilbo::bench::AllWindows;
using quilbo::bench::BareReads;
using Clock = std::chrono::steady_clock;

constexpr int kRepetitions = 5;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// CPU time of a process in ms: unlike the wall clock, it does not count the
// time other programs on a busy machine hold the processors.
double CpuMs(HANDLE process) {
  FILETIME created, exited, kernel, user;
  if (!::GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
  auto ms = [](const FILETIME& t) {
    return static_cast<double>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) |
                               t.dwLowDateTime) /
           10000.0;
  };
  return ms(kernel) + ms(user);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The F6 build until the view holds every node: the tree, expanded, with its rows.
size_t Build(WindowHandle root = quilbo::DesktopWindowHandle()) {
  quilbo::Win32WindowSource source;
  quilbo::WindowTree tree;
  quilbo::BuildWindowTree(tree, source, root, root == quilbo::DesktopWindowHandle(),
                          {quilbo::Language::German, true});
  return tree.VisibleRowCount();
}

double TimedBuild(WindowHandle root = quilbo::DesktopWindowHandle()) {
  auto start = Clock::now();
  Build(root);
  return MsSince(start);
}

int Run(int children) {
  std::printf("starting the fixture with %d children...\n", children);
  std::fflush(stdout);
  quilbo::test::FixtureProcess fixture(L"--children " + std::to_wstring(children));

  const quilbo::win::UniqueHandle fixtureProcess(
      ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, fixture.ProcessId()));
  auto cpu = [&] {
    return CpuMs(::GetCurrentProcess()) + (fixtureProcess ? CpuMs(fixtureProcess.get()) : 0);
  };
  std::vector<double> enumerate, reads, builds, readsCpu, buildsCpu;
  size_t windows = 0, nodes = 0, sink = 0;
  for (int i = 0; i < kRepetitions; ++i) {
    // Alternate the order so neither side always runs on a warmer cache.
    for (int side = 0; side < 2; ++side) {
      if ((side == 0) == (i % 2 == 0)) {
        auto start = Clock::now();
        std::vector<HWND> all = AllWindows();
        enumerate.push_back(MsSince(start));
        start = Clock::now();
        const double cpuStart = cpu();
        sink += BareReads(all);
        reads.push_back(MsSince(start));
        readsCpu.push_back(cpu() - cpuStart);
        windows = all.size();
      } else {
        auto start = Clock::now();
        const double cpuStart = cpu();
        nodes = Build();
        builds.push_back(MsSince(start));
        buildsCpu.push_back(cpu() - cpuStart);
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
  std::printf("ratio build / bare reads:                 %6.2f   (goal <= 1.0)\n",
              buildMs / readsMs);
  std::printf("ratio build / (enumeration + bare reads): %6.2f\n",
              buildMs / (enumerateMs + readsMs));
  std::printf("median of the per-round ratios:           %6.2f  (", Median(paired));
  for (double r : paired) std::printf(" %.2f", r);
  std::printf(" )\n");
  std::printf(
      "CPU time of this process and the fixture: reads %.1f ms, build %.1f ms, ratio %.2f\n",
      Median(readsCpu), Median(buildsCpu), Median(buildsCpu) / Median(readsCpu));

  // The hung window's own subtree (it and its edit), built alone, shows the
  // cost of a thread that does not answer without the noise of ten thousand
  // other reads. The thread is kept busy for 2 s each time: a thread silent
  // for 5 s counts as hung, and then the sends fail at once without waiting.
  HWND hung = fixture.Window("hung");
  const WindowHandle hungWindow = quilbo::HandleValue(hung);
  std::vector<double> aloneAnswering, aloneBusy;
  for (int i = 0; i < kRepetitions; ++i) aloneAnswering.push_back(TimedBuild(hungWindow));
  for (int i = 0; i < kRepetitions; ++i) {
    ::PostMessageW(hung, WM_APP + 1, 2000, 0);
    ::Sleep(100);
    aloneBusy.push_back(TimedBuild(hungWindow));
    DWORD_PTR ignored = 0;
    ::SendMessageTimeoutW(hung, WM_APP + 2, 0, 0, SMTO_NORMAL, 10000, &ignored);  // back again
  }
  std::printf(
      "hung window's subtree, answering / busy:  %8.1f / %.1f ms -> extra %.1f ms per build\n",
      Median(aloneAnswering), Median(aloneBusy), Median(aloneBusy) - Median(aloneAnswering));

  // Five programs whose window threads stop answering, on top of the desktop.
  // Freshly busy, their threads are asked together and cost one 200 ms
  // time-out between them; once silent for 5 s they count as hung, and are
  // not asked at all. Each round hangs them for 8 s, then waits until they
  // answer again.
  std::printf("starting five more fixtures to hang...\n");
  std::fflush(stdout);
  std::vector<std::unique_ptr<quilbo::test::FixtureProcess>> hungPrograms;
  for (int i = 0; i < 5; ++i)
    hungPrograms.push_back(std::make_unique<quilbo::test::FixtureProcess>(L"--rows 10"));
  constexpr int kHangRounds = 3;
  std::vector<double> before, fresh, pastFive;
  for (int round = 0; round < kHangRounds; ++round) {
    before.push_back(TimedBuild());
    for (auto& program : hungPrograms) ::PostMessageW(program->Window("hung"), WM_APP + 1, 8000, 0);
    ::Sleep(300);
    fresh.push_back(TimedBuild());
    ::Sleep(5500);
    pastFive.push_back(TimedBuild());
    for (auto& program : hungPrograms) {
      DWORD_PTR ignored = 0;
      ::SendMessageTimeoutW(program->Window("hung"), WM_APP + 2, 0, 0, SMTO_NORMAL, 20000,
                            &ignored);
    }
  }
  std::printf("five programs hung, whole desktop (%d rounds, medians):\n", kHangRounds);
  std::printf(
      "  build before the hang %.1f ms; freshly busy %.1f ms (+%.1f); hung past 5 s %.1f ms "
      "(+%.1f)\n",
      Median(before), Median(fresh), Median(fresh) - Median(before), Median(pastFive),
      Median(pastFive) - Median(before));
  std::printf("  extra per round, freshly busy:");
  for (int round = 0; round < kHangRounds; ++round)
    std::printf(" %.1f", fresh[static_cast<size_t>(round)] - before[static_cast<size_t>(round)]);
  std::printf(" ms\n");
  std::printf("(checksum %zu)\n", sink);
  return 0;
}

}  // namespace

// An argument other than 10000 windows: a quicker look on a busy machine.
int main(int argc, char** argv) {
  try {
    return Run(argc > 1 ? std::atoi(argv[1]) : 10000);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_window_tree: %s\n", e.what());
    return 1;
  }
}
