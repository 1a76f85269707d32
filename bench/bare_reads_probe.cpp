// The bare reads as a process of their own, the yardstick for a whole
// `quilbo-cli tree --json` process: it prints the windows and characters read.
#include <cstdio>

#include "bare_reads.h"

int main() {
  const std::vector<HWND> windows = quilbo::bench::AllWindows();
  const size_t characters = quilbo::bench::BareReads(windows);
  std::printf("%zu windows, %zu characters\n", windows.size(), characters);
  return 0;
}
