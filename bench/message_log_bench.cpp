// The message log's costs under load, against the message fixture:
//  1. a burst of sends inside the target with the logging hook library
//     against the same burst with a hook library that does nothing (the hook
//     mechanism's own cost, which under Wine is most of it): ratio, medians;
//  2. a burst of 100,000 sends: every record read or counted as dropped;
//  3. the log window's answer to WM_NULL while records pour in.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "message_log/message_log_window.h"
#include "messages/message_session.h"
#include "support/fixture_process.h"
#include "win/handles.h"

namespace {

using namespace quilbo;
using Clock = std::chrono::steady_clock;

// kBurst carries the number of sends in wParam, kBurstItem is the message the record counts look
// for, and kEnd is posted when the bench is done.
constexpr UINT kBurstItem = WM_APP + 5;
constexpr UINT kBurst = WM_APP + 6;
constexpr UINT kEnd = WM_APP + 8;

// Takes the upper middle for an even count instead of averaging, and 0 for none.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

double Milliseconds(Clock::time_point since) {
  return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// Asks the fixture for `sends` sends to itself and waits for them.
double TimeBurst(HWND target, size_t sends) {
  auto start = Clock::now();
  DWORD_PTR answer = 0;
  ::SendMessageTimeoutW(target, kBurst, sends, 0, SMTO_BLOCK, 600000, &answer);
  return Milliseconds(start);
}

// ms times the burst; records counts only kBurstItem records read, and dropped is the session's
// own count.
struct LoggedBurst {
  double ms = 0;
  uint64_t records = 0;
  uint64_t dropped = 0;
};

LoggedBurst LogBurst(HWND target, size_t sends, bool onlyBurst) {
  messages::SessionOptions options;
  options.window = target;
  if (onlyBurst) options.only = {kBurstItem};
  messages::StartError error;
  DWORD systemError = 0;
  auto session = messages::MessageSession::Start(options, error, systemError);
  LoggedBurst result;
  if (!session) {
    std::printf("session did not start: %d %lu\n", static_cast<int>(error), systemError);
    return result;
  }
  ::Sleep(200);  // the library attaches at the target's first message
  std::atomic<bool> done{false};
  // Drains the session up to 4096 records at a time while the burst runs, sleeping 5 ms whenever
  // nothing is read.
  std::thread reader([&] {
    std::vector<messages::MessageRecord> records;
    while (!done.load()) {
      records.clear();
      if (session->Read(records, 4096) == 0) ::Sleep(5);
      for (const auto& r : records) result.records += r.message == kBurstItem ? 1 : 0;
    }
  });
  result.ms = TimeBurst(target, sends);
  ::Sleep(100);
  // The 100 ms before stopping lets the last records arrive; after Stop the loop below reads what
  // remains.
  done.store(true);
  reader.join();
  session->Stop();
  std::vector<messages::MessageRecord> rest;
  while (session->Read(rest, 4096) > 0) {
  }
  for (const auto& r : rest) result.records += r.message == kBurstItem ? 1 : 0;
  result.dropped = session->Dropped();
  return result;
}

// Installs the three procedures of the do-nothing library on the target's thread, posts WM_NULL
// and waits 200 ms so the hooks take effect, then times a burst. The hooks are cleared before
// returning, while the library is still loaded; without the library the result is 0.
double EmptyHookBurst(HWND target, DWORD thread, size_t sends) {
  win::UniqueModule library(::LoadLibraryW((test::BinDir() + L"\\quilbo-hook-empty.dll").c_str()));
  if (!library) return 0;
  std::vector<win::UniqueHook> hooks;
  const std::pair<int, const char*> procedures[] = {{WH_CALLWNDPROC, "QuilboCallWndProc"},
                                                    {WH_CALLWNDPROCRET, "QuilboCallWndRetProc"},
                                                    {WH_GETMESSAGE, "QuilboGetMsgProc"}};
  for (const auto& [kind, name] : procedures)
    hooks.emplace_back(::SetWindowsHookExW(
        kind,
        reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(::GetProcAddress(library.get(), name))),
        library.get(), thread));
  ::PostMessageW(target, WM_NULL, 0, 0);
  ::Sleep(200);
  double ms = TimeBurst(target, sends);
  hooks.clear();
  return ms;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const int rounds = argc > 1 ? _wtoi(argv[1]) : 5;
  const size_t sends = 2000;
  DWORD processId = 0;
  win::UniqueHandle process =
      test::StartProgram(test::BinDir() + L"\\message_fixture.exe", L"", &processId);
  HWND target = nullptr;
  // Up to 200 tries, 50 ms apart, for a fixture window owned by the started process, so another
  // fixture's window is never taken.
  for (int i = 0; i < 200 && !target; ++i) {
    HWND found = nullptr;
    while ((found = ::FindWindowExW(nullptr, found, L"QuilboMessageFixture", nullptr))) {
      DWORD owner = 0;
      ::GetWindowThreadProcessId(found, &owner);
      if (owner == processId) target = found;
    }
    if (!target) ::Sleep(50);
  }
  if (!target) {
    std::printf("the message fixture did not start\n");
    return 1;
  }
  // The empty hook library is attached to this thread only.
  const DWORD thread = ::GetWindowThreadProcessId(target, nullptr);

  // 1. Logging against the empty hook, side by side, alternating.
  std::vector<double> none, empty, logged, ratios;
  uint64_t lostInRounds = 0;
  // Each round times no hook, the empty hook and logging in that order, back to back.
  for (int round = 0; round < rounds; ++round) {
    none.push_back(TimeBurst(target, sends));
    const double e = EmptyHookBurst(target, thread, sends);
    LoggedBurst l = LogBurst(target, sends, false);
    empty.push_back(e);
    logged.push_back(l.ms);
    ratios.push_back(l.ms / e);
    // Each send gives two records, sent and returned, so 2,000 sends expect 4,000: with 3,990 read
    // and 6 dropped, 4 are missing. Dropped is capped at the expected count.
    lostInRounds += 2 * sends - l.records - std::min<uint64_t>(l.dropped, 2 * sends);
  }
  std::printf("burst of %zu sends in the target, %d rounds (medians):\n", sends, rounds);
  std::printf("  no hook      %8.1f ms\n", Median(none));
  std::printf("  empty hook   %8.1f ms\n", Median(empty));
  std::printf("  logging hook %8.1f ms\n", Median(logged));
  std::printf("  logging / empty hook: %.2f (median of the rounds' ratios %.2f)\n",
              Median(logged) / Median(empty), Median(ratios));
  std::printf("  records missing without a count: %llu\n",
              static_cast<unsigned long long>(lostInRounds));

  // 2. 100,000 messages in one burst, the default ring.
  LoggedBurst big = LogBurst(target, 50000, true);
  // 50,000 sends, each seen when sent and when returned, make 100,000 messages.
  std::printf("burst of 100000 messages (50000 sends, each sent and returned), default ring:\n");
  std::printf(
      "  %.1f s, records %llu + dropped %llu = %llu (sent 100000), %.0f records/s\n", big.ms / 1000,
      static_cast<unsigned long long>(big.records), static_cast<unsigned long long>(big.dropped),
      static_cast<unsigned long long>(big.records + big.dropped), big.records / (big.ms / 1000));

  // 3. The log window answering while records pour in.
  auto log = message_log::MessageLogWindow::Create(nullptr, target);
  // If the log window cannot be created, this part is skipped.
  if (log) {
    ::Sleep(200);
    test::PumpMessagesFor(200);
    ::PostMessageW(target, kBurst, 20000, 0);
    // done stops the asker; finished tells this thread the asker has left its loop.
    std::atomic<bool> done{false}, finished{false};
    std::vector<double> answers;
    HWND logWindow = log->hwnd();
    // Asks about every 20 ms; an ask that times out still adds its wait, up to 1,000 ms.
    std::thread asker([&] {
      while (!done.load()) {
        auto start = Clock::now();
        DWORD_PTR answer = 0;
        ::SendMessageTimeoutW(logWindow, WM_NULL, 0, 0, SMTO_BLOCK, 1000, &answer);
        answers.push_back(Milliseconds(start));
        ::Sleep(20);
      }
      finished.store(true);
    });
    // This thread owns the log window, so it must serve messages for the 6 s or the log window
    // could not answer.
    auto start = Clock::now();
    while (Milliseconds(start) < 6000) test::PumpMessagesFor(10);
    done.store(true);
    // The asker may be inside a send to this thread: keep serving until it ends.
    while (!finished.load()) test::PumpMessagesFor(10);
    asker.join();
    // The period includes the wait for the asker to finish.
    const double seconds = Milliseconds(start) / 1000;
    std::printf(
        "log window under load: %zu rows in %.1f s (%.0f records/s); WM_NULL answered in "
        "median %.2f ms, at most %.2f ms (%zu asks)\n",
        log->RowCount(), seconds, log->RowCount() / seconds, Median(answers),
        answers.empty() ? 0 : *std::max_element(answers.begin(), answers.end()), answers.size());
    // The log window goes before the fixture is told to end.
    log.reset();
  }
  ::PostMessageW(target, kEnd, 0, 0);
  ::WaitForSingleObject(process.get(), 5000);
  return 0;
}
