// quilbo.exe against a minimal window program built beside it (minimal_window),
// started in turns in one run: the time from process start to a visible main
// window, and the working set 2 s later. Then Quilbo's F6, the tree of every
// window, on the fixture's 10,000 windows: how fast the main window answers
// while the tree is read, and the working set 2 s after.
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/main_window_ids.h"
#include "support/fixture_process.h"
#include "win/handles.h"

namespace {

using quilbo::test::BinDir;

// Single starts under Wine scatter by a factor of two on a shared machine: enough
// rounds that the medians hold still.
constexpr int kRounds = 11;
constexpr int kTreeRounds = 3;
constexpr DWORD kSettleMs = 2000;

struct Program {
  const wchar_t* exe;
  const wchar_t* windowClass;
};

const Program kQuilbo{L"quilbo.exe", L"TfrmQuilbo"};
const Program kMinimal{L"minimal_window.exe", L"QuilboBenchMinimal"};
// The same program importing the DLLs quilbo.exe loads at start, with its manifest.
const Program kMinimalDlls{L"minimal_window_dlls.exe", L"QuilboBenchMinimalDlls"};

double Now() {
  LARGE_INTEGER frequency, counter;
  ::QueryPerformanceFrequency(&frequency);
  ::QueryPerformanceCounter(&counter);
  return 1000.0 * static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double WorkingSetMb(HANDLE process) {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!::GetProcessMemoryInfo(process, &counters, sizeof counters)) return 0;
  return static_cast<double>(counters.WorkingSetSize) / (1024.0 * 1024.0);
}

// The process's visible window of that class, or null.
HWND VisibleWindowOf(DWORD processId, const wchar_t* windowClass) {
  HWND window = nullptr;
  while ((window = ::FindWindowExW(nullptr, window, windowClass, nullptr)) != nullptr) {
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    if (owner == processId && ::IsWindowVisible(window)) return window;
  }
  return nullptr;
}

class Running {
 public:
  explicit Running(const Program& program) {
    std::wstring exe = BinDir() + L"\\" + program.exe;
    std::wstring line = L"\"" + exe + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    const double start = Now();
    if (!::CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &si, &pi))
      throw std::runtime_error("cannot start a program beside the benchmark");
    process_.reset(pi.hProcess);
    ::CloseHandle(pi.hThread);
    // Polled every 2 ms: well below what is measured, and little load beside it.
    while (!(window_ = VisibleWindowOf(pi.dwProcessId, program.windowClass))) {
      if (::WaitForSingleObject(process_.get(), 2) == WAIT_OBJECT_0)
        throw std::runtime_error("a started program ended before it showed its window");
      if (Now() - start > 60000) throw std::runtime_error("no window within a minute");
    }
    startMs_ = Now() - start;
  }
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;
  ~Running() {
    ::PostMessageW(window_, WM_CLOSE, 0, 0);
    if (::WaitForSingleObject(process_.get(), 10000) != WAIT_OBJECT_0) {
      ::TerminateProcess(process_.get(), 1);
      ::WaitForSingleObject(process_.get(), 5000);
    }
  }

  double startMs() const { return startMs_; }
  HWND window() const { return window_; }
  double WorkingSetAfterSettling() const {
    ::Sleep(kSettleMs);
    return WorkingSetMb(process_.get());
  }

 private:
  quilbo::win::UniqueHandle process_;
  HWND window_ = nullptr;
  double startMs_ = 0;
};

struct Figures {
  std::vector<double> startMs, workingSetMb;
};

void Measure(const Program& program, Figures& figures) {
  Running running(program);
  figures.startMs.push_back(running.startMs());
  figures.workingSetMb.push_back(running.WorkingSetAfterSettling());
}

