// What "Live" costs and how soon it shows a change, in one run and side by
// side: the CPU time of the main window's process over an idle period with
// Live off and on, on the desk as it is and with the fixture's 3,000 windows
// shown in the tree; and the time from a window's creation by another
// program to its node in the tree and to its line from `quilbo-cli watch`.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "app/window_views.h"
#include "core/window_system.h"
#include "support/fixture_process.h"
#include "win/handles.h"
#include "win/language_switch.h"

namespace {

using namespace quilbo;
using Clock = std::chrono::steady_clock;
// Passed as dwData in every command sent to the fixture's control window.
constexpr ULONG_PTR kCommandData = 0x4C495645;

// Sends the line without a terminator by WM_COPYDATA, waiting at most 5 s and giving up early on a
// hung receiver, and reads the reply as a window handle; if the send fails, result stays 0.
HWND Command(HWND control, const std::wstring& line) {
  COPYDATASTRUCT data{kCommandData, static_cast<DWORD>(line.size() * sizeof(wchar_t)),
                      const_cast<wchar_t*>(line.data())};
  DWORD_PTR result = 0;
  ::SendMessageTimeoutW(control, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG,
                        5000, &result);
  return HandleFromValue(static_cast<uint32_t>(result));
}

// An empty list gives 0, so a latency list with no samples still prints; an even count averages
// the two middle values.
double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Serves this thread's messages as the program's loop does, until `done` or `ms`.
bool Pump(int ms, const std::function<bool()>& done = {}) {
  // With `done` the wait runs in slices of at most 5 ms so the condition is checked often, else up
  // to 1 s; a slice is never under 1 ms. The final check lets a condition met in the last dispatch
  // still count.
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (Clock::now() < end) {
    if (done && done()) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::max<long long>(1, std::min<long long>(left.count(), done ? 5 : 1000))), QS_ALLINPUT);
    MSG message;
    // Every queued message is dispatched at each wake, so the main window keeps working while the
    // bench waits.
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
  }
  return done && done();
}

