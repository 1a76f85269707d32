// The small owning helpers of the Win32 layer, each on a real window of this
// thread.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

#include "win/handles.h"
#include "win/modal_loop.h"
#include "win/subclass.h"

namespace quilbo::win {
namespace {

std::wstring TextOf(HWND window) {
  wchar_t buffer[64]{};
  ::GetWindowTextW(window, buffer, 64);
  return buffer;
}

struct TextWatcher {
  bool throwOnText = false;
  int textsSeen = 0;
  LRESULT Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETTEXT) {
      ++textsSeen;
      if (throwOnText) throw std::runtime_error("handler failed");
    }
    return ::DefSubclassProc(window, message, wParam, lParam);
  }
};

TEST(Subclass, HandlerSeesMessagesAndAFailingOneFallsBackToTheControl) {
  struct Case {
    const char* name;
    bool throwOnText;
    bool removeFirst;
    int textsSeen;
  };
  const Case cases[] = {
      {"handler runs, then the control", false, false, 1},
      {"an exception leaves the message to the control", true, false, 1},
      {"a removed subclass sees nothing", true, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND edit = ::CreateWindowExW(0, L"EDIT", L"before", WS_POPUP, 0, 0, 100, 20, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(edit, nullptr);
    TextWatcher watcher;
    watcher.throwOnText = c.throwOnText;
    ASSERT_TRUE(Subclass<&TextWatcher::Handle>(edit, &watcher, 7));
    if (c.removeFirst) RemoveSubclass<&TextWatcher::Handle>(edit, 7);
    ::SetWindowTextW(edit, L"after");
    EXPECT_EQ(TextOf(edit), L"after");
    EXPECT_EQ(watcher.textsSeen, c.textsSeen);
    ::DestroyWindow(edit);
  }
}

// What the hook below saw of this thread's posted messages.
int g_hookedMessages = 0;

LRESULT CALLBACK CountingHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION && wParam == PM_REMOVE &&
      reinterpret_cast<const MSG*>(lParam)->message == WM_APP + 5)
    ++g_hookedMessages;
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

int HookedMessagesAfterPosting() {
  g_hookedMessages = 0;
  ::PostThreadMessageW(::GetCurrentThreadId(), WM_APP + 5, 0, 0);
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
  }
  return g_hookedMessages;
}

UniqueHook InstallCountingHook() {
  return UniqueHook(
      ::SetWindowsHookExW(WH_GETMESSAGE, &CountingHook, nullptr, ::GetCurrentThreadId()));
}

TEST(UniqueHook, HookLivesExactlyAsLongAsItsLastOwner) {
  {
    UniqueHook hook = InstallCountingHook();
    ASSERT_TRUE(hook);
    EXPECT_EQ(HookedMessagesAfterPosting(), 1);
  }
  EXPECT_EQ(HookedMessagesAfterPosting(), 0) << "the owner died but the hook stayed";

  UniqueHook kept;
  {
    UniqueHook first = InstallCountingHook();
    kept = std::move(first);
  }
  EXPECT_EQ(HookedMessagesAfterPosting(), 1) << "the moved-from owner took the hook with it";
  kept.reset();
  EXPECT_EQ(HookedMessagesAfterPosting(), 0);
}

constexpr UINT kEndLoop = WM_APP + 9;

void PostToThisThread(UINT message) { ::PostThreadMessageW(::GetCurrentThreadId(), message, 0, 0); }

// The quit code waiting in the queue, or -1 when there is none.
int WaitingQuitCode() {
  MSG message;
  if (!::PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) return -1;
  return static_cast<int>(message.wParam);
}

TEST(NestedLoops, EndOnTheirConditionOrHandAQuitOnUnchanged) {
  struct Case {
    const char* name;
    std::function<bool(bool& ended)> run;
  };
  const Case cases[] = {
      {"blocking loop",
       [](bool& ended) {
         return RunMessagesWhile([&] { return !ended; },
                                 [&](MSG& message) {
                                   if (message.message == kEndLoop) ended = true;
                                   return message.message == kEndLoop;
                                 });
       }},
      {"pump",
       [](bool& ended) {
         return PumpWaitingMessages([&](MSG& message) {
           if (message.message == kEndLoop) ended = true;
           return message.message == kEndLoop;
         });
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool ended = false;
    PostToThisThread(kEndLoop);
    EXPECT_TRUE(c.run(ended));
    EXPECT_TRUE(ended);
    EXPECT_EQ(WaitingQuitCode(), -1);

    ended = false;
    ::PostQuitMessage(23);
    EXPECT_FALSE(c.run(ended));
    EXPECT_EQ(WaitingQuitCode(), 23) << "the outer loop must still see the quit";
  }
}

// A window that posts itself a new message for every one it gets.
LRESULT CALLBACK EndlessPoster(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_APP) {
    ::PostMessageW(window, WM_APP, 0, 0);
    return 0;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

TEST(NestedLoops, PumpReturnsWhileASenderKeepsPosting) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = &EndlessPoster;
  windowClass.lpszClassName = L"QuilboEndlessPoster";
  ::RegisterClassW(&windowClass);
  HWND poster = ::CreateWindowExW(0, windowClass.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10,
                                  nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(poster, nullptr);
  ::PostMessageW(poster, WM_APP, 0, 0);
  EXPECT_TRUE(PumpWaitingMessages());
  ::DestroyWindow(poster);
}

}  // namespace
}  // namespace quilbo::win