int Run() {
  if (::FindWindowW(kQuilbo.windowClass, nullptr)) {
    std::fprintf(stderr, "bench_startup: a Quilbo runs already on this desktop; end it first\n");
    return 1;
  }
  // The first start of each fills caches that every later start finds full.
  Figures ignored;
  Measure(kQuilbo, ignored);
  Measure(kMinimal, ignored);
  Measure(kMinimalDlls, ignored);

  Figures quilbo, minimal, minimalDlls;
  std::vector<double> paired;
  for (int round = 0; round < kRounds; ++round) {
    // Alternate the order so neither side always starts on a warmer machine.
    if (round % 2 == 0) {
      Measure(kQuilbo, quilbo);
      Measure(kMinimal, minimal);
    } else {
      Measure(kMinimal, minimal);
      Measure(kQuilbo, quilbo);
    }
    Measure(kMinimalDlls, minimalDlls);
    paired.push_back(quilbo.startMs.back() / minimal.startMs.back());
  }
  const double quilboStart = Median(quilbo.startMs), minimalStart = Median(minimal.startMs);
  const double quilboSet = Median(quilbo.workingSetMb), minimalSet = Median(minimal.workingSetMb);
  std::printf("start-up to a visible main window (%d starts each, in turns, medians):\n", kRounds);
  std::printf("  quilbo.exe       %8.1f ms   working set 2 s later %6.1f MB\n", quilboStart,
              quilboSet);
  std::printf("  minimal window   %8.1f ms   working set 2 s later %6.1f MB\n", minimalStart,
              minimalSet);
  std::printf("  minimal, Quilbo's DLLs %8.1f ms   working set 2 s later %6.1f MB\n",
              Median(minimalDlls.startMs), Median(minimalDlls.workingSetMb));
  std::printf("  ratio quilbo / minimal: %.2f (goal <= 1.5); per round:",
              quilboStart / minimalStart);
  for (double r : paired) std::printf(" %.2f", r);
  // A round's two starts run side by side, so its ratio is spared most of what
  // the machine does to both; the median of the medians is not.
  std::printf("\n  median of the rounds' ratios: %.2f", Median(paired));
  std::printf("\n  working set above the minimal program, idle: %.1f MB (goal <= 8)\n",
              quilboSet - minimalSet);
  std::printf("  of which loading Quilbo's DLLs: %.1f ms, %.1f MB\n",
              Median(minimalDlls.startMs) - minimalStart, Median(minimalDlls.workingSetMb) - minimalSet);
  std::fflush(stdout);

  std::printf("starting the fixture with 10000 children...\n");
  std::fflush(stdout);
  quilbo::test::FixtureProcess fixture(L"--children 10000");
  std::vector<double> commandMs, treeMs, treeSet, slowestAnswer, lateAnswers;
  for (int round = 0; round < kTreeRounds; ++round) {
    Running running(kQuilbo);
    running.WorkingSetAfterSettling();
    // While the tree is read, another thread asks the main window every 20 ms
    // how fast it answers.
    struct Answer {
      double asked, ms;
    };
    std::atomic<bool> building{true};
    std::vector<Answer> answers;
    HWND window = running.window();
    std::thread prober([&building, &answers, window] {
      while (building) {
        const double asked = Now();
        DWORD_PTR ignored = 0;
        ::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &ignored);
        answers.push_back({asked, Now() - asked});
        ::Sleep(20);
      }
    });
    // The commands as their menu entries send them; a send returns when the
    // main window has handled it. Copying reads the tree, so it waits for
    // the build's end.
    const double start = Now();
    DWORD_PTR ignoredResult = 0;
    ::SendMessageTimeoutW(window, WM_COMMAND, quilbo::ids::WindowTreeCommand, 0, SMTO_NORMAL,
                          300000, &ignoredResult);
    commandMs.push_back(Now() - start);
    ::SendMessageTimeoutW(window, WM_COMMAND, quilbo::ids::CopyCommand, 0, SMTO_NORMAL, 300000,
                          &ignoredResult);
    const double copied = Now();
    treeMs.push_back(copied - start);
    building = false;
    prober.join();
    // The copy's own work, on the finished tree, holds the window as a
    // command that waits does; the build ended about that long before the
    // copy did. Only the answers asked before then count.
    const double copyStart = Now();
    ::SendMessageTimeoutW(window, WM_COMMAND, quilbo::ids::CopyCommand, 0, SMTO_NORMAL, 300000,
                          &ignoredResult);
    const double buildEnd = copied - (Now() - copyStart);
    double slowest = 0;
    int late = 0, counted = 0;
    for (const Answer& answer : answers) {
      if (answer.asked + answer.ms > buildEnd) continue;
      ++counted;
      slowest = std::max(slowest, answer.ms);
      if (answer.ms > 100) ++late;
    }
    slowestAnswer.push_back(slowest);
    lateAnswers.push_back(late);
    std::printf(
        "  round %d: %d probes during the build (%.1f s), slowest answer %.1f ms, %d over "
        "100 ms\n",
        round, counted, (buildEnd - start) / 1000, slowest, late);
    treeSet.push_back(running.WorkingSetAfterSettling());
  }
  std::printf("after F6 on the fixture's 10000 windows (%d runs, medians):\n", kTreeRounds);
  std::printf("  F6 returned after %.1f ms; tree read and copied after %.1f ms\n",
              Median(commandMs), Median(treeMs));
  std::printf(
      "  input latency during the build: slowest answer %.1f ms, %.0f answers over 100 ms\n",
      Median(slowestAnswer), Median(lateAnswers));
  std::printf("  working set 2 s later %.1f MB, %.1f MB above the minimal program (goal <= 40)\n",
              Median(treeSet), Median(treeSet) - minimalSet);
  return 0;
}

}  // namespace

int main() {
  try {
    return Run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_startup: %s\n", e.what());
    return 1;
  }
}
