// Single-instance start. The test program doubles as the two instances: with
// "--first" it plays the running program, with "--second" a later start.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/single_instance.h"
#include "core/window_data.h"
#include "support/fixture_process.h"
#include "win/unicode.h"

namespace quilbo {
namespace {

constexpr wchar_t kTestClass[] = L"QuilboSingleInstanceTest";

// Every received parameter goes to stdout as "param <text>", so the test sees them.
LRESULT CALLBACK FirstInstanceProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COPYDATA) {
    ProcessCopyDataParameters(*reinterpret_cast<COPYDATASTRUCT*>(lParam), [](const std::wstring& p) {
      std::string line = "param " + win::Narrow(p) + "\n";
      DWORD n = 0;
      ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), line.data(), static_cast<DWORD>(line.size()), &n,
                  nullptr);
    });
    return TRUE;
  }
  if (message == WM_DESTROY) ::PostQuitMessage(0);
  return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

int RunFirstInstance(const std::wstring& blockName, DWORD lifetimeMs, DWORD windowDelayMs) {
  if (AlreadyRunning(blockName, kTestClass, true, true)) return 3;
  // A late main window: later starts must keep trying until it exists.
  ::Sleep(windowDelayMs);
  WNDCLASSW wc{};
  wc.lpfnWndProc = &FirstInstanceProc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = kTestClass;
  ::RegisterClassW(&wc);
  HWND hwnd = ::CreateWindowExW(0, kTestClass, L"first", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                                nullptr, nullptr, wc.hInstance, nullptr);
  // Serve messages for the given time; a deadline rather than a timer, since
  // timer messages come last and a busy queue could starve them.
  DWORD deadline = ::GetTickCount() + lifetimeMs;
  for (DWORD now = ::GetTickCount(); now < deadline; now = ::GetTickCount()) {
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, deadline - now, QS_ALLINPUT);
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
  }
  ::DestroyWindow(hwnd);
  return 0;
}

std::vector<std::string> ReceivedParameters(const std::string& out) {
  std::vector<std::string> params;
  size_t pos = 0;
  while ((pos = out.find("param ", pos)) != std::string::npos) {
    size_t end = out.find('\n', pos);
    params.push_back(out.substr(pos + 6, end - pos - 6));
    pos = end;
  }
  return params;
}

std::wstring Self() {
  wchar_t path[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  return path;
}

struct Start {
  test::RunResult first;
  test::RunResult second;
};

// Runs a first instance, waits until it owns the block, then a second start
// with the given parameters; returns what both did.
Start FirstThenSecond(const std::wstring& block, const std::wstring& secondClass,
                      const std::wstring& secondParams, DWORD windowDelayMs = 0) {
  Start s;
  std::thread first([&] {
    s.first = test::RunProgram(Self(), L"--first " + block + L" 3000 " + std::to_wstring(windowDelayMs), 20000);
  });
  ::Sleep(1000);  // the first instance owns the block by now
  s.second = test::RunProgram(Self(), L"--second " + block + L" " + secondClass + L" " + secondParams, 20000);
  first.join();
  return s;
}

TEST(SingleInstance, ASecondStartHandsItsParametersOverAndEnds) {
  struct Case {
    std::wstring params;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {L"x", {"x"}},
      {L"a b", {"a", "b"}},
      {L"\"with space\" Gr\u00fc\u00dfe \u65e5\u672c", {"with space", "Gr\xC3\xBC\xC3\x9F" "e", "\xE6\x97\xA5\xE6\x9C\xAC"}},
      {L"", {}},  // no parameters: the first instance hears nothing
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(win::Narrow(c.params));
    std::wstring block = L"QuilboTestBlock" + std::to_wstring(::GetCurrentProcessId()) + L"_" + std::to_wstring(n++);
    Start s = FirstThenSecond(block, kTestClass, c.params);
    EXPECT_EQ(s.second.exitCode, 0u) << "AlreadyRunning must say another instance runs";
    EXPECT_EQ(s.first.exitCode, 0u);
    EXPECT_EQ(ReceivedParameters(s.first.out), c.expected);
  }
}

// The running instance is brought to the front without waiting on the
// program that holds the foreground: a hung one costs the second start at
// most the bound of bringing to the front.
TEST(SingleInstance, ASecondStartEndsWithAHungProgramInFront) {
  test::FixtureProcess fixture;
  const HWND hung = fixture.Window("hung");
  ASSERT_EQ(BringToFront(hung), FrontResult::InFront);
  ASSERT_TRUE(::PostMessageW(hung, WM_APP + 1, 0, 0));
  ::Sleep(300);
  ASSERT_EQ(::GetForegroundWindow(), hung);
  const std::wstring block = L"QuilboTestBlockHung" + std::to_wstring(::GetCurrentProcessId());
  Start s = FirstThenSecond(block, kTestClass, L"x");
  EXPECT_FALSE(s.second.timedOut);
  EXPECT_EQ(s.second.exitCode, 0u);
  // Its own start under Wine, the parameters' hand-over and the bounded front.
  EXPECT_LT(s.second.elapsedMs, kBringToFrontBudgetMs + 3000.0);
  EXPECT_FALSE(s.first.timedOut) << "the first instance must not be stuck behind the hung program";
  EXPECT_EQ(ReceivedParameters(s.first.out), std::vector<std::string>{"x"});
}

TEST(SingleInstance, TheClassNameComparisonIgnoresCase) {
  std::wstring block = L"QuilboTestCase" + std::to_wstring(::GetCurrentProcessId());
  Start s = FirstThenSecond(block, L"quilbosingleinstancetest", L"x");
  EXPECT_EQ(ReceivedParameters(s.first.out), std::vector<std::string>{"x"});
}

TEST(SingleInstance, ASecondStartWaitsForALateMainWindow) {
  std::wstring block = L"QuilboTestLate" + std::to_wstring(::GetCurrentProcessId());
  Start s = FirstThenSecond(block, kTestClass, L"late", 2500);
  EXPECT_EQ(ReceivedParameters(s.first.out), std::vector<std::string>{"late"});
  EXPECT_GT(s.second.elapsedMs, 900.0) << "it found no window at first and had to retry";
}

TEST(SingleInstance, AlreadyRunningMayBeCalledOnlyOnce) {
  std::wstring block = L"QuilboTestOnce" + std::to_wstring(::GetCurrentProcessId());
  EXPECT_FALSE(AlreadyRunning(block, kTestClass, true, true));
  try {
    AlreadyRunning(block, kTestClass, true, true);
    ADD_FAILURE() << "a second call must fail";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "Do not call AlreadyRunning more than once!");
  }
}

