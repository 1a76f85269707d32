// The Accessibility page's read of a window with 1,000 accessible children
// against the least work a whole-desktop tree needs (one class name and one
// text per window, over a desktop of about as many windows), measured in the
// same run; then what a provider that does not answer costs: the first read
// and the next one.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <vector>

#include "../tests/fixtures/fixture.h"
#include "bare_reads.h"
#include "core/accessible_objects.h"
#include "support/fixture_process.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRepetitions = 7;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int Run() {
  // A thousand child windows for the tree's reads, a thousand accessible
  // children for the page.
  quilbo::test::FixtureProcess fixture(L"--children 1000 --accessible-items 1000");
  quilbo::AccessibleQuery page;
  page.window = fixture.Window("accessible");
  page.allChildFacts = false;  // as the page reads them
  quilbo::AccessibleQuery bare = page;  // the objects' own facts, no children
  bare.children = false;

  std::vector<double> pageMs, bareMs, ratios, selfMs;
  size_t listed = 0, windows = 0;
  for (int round = 0; round < kRepetitions; ++round) {
    auto start = Clock::now();
    const quilbo::AccessibilityReport report = quilbo::ReadAccessibility(page);
    const double read = MsSince(start);
    if (!report.answered || !report.client) {
      std::fprintf(stderr, "the accessible window did not answer\n");
      return 2;
    }
    listed = report.client->children.size();
    start = Clock::now();
    if (!quilbo::ReadAccessibility(bare).answered) return 2;
    selfMs.push_back(MsSince(start));
    start = Clock::now();
    const std::vector<HWND> all = quilbo::bench::AllWindows();
    const size_t characters = quilbo::bench::BareReads(all);
    const double bare = MsSince(start);
    windows = all.size();
    if (characters == 0) return 2;
    pageMs.push_back(read);
    bareMs.push_back(bare);
    ratios.push_back(read / bare);
  }
  std::printf("accessibility page, 1001 children (%zu listed, limit %d): median %.1f ms\n", listed,
              quilbo::kMaxAccessibleChildren, Median(pageMs));
  std::printf("the window's two objects without children (about 25 calls): median %.1f ms\n",
              Median(selfMs));
  std::printf("tree's bare reads, %zu windows: median %.1f ms\n", windows, Median(bareMs));
  std::printf("page / bare reads: median of rounds %.2f\n", Median(ratios));

  // A provider whose thread sleeps for good.
  quilbo::test::FixtureProcess silent;
  quilbo::AccessibleQuery hung;
  hung.window = silent.Window("accessible");
  ::PostMessageW(hung.window, fixture::kHangRequest, 0, 0);
  ::Sleep(100);
  auto start = Clock::now();
  const bool firstAnswered = quilbo::ReadAccessibility(hung).answered;
  const double first = MsSince(start);
  std::vector<double> again;
  for (int round = 0; round < kRepetitions; ++round) {
    start = Clock::now();
    if (quilbo::ReadAccessibility(hung).answered) return 2;
    again.push_back(MsSince(start));
  }
  std::printf(
      "hung provider: first read %.0f ms (answered: %s, time-out %lu ms), "
      "each later read median %.2f ms\n",
      first, firstAnswered ? "yes" : "no", quilbo::kAccessibleTimeoutMs, Median(again));
  return 0;
}

}  // namespace

int main() {
  try {
    return Run();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_accessibility: %s\n", error.what());
    return 2;
  }
}
