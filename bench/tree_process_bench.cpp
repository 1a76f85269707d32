// A whole `quilbo-cli tree --json` process against a process that does only
// the bare reads (bare_reads_probe: one enumeration, class name, text length
// and text per window), over the fixture's 10,000 children, in turns in one
// run. Both pay a process start; the tree also prints every node as JSON.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <exception>
#include <string>
#include <vector>

#include "support/fixture_process.h"

namespace {

using quilbo::test::RunProgram;


double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double TimedRun(const std::wstring& exe, const std::wstring& arguments) {
  const quilbo::test::RunResult result = RunProgram(exe, arguments, 120000);
  if (result.timedOut || result.exitCode != 0)
    throw std::runtime_error("a measured program failed: " + result.err);
  return result.elapsedMs;
}

int Run(int children, int rounds) {
  std::printf("starting the fixture with %d children...\n", children);
  std::fflush(stdout);
  quilbo::test::FixtureProcess fixture(L"--children " + std::to_wstring(children));
  const std::wstring cli = quilbo::test::CliExe();
  const std::wstring probe = quilbo::test::BinDir() + L"\\bare_reads_probe.exe";
  const quilbo::test::RunResult first = RunProgram(probe, L"");
  std::printf("the probe reads: %s", first.out.c_str());
  TimedRun(cli, L"tree --json");  // warms the caches both use

  std::vector<double> tree, bare, paired;
  for (int round = 0; round < rounds; ++round) {
    // Alternate the order so neither side always runs on a warmer machine.
    if (round % 2 == 0) {
      tree.push_back(TimedRun(cli, L"tree --json"));
      bare.push_back(TimedRun(probe, L""));
    } else {
      bare.push_back(TimedRun(probe, L""));
      tree.push_back(TimedRun(cli, L"tree --json"));
    }
    paired.push_back(tree.back() / bare.back());
  }
  std::printf("whole processes, %d runs each in turns (medians):\n", rounds);
  std::printf("  quilbo-cli tree --json   %8.1f ms\n", Median(tree));
  std::printf("  bare reads probe         %8.1f ms\n", Median(bare));
  std::printf(
      "  ratio tree / bare reads: %.2f (goal <= 1.0); median of the per-round ratios %.2f (",
      Median(tree) / Median(bare), Median(paired));
  for (double r : paired) std::printf(" %.2f", r);
  std::printf(" )\n");
  return 0;
}

}  // namespace

// Arguments: the fixture's children (10000) and the rounds (9), smaller for a
// quicker look on a busy machine.
int main(int argc, char** argv) {
  try {
    return Run(argc > 1 ? std::atoi(argv[1]) : 10000, argc > 2 ? std::atoi(argv[2]) : 9);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_tree_process: %s\n", e.what());
    return 1;
  }
}