TEST(SharedMemory, TheSecondOpenerSeesTheFirstOnesBlock) {
  std::wstring name = L"QuilboTestMem" + std::to_wstring(::GetCurrentProcessId());
  TSharedMem first(name, 4);
  EXPECT_TRUE(first.Created());
  *static_cast<uint32_t*>(first.Buffer()) = 0xC0FFEE;
  TSharedMem second(name, 4);
  EXPECT_FALSE(second.Created());
  EXPECT_EQ(*static_cast<uint32_t*>(second.Buffer()), 0xC0FFEEu);
  EXPECT_EQ(second.Name(), name);
  EXPECT_EQ(second.Size(), 4u);
}

TEST(SharedMemory, FailureNamesTheBlockAndTheError) {
  // A name with a backslash in a namespace that does not exist cannot be created.
  try {
    TSharedMem bad(L"NoSuchNamespace\\block", 4);
    ADD_FAILURE() << "creation must fail";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Error creating shared memory NoSuchNamespace\\block (", 0), 0u)
        << e.what();
  }
}

TEST(CopyData, ParametersComeOutAsTheyWentIn) {
  std::vector<std::wstring> got;
  auto collect = [&got](const std::wstring& p) { got.push_back(p); };

  char one[] = "only one\r\nstill one";
  ProcessCopyDataParameters(COPYDATASTRUCT{1, sizeof one, one}, collect);
  EXPECT_EQ(got, std::vector<std::wstring>{L"only one\r\nstill one"});

  got.clear();
  char two[] = "a\r\nb\r\n";
  ProcessCopyDataParameters(COPYDATASTRUCT{2, sizeof two, two}, collect);
  EXPECT_EQ(got, (std::vector<std::wstring>{L"a", L"b"}));

  // A sender that leaves out the terminating zero must not make us read past its block.
  got.clear();
  char unterminated[] = {'a', 'b', 'c', 'X', 'Y', '\0'};
  ProcessCopyDataParameters(COPYDATASTRUCT{1, 3, unterminated}, collect);
  EXPECT_EQ(got, std::vector<std::wstring>{L"abc"});

  try {
    ProcessCopyDataParameters(COPYDATASTRUCT{1, sizeof one, one}, nullptr);
    ADD_FAILURE() << "a missing handler must fail";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "OnParameter cannot be nil");
  }
}

}  // namespace
}  // namespace quilbo

int wmain(int argc, wchar_t** argv) {
  using namespace quilbo;
  if (argc >= 2 && std::wcscmp(argv[1], L"--first") == 0 && argc >= 5)
    return RunFirstInstance(argv[2], std::wcstoul(argv[3], nullptr, 10), std::wcstoul(argv[4], nullptr, 10));
  if (argc >= 4 && std::wcscmp(argv[1], L"--second") == 0) {
    std::vector<std::wstring> params(argv + 4, argv + argc);
    return AlreadyRunning(argv[2], argv[3], true, true, params) ? 0 : 1;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