double ProcessCpuMs() {
  FILETIME created, exited, kernel, user;
  ::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user);
  auto ms = [](FILETIME t) {
    // FILETIME counts 100 ns units: 10,000,000 of them are 1,000 ms.
    return static_cast<double>((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e4;
  };
  return ms(kernel) + ms(user);
}

// Per cent of one core this process used while idle for `seconds`.
double IdleCpuPercent(int seconds) {
  const double before = ProcessCpuMs();
  const auto start = Clock::now();
  Pump(seconds * 1000);
  const double wall = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  // Example: 300 ms of CPU over 60,000 ms of wall time is 0.5 %; several busy threads can take it
  // past 100.
  return 100.0 * (ProcessCpuMs() - before) / wall;
}

// Walks every node; one marked Gone does not count, so a window already destroyed is not found.
bool HasNode(const WindowTree& tree, HWND window) {
  for (int node = tree.First(); node != kNoNode; node = tree.Next(node))
    if (tree.Node(node).Data.Handle == HandleValue(window) && !tree.Node(node).Gone) return true;
  return false;
}

void ShowTree(TfrmQuilbo& main) {
  main.RunCommand(ids::WindowTreeCommand);
  // Waits up to 300 s for the tree to finish building, then 1.5 s more before anything is
  // measured.
  Pump(300000, [&] { return !main.Views()->TreeBuilding(); });
  Pump(1500);
}

// Milliseconds from the command that creates a window to its node, one per round.
std::vector<double> TreeLatencies(TfrmQuilbo& main, HWND control, int rounds) {
  std::vector<double> times;
  // A round whose node does not appear within 5 s adds no time, so the list can be shorter than
  // `rounds`; each made window is destroyed before the next round.
  for (int round = 0; round < rounds; ++round) {
    const auto start = Clock::now();
    HWND made = Command(control, L"create latency " + std::to_wstring(round));
    if (Pump(5000, [&] { return HasNode(*main.Views()->TreeControl().Tree(), made); }))
      times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    Command(control, L"destroy " + std::to_wstring(HandleValue(made)));
    // Apart from the comparisons' rhythm, so the rounds fall anywhere in it.
    Pump(700 + 137 * round % 500);
  }
  return times;
}

// The same for the lines of a running `quilbo-cli watch --json`.
std::vector<double> WatchLatencies(HWND control, int rounds) {
  // The pipes are inheritable but their read ends are not, so the child holds only the write ends;
  // once this process closes its own copies, ReadFile ends when the child's handles close.
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr, errRead = nullptr, errWrite = nullptr;
  ::CreatePipe(&readEnd, &writeEnd, &sa, 0);
  ::CreatePipe(&errRead, &errWrite, &sa, 0);
  ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  ::SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
  win::UniqueHandle out(readEnd), err(errRead);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = writeEnd;
  si.hStdError = errWrite;
  PROCESS_INFORMATION pi{};
  const std::wstring exe = test::CliExe();
  // The watch runs for rounds × 3 + 10 seconds, 37 for 9 rounds, and is terminated after the last
  // round.
  std::wstring line = L"\"" + exe + L"\" watch --json --seconds " + std::to_wstring(rounds * 3 + 10);
  ::CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
  ::CloseHandle(writeEnd);
  ::CloseHandle(errWrite);
  win::UniqueHandle process(pi.hProcess);
  ::CloseHandle(pi.hThread);

  // One mutex guards both buffers, which the two reader threads fill until ReadFile fails or reads
  // nothing.
  std::mutex mutex;
  std::string text, errText;
  std::thread reader([&] {
    char buffer[4096];
    DWORD n = 0;
    while (::ReadFile(out.get(), buffer, sizeof buffer, &n, nullptr) && n > 0) {
      std::lock_guard lock(mutex);
      text.append(buffer, n);
    }
  });
  std::thread errReader([&] {
    char buffer[256];
    DWORD n = 0;
    while (::ReadFile(err.get(), buffer, sizeof buffer, &n, nullptr) && n > 0) {
      std::lock_guard lock(mutex);
      errText.append(buffer, n);
    }
  });
  // The buffer is chosen by the argument's address, so callers pass text or errText themselves,
  // never a copy.
  auto has = [&](const std::string& what, const std::string& in) {
    std::lock_guard lock(mutex);
    return (&in == &text ? text : errText).find(what) != std::string::npos;
  };
  // Waits up to 20 s for "watching" on the child's error output before the first window is made;
  // if it never comes, the rounds run anyway.
  Pump(20000, [&] { return has("watching", errText); });
  std::vector<double> times;
  for (int round = 0; round < rounds; ++round) {
    const auto start = Clock::now();
    HWND made = Command(control, L"create watched " + std::to_wstring(round));
    // The trailing comma stops handle 12 from matching a line for handle 123.
    const std::string wanted =
        "\"event\":\"created\",\"handle\":" + std::to_string(HandleValue(made)) + ",";
    if (Pump(5000, [&] { return has(wanted, text); }))
      times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    Command(control, L"destroy " + std::to_wstring(HandleValue(made)));
    // By precedence this is 700 + (137 × round) % 500: rounds 0 to 4 pause 700, 837, 974, 1111 and
    // 748 ms.
    Pump(700 + 137 * round % 500);
  }
  ::TerminateProcess(process.get(), 0);
  // The joins return once the termination closes the child's write ends.
  reader.join();
  errReader.join();
  return times;
}

void PrintLatencies(const char* what, const std::vector<double>& times, int rounds) {
  std::printf("  %-34s median %7.1f ms (goal <= 1500), %zu of %d seen:", what, Median(times),
              times.size(), rounds);
  for (double t : times) std::printf(" %.0f", t);
  std::printf("\n");
}

int Run(int seconds, int rounds) {
  win::SwitchLanguage(Language::English);
  TfrmQuilbo::RegisterClass();
  TfrmQuilbo main;
  // A failure is thrown and turned into exit code 1 by main.
  if (!main.Create()) throw std::runtime_error("no main window");
  ::ShowWindow(main.hwnd(), SW_SHOWNOACTIVATE);

  std::printf("idle CPU of the main window's process over %d s, Live off and on:\n", seconds);
  std::fflush(stdout);
  {
    test::FixtureProcess small(L"", L"live_windows.exe");
    ShowTree(main);
    const size_t nodes = main.Views()->TreeControl().Tree()->Count();
    const double off = IdleCpuPercent(seconds);
    // The same command is run again at the block's end, so the next block starts from the state
    // this one started in.
    main.RunCommand(ids::LiveDesktopCommand);
    // The 3 s pause keeps Live's start-up work out of the idle measurement.
    Pump(3000);
    const double on = IdleCpuPercent(seconds);
    std::printf("  the desk (%zu windows in the tree): off %.2f %%, on %.2f %% (goal <= 1 %%)\n",
                nodes, off, on);
    std::fflush(stdout);
    std::printf("latency from a window's creation to its showing, %d rounds:\n", rounds);
    // Both latencies are measured with Live on, before the command at the block's end.
    PrintLatencies("tree (Live on)", TreeLatencies(main, small.Window("control0"), rounds), rounds);
    PrintLatencies("quilbo-cli watch --json", WatchLatencies(small.Window("control0"), rounds), rounds);
    main.RunCommand(ids::LiveDesktopCommand);
  }
  {
    test::FixtureProcess bulk(L"--children 3000", L"live_windows.exe");
    ShowTree(main);
    const size_t nodes = main.Views()->TreeControl().Tree()->Count();
    const double off = IdleCpuPercent(seconds);
    main.RunCommand(ids::LiveDesktopCommand);
    Pump(3000);
    const double on = IdleCpuPercent(seconds);
    std::printf("  with the fixture's 3,000 windows (%zu in the tree): off %.2f %%, on %.2f %% "
                "(goal <= 5 %%)\n", nodes, off, on);
    PrintLatencies("tree (Live on), 3,000 more windows", TreeLatencies(main, bulk.Window("control0"), rounds),
                   rounds);
    main.RunCommand(ids::LiveDesktopCommand);
  }
  return 0;
}

}  // namespace

// Arguments: the idle period in seconds (60) and the latency rounds (9).
int main(int argc, char** argv) {
  try {
    // Arguments go through atoi: the defaults are 60 s and 9 rounds.
    return Run(argc > 1 ? std::atoi(argv[1]) : 60, argc > 2 ? std::atoi(argv[2]) : 9);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_live_desktop: %s\n", e.what());
    return 1;
  }
}
