// The one-message text read of the tree builds against the two-message read:
// the same text for every length around the buffer's limits, from Unicode and
// ANSI windows, and the messages it takes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "core/window_data.h"
#include "core/window_system.h"
#include "support/fixture_process.h"

namespace quilbo {
namespace {

std::atomic<int> textMessages{0};
std::atomic<int> lengthMessages{0};

void Count(UINT message) {
  if (message == WM_GETTEXT) ++textMessages;
  if (message == WM_GETTEXTLENGTH) ++lengthMessages;
}

LRESULT CALLBACK CountingProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Count(message);
  return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK CountingProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Count(message);
  return ::DefWindowProcA(hwnd, message, wParam, lParam);
}

// Two windows on a thread of their own, so every read is a real send to
// another thread: one of the Unicode kind, one of the ANSI kind, whose
// answers the system converts.
class CountingWindows {
 public:
  CountingWindows() {
    std::promise<void> created;
    std::future<void> done = created.get_future();
    thread_ = std::thread([this, &created] {
      threadId_ = ::GetCurrentThreadId();
      WNDCLASSW wide{};
      wide.lpfnWndProc = CountingProcW;
      wide.hInstance = ::GetModuleHandleW(nullptr);
      wide.lpszClassName = L"QuilboTestCountingWide";
      ::RegisterClassW(&wide);
      WNDCLASSA ansi{};
      ansi.lpfnWndProc = CountingProcA;
      ansi.hInstance = ::GetModuleHandleW(nullptr);
      ansi.lpszClassName = "QuilboTestCountingAnsi";
      ::RegisterClassA(&ansi);
      unicode_ = ::CreateWindowExW(0, wide.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr,
                                   nullptr, wide.hInstance, nullptr);
      ansiWindow_ = ::CreateWindowExA(0, ansi.lpszClassName, "", WS_POPUP, 0, 0, 10, 10, nullptr,
                                      nullptr, ansi.hInstance, nullptr);
      created.set_value();
      MSG msg;
      while (::GetMessageW(&msg, nullptr, 0, 0) > 0) ::DispatchMessageW(&msg);
      ::DestroyWindow(unicode_);
      ::DestroyWindow(ansiWindow_);
    });
    done.wait();
  }
  ~CountingWindows() {
    ::PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
    thread_.join();
  }
  HWND unicode() const { return unicode_; }
  HWND ansi() const { return ansiWindow_; }

 private:
  std::thread thread_;
  DWORD threadId_ = 0;
  HWND unicode_ = nullptr;
  HWND ansiWindow_ = nullptr;
};

// Letters of one and two bytes in the ANSI code pages of Western Europe and
// in UTF-8, so an ANSI window holds them too.
std::wstring TextOfLength(size_t length) {
  const std::wstring pattern = L"abc\u00e4\u00f6\u00fcxyz ";
  std::wstring text;
  for (size_t i = 0; i < length; ++i) text += pattern[i % pattern.size()];
  return text;
}

const size_t kLengths[] = {0,
                           1,
                           kBulkTextWhole - 1,
                           kBulkTextWhole,
                           kBulkTextWhole + 1,
                           kBulkTextBuffer - 1,
                           kBulkTextBuffer,
                           kBulkTextBuffer + 1,
                           5000};

TEST(BulkReadWindowText, GivesTheTwoMessageReadsTextInOneMessageWhenItIsShort) {
  CountingWindows windows;
  for (HWND window : {windows.unicode(), windows.ansi()}) {
    const bool ansi = window == windows.ansi();
    for (size_t length : kLengths) {
      SCOPED_TRACE(std::string(ansi ? "ANSI" : "Unicode") + " window, " + std::to_string(length) +
                   " characters");
      const std::wstring text = TextOfLength(length);
      ASSERT_TRUE(::SetWindowTextW(window, text.c_str()));
      textMessages = lengthMessages = 0;
      bool timedOut = true;
      EXPECT_EQ(BulkReadWindowText(window, timedOut), text);
      EXPECT_FALSE(timedOut);
      if (length < kBulkTextWhole) {
        EXPECT_EQ(textMessages, 1);
        EXPECT_EQ(lengthMessages, 0);
      } else {
        // The one message may have been cut: then the two-message read.
        EXPECT_EQ(textMessages, 2);
        EXPECT_EQ(lengthMessages, 1);
      }
      EXPECT_EQ(ReadWindowText(window), text);
    }
  }
}

TEST(BulkReadWindowText, ReadsAnotherProgramsEditAsTheTwoMessageReadDoes) {
  test::FixtureProcess fixture;
  HWND edit = fixture.Window("edit_empty");
  for (size_t length : kLengths) {
    SCOPED_TRACE(length);
    const std::wstring text = TextOfLength(length);
    DWORD_PTR ignored = 0;
    ASSERT_TRUE(::SendMessageTimeoutW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()),
                                      SMTO_NORMAL, 5000, &ignored));
    bool timedOut = true;
    EXPECT_EQ(BulkReadWindowText(edit, timedOut), text);
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(ReadWindowText(edit), text);
  }
  bool timedOut = true;
  EXPECT_EQ(BulkReadWindowText(nullptr, timedOut), L"");
  EXPECT_FALSE(timedOut);
}

TEST(BulkReadWindowText, AHungWindowCostsOneTimeOutAndAnswersEmpty) {
  test::FixtureProcess fixture;
  HWND hung = fixture.Window("hung");
  HWND hungEdit = fixture.Window("hung_edit");
  bool timedOut = true;
  ASSERT_EQ(BulkReadWindowText(hungEdit, timedOut), L"hung edit");  // alive before the hang
  EXPECT_FALSE(timedOut);

  ASSERT_TRUE(::PostMessageW(hung, WM_APP + 1, 0, 0));
  ::Sleep(300);  // let the thread take the message and block
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(BulkReadWindowText(hungEdit, timedOut), L"");
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  EXPECT_TRUE(timedOut);
  // One 200 ms time-out, not two; some slack for a busy machine.
  EXPECT_GE(ms, 150.0);
  EXPECT_LT(ms, 390.0);
}

}  // namespace
}  // namespace quilbo
