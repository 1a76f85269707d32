// The list-view reader against the least work it needs: one LVM_GETITEMTEXT
// message per cell to a structure already in the other process, measured in
// the same run over the same cells of the fixture's three-column list view.
// Usage: bench_listview [ROWS] [RUNS] (default 100000 rows, 3 runs each).
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "portable/remote_structures.h"
#include "readers/control_readers.h"
#include "readers/process_memory.h"
#include "support/fixture_process.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// CPU time of a process in ms: unlike the wall clock, it does not count the
// time other programs on a busy machine hold the processors.
double CpuMs(HANDLE process) {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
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

// Every cell asked for once, the answers left where the control put them; the
// structures are laid out before the clock starts.
double BareMessagesMs(HWND list, int rows, int columns, size_t& sink) {
  using namespace quilbo;
  std::unique_ptr<readers::TProcessMemMgr> memory = readers::MemMgrForWindow(list);
  std::vector<uint64_t> items;
  for (int column = 0; column < columns; ++column) {
    const StructureLayout& layout = ListViewItemLayout(memory->Bitness());
    const uint64_t item = memory->AllocMem(layout.Size + readers::kCellTextMax * 2);
    memory->Write(LayOutStructure(layout, {.Mask = LVIF_TEXT,
                                           .SubItem = column,
                                           .Text = item + layout.Size,
                                           .TextMax = readers::kCellTextMax}),
                  item);
    items.push_back(item);
  }
  const Clock::time_point start = Clock::now();
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column)
      sink += static_cast<size_t>(
          SendMessageW(list, LVM_GETITEMTEXTW, row, static_cast<LPARAM>(items[column])));
  return MsSince(start);
}

double ReaderMs(HWND list, size_t& sink) {
  const Clock::time_point start = Clock::now();
  quilbo::ListContent content = quilbo::readers::ReadListViewContents(list);
  const double ms = MsSince(start);
  sink += content.Rows.size();
  return ms;
}

int Run(int rows, int runs) {
  std::printf("starting the fixture with a %d x 3 list view...\n", rows);
  std::fflush(stdout);
  quilbo::test::FixtureProcess fixture(L"--wide-rows " + std::to_wstring(rows));
  HWND list = fixture.Window("listview_wide");
  size_t sink = 0;
  std::vector<double> reader, bare, paired;
  quilbo::win::UniqueHandle target(
      OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, fixture.ProcessId()));
  auto cpuNow = [&target] { return CpuMs(GetCurrentProcess()) + CpuMs(target.get()); };
  std::vector<double> readerCpu, bareCpu;
  for (int run = 0; run < runs; ++run) {
    // Alternating which goes first, so a slow phase of the machine hits both.
    double r = 0, b = 0, rc = 0, bc = 0;
    for (int half = 0; half < 2; ++half) {
      const double before = cpuNow();
      if ((half == 0) == (run % 2 == 0)) {
        r = ReaderMs(list, sink);
        rc = cpuNow() - before;
      } else {
        b = BareMessagesMs(list, rows, 3, sink);
        bc = cpuNow() - before;
      }
    }
    reader.push_back(r);
    bare.push_back(b);
    paired.push_back(r / b);
    readerCpu.push_back(rc);
    bareCpu.push_back(bc);
    std::printf("  run %d: reader %.0f ms, bare messages %.0f ms, ratio %.2f (CPU %.2f)\n", run + 1,
                r, b, r / b, bc > 0 ? rc / bc : 0.0);
    std::fflush(stdout);
  }
  const double readerMs = Median(reader);
  const double bareMs = Median(bare);
  std::printf("cells: %d (%d rows x 3 columns), %d runs each, medians\n", rows * 3, rows, runs);
  std::printf("bare LVM_GETITEMTEXT messages:    %10.1f ms\n", bareMs);
  std::printf("reader (ReadListViewContents):    %10.1f ms\n", readerMs);
  std::printf("ratio reader / bare messages:     %10.2f   (goal <= 1.3)\n", readerMs / bareMs);
  std::printf("median of the per-run ratios:     %10.2f\n", Median(paired));
  std::printf("CPU of both processes, reader / bare: %7.2f\n",
              Median(readerCpu) / std::max(Median(bareCpu), 0.001));
  std::printf("rows per second (reader):         %10.0f\n", rows / (readerMs / 1000.0));
  std::printf("(checksum %zu)\n", sink);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    if (rows <= 0 || runs <= 0) {
      std::fprintf(stderr, "usage: bench_listview [ROWS] [RUNS]\n");
      return 1;
    }
    return Run(rows, runs);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_listview: %s\n", e.what());
    return 2;
  }
}
