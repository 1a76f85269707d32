// The script host against the least work its jobs need, measured in the same
// run: the generated find-window script for the fixture dialog's third button
// (compiled and run through the host) against the bare FindWindow /
// FindWindowEx calls it makes; and a long loop run as the user starts it
// (yielding to the message loop every 15 lines) against the same loop run as
// the code generator starts it (no yield).
// Usage: bench_script_host [RUNS] (default 20).
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "script/find_window_code.h"
#include "script/script_host.h"
#include "support/fixture_process.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

template <class Work>
double MedianMs(int runs, Work work) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    work();
    times.push_back(MsSince(start));
  }
  return Median(times);
}

// The script without its flash, which waits on purpose.
std::wstring WithoutFlash(std::wstring script) {
  const auto at = script.find(L"FlashControl(");
  if (at == std::wstring::npos) return script;
  const auto lineStart = script.rfind(L'\n', at) + 1;
  const auto lineEnd = script.find(L'\n', at) + 1;
  return script.erase(lineStart, lineEnd - lineStart);
}

int Run(int runs) {
  quilbo::test::FixtureProcess fixture;
  HWND target = fixture.Window("dialog_apply");
  const std::optional<std::wstring> generated =
      quilbo::script::GenerateFindWindowCode(target, false);
  if (!generated) throw std::runtime_error("no script for dialog_apply");
  const std::wstring script = WithoutFlash(*generated);

  std::vector<std::wstring> lines;
  quilbo::script::ScriptConsole console;
  console.addLine = [&](const std::wstring& line) { lines.push_back(line); };
  quilbo::script::ScriptHost host(console);

  const double hostMs = MedianMs(runs, [&] {
    lines.clear();
    host.btnCompileClick(script, L"", false);
  });
  HWND found = nullptr;
  const double bareMs = MedianMs(runs, [&] {
    HWND main = ::FindWindowW(L"QuilboFixtureMain", L"Quilbo Fixture");
    HWND dialog = ::FindWindowExW(main, nullptr, L"#32770", nullptr);
    HWND child = nullptr;
    for (int i = 0; i < 3; ++i) {
      HWND next = ::FindWindowExW(dialog, child, L"Button", nullptr);
      if (!next) break;
      child = next;
    }
    found = child;
  });
  const std::wstring expected =
      L"Window Handle: " +
      std::to_wstring(static_cast<int32_t>(reinterpret_cast<intptr_t>(target)));
  const bool same =
      found == target && std::find(lines.begin(), lines.end(), expected) != lines.end();
  std::printf("find-window script (dialog's third button), median of %d runs\n", runs);
  std::printf("  through the host (compile + run): %8.3f ms\n", hostMs);
  std::printf("  bare FindWindow/FindWindowEx:     %8.3f ms\n", bareMs);
  std::printf("  ratio host / bare:                %8.1f  (both found it: %s)\n",
              bareMs > 0 ? hostMs / bareMs : 0.0, same ? "yes" : "NO");

  const std::wstring loop =
      L"var i, n: Integer;\r\nbegin\r\n  n := 0;\r\n  for i := 1 to 300000 do\r\n    n := n + i "
      L"mod 7;\r\n"
      L"  Writeln(IntToStr(n));\r\nend.";
  const int loopRuns = std::max(3, runs / 4);
  const double quietMs = MedianMs(loopRuns, [&] { host.btnCompileClick(loop, L"", false); });
  const double yieldingMs = MedianMs(loopRuns, [&] { host.btnCompileClick(loop, L"", true); });
  std::printf("loop of 300000 turns, median of %d runs\n", loopRuns);
  std::printf("  started by the generator (no yield):  %8.2f ms\n", quietMs);
  std::printf("  started by the user (yield / 15 lines): %6.2f ms\n", yieldingMs);
  std::printf("  ratio yielding / not:                %8.2f\n",
              quietMs > 0 ? yieldingMs / quietMs : 0.0);
  return same ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    return Run(runs);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_script_host: %s\n", error.what());
    return 2;
  }
}
