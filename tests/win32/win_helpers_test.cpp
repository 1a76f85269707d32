// The small owning helpers of the Win32 layer, each on a real window of this
// thread.
#include <gtest/gtest.h>

#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

#include "support/fixture_process.h"
#include "support/input.h"
#include "win/button_menu.h"
#include "win/handles.h"
#include "win/modal_loop.h"
#include "win/subclass.h"

namespace quilbo::win {
namespace {

// Reads the window's text into a 64-character buffer, so at most 63 characters come back and
// longer text is cut; the strings in these tests are far shorter.
std::wstring TextOf(HWND window) {
  wchar_t buffer[64]{};
  ::GetWindowTextW(window, buffer, 64);
  return buffer;
}

// Stands in for a subclass handler: it counts each WM_SETTEXT and passes every message on through
// DefSubclassProc, so the edit control still does its own work.
struct TextWatcher {
  bool throwOnText = false;
  int textsSeen = 0;
  LRESULT Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETTEXT) {
      ++textsSeen;
      // The count goes up before the throw, so the throwing case still records the message once,
      // as its table row expects.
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
  // The third case also throws, so it shows that once the subclass is removed even a failing
  // handler is never reached.
  const Case cases[] = {
      {"handler runs, then the control", false, false, 1},
      {"an exception leaves the message to the control", true, false, 1},
      {"a removed subclass sees nothing", true, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A parentless popup EDIT created on this thread, so SetWindowTextW reaches the subclass
    // directly on this thread.
    HWND edit = ::CreateWindowExW(0, L"EDIT", L"before", WS_POPUP, 0, 0, 100, 20, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(edit, nullptr);
    TextWatcher watcher;
    watcher.throwOnText = c.throwOnText;
    // 7 is the subclass id; removing it needs the same handler and the same id.
    ASSERT_TRUE(Subclass<&TextWatcher::Handle>(edit, &watcher, 7));
    if (c.removeFirst) RemoveSubclass<&TextWatcher::Handle>(edit, 7);
    ::SetWindowTextW(edit, L"after");
    // In every case the control itself still sets the text, even when the handler threw.
    EXPECT_EQ(TextOf(edit), L"after");
    EXPECT_EQ(watcher.textsSeen, c.textsSeen);
    ::DestroyWindow(edit);
  }
}

// What the hook below saw of this thread's posted messages.
int g_hookedMessages = 0;

// Counts only HC_ACTION calls that remove the message, so a peek that leaves it queued is not
// counted twice, and only WM_APP + 5, so other traffic on the queue is ignored; it always chains
// on.
LRESULT CALLBACK CountingHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION && wParam == PM_REMOVE &&
      reinterpret_cast<const MSG*>(lParam)->message == WM_APP + 5)
    ++g_hookedMessages;
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

// Resets the count, posts one marker message to this thread and drains the whole queue with
// PM_REMOVE, which passes the marker through any WH_GETMESSAGE hook; the result is 1 with the hook
// installed and 0 without it.
int HookedMessagesAfterPosting() {
  g_hookedMessages = 0;
  ::PostThreadMessageW(::GetCurrentThreadId(), WM_APP + 5, 0, 0);
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
  }
  return g_hookedMessages;
}

// A thread hook with no module, since the procedure lives in this thread; a failed install gives
// an empty owner, which the callers' ASSERT catches.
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

  // A default owner holds no hook, so assigning into it below releases nothing.
  UniqueHook kept;
  {
    UniqueHook first = InstallCountingHook();
    // The move hands the hook over, so the moved-from owner dying at the end of the scope must not
    // unhook it.
    kept = std::move(first);
  }
  EXPECT_EQ(HookedMessagesAfterPosting(), 1) << "the moved-from owner took the hook with it";
  kept.reset();
  EXPECT_EQ(HookedMessagesAfterPosting(), 0);
}

// The message both loops' handlers treat as the end of their work.
constexpr UINT kEndLoop = WM_APP + 9;

void PostToThisThread(UINT message) { ::PostThreadMessageW(::GetCurrentThreadId(), message, 0, 0); }

// The quit code waiting in the queue, or -1 when there is none.
int WaitingQuitCode() {
  // Removes the WM_QUIT it finds, so a quit checked here does not leak into the next case or test.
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
         // Runs while the condition holds; the handler returns true for a message it took itself.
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
    // Posted before the run, so the pump, which handles only waiting messages, has something to
    // find.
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
  // Every WM_APP posts another, so the queue never runs empty and a pump that waited for an empty
  // queue would never return.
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
  // Expected to return true even though each WM_APP it dispatches leaves a new one behind.
  EXPECT_TRUE(PumpWaitingMessages());
  ::DestroyWindow(poster);
}

// A bar's parent that gives its button a hint.
LRESULT CALLBACK HintingParent(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == TTN_GETDISPINFOW) {
    // Static, so the pointer handed back stays valid after the handler returns.
    static wchar_t hint[] = L"a long hint over the first entry";
    reinterpret_cast<NMTTDISPINFOW*>(lParam)->lpszText = hint;
    return 0;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

// Shared with the timer callback, which gets no user data of its own; it is reset before each use.
struct MenuWatch {
  HWND tooltip = nullptr;
  int ticksInMenu = 0;
  bool tooltipSeen = false;
};
MenuWatch g_menuWatch;

// Looks at the tooltip while the menu is open, long enough for its pause to
// pass, then closes the menu.
void CALLBACK WatchTooltipInMenu(HWND, UINT, UINT_PTR, DWORD) {
  // "#32768" is the system's popup menu class; ticks before the menu shows do not count.
  const HWND popup = ::FindWindowW(L"#32768", nullptr);
  if (!popup || !::IsWindowVisible(popup)) return;
  if (::IsWindowVisible(g_menuWatch.tooltip)) g_menuWatch.tooltipSeen = true;
  // 20 ticks of 50 ms keep the menu open about a second, then EndMenu lets the tracking call
  // return.
  if (++g_menuWatch.ticksInMenu >= 20) ::EndMenu();
}

TEST(ButtonMenu, TheButtonsTooltipStaysAwayWhileItsMenuIsOpen) {
  WNDCLASSW parentClass{};
  parentClass.lpfnWndProc = &HintingParent;
  parentClass.hInstance = ::GetModuleHandleW(nullptr);
  parentClass.lpszClassName = L"QuilboHintingParent";
  ::RegisterClassW(&parentClass);
  UniqueHwnd parent(::CreateWindowExW(WS_EX_TOPMOST, L"QuilboHintingParent", L"bar",
                                      WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200, nullptr,
                                      nullptr, nullptr, nullptr));
  ASSERT_TRUE(parent);
  // TBSTYLE_TOOLTIPS makes the bar create its own tooltip, read back below with TB_GETTOOLTIPS.
  const HWND bar = ::CreateWindowExW(0, TOOLBARCLASSNAMEW, nullptr,
                                     WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS, 0, 0,
                                     300, 40, parent.get(), nullptr, nullptr, nullptr);
  ::SendMessageW(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  ::SendMessageW(bar, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);
  // Id 7 is the one TB_GETRECT and the menu call name; with no image and no string, the hint comes
  // only from the parent's TTN_GETDISPINFOW answer.
  TBBUTTON button{};
  button.iBitmap = I_IMAGENONE;
  button.idCommand = 7;
  button.fsState = TBSTATE_ENABLED;
  button.fsStyle = BTNS_DROPDOWN;
  button.iString = -1;
  ::SendMessageW(bar, TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&button));
  ::SendMessageW(bar, TB_AUTOSIZE, 0, 0);
  ::SetForegroundWindow(parent.get());
  UniqueMenu menu(::CreatePopupMenu());
  ::AppendMenuW(menu.get(), MF_STRING, 1, L"first entry");
  ::AppendMenuW(menu.get(), MF_STRING, 2, L"second entry");

  // The pointer rests on the button until its hint shows.
  RECT place{};
  ::SendMessageW(bar, TB_GETRECT, 7, reinterpret_cast<LPARAM>(&place));
  ::MapWindowPoints(bar, nullptr, reinterpret_cast<POINT*>(&place), 2);
  // The button's centre in screen coordinates, e.g. left 100 and right 124 give x = 112.
  test::MouseTo(POINT{(place.left + place.right) / 2, (place.top + place.bottom) / 2});
  g_menuWatch = {};
  g_menuWatch.tooltip = reinterpret_cast<HWND>(::SendMessageW(bar, TB_GETTOOLTIPS, 0, 0));
  ASSERT_TRUE(g_menuWatch.tooltip);
  // Waits up to 30 × 100 ms = 3 s for the hint to show.
  for (int wait = 0; wait < 30 && !::IsWindowVisible(g_menuWatch.tooltip); ++wait)
    test::PumpMessagesFor(100);
  ASSERT_TRUE(::IsWindowVisible(g_menuWatch.tooltip)) << "the hint shows before the menu opens";

  // A thread timer with no window; its callback runs from the menu's own modal loop while the menu
  // is open.
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, &WatchTooltipInMenu);
  TrackMenuUnderButton(menu.get(), bar, 7, parent.get(), TPM_RETURNCMD);
  ::KillTimer(nullptr, timer);
  // At least 20 ticks means the menu was open for the whole watch, which is what gives tooltipSeen
  // being false its meaning.
  EXPECT_GE(g_menuWatch.ticksInMenu, 20) << "the menu was open for the whole watch";
  EXPECT_FALSE(g_menuWatch.tooltipSeen);
  // The bar's hints work again once the menu has gone.
  test::MouseTo(POINT{place.left + 2, place.top + 2});
  test::MouseTo(POINT{(place.left + place.right) / 2, (place.top + place.bottom) / 2});
  bool shownAgain = false;
  for (int wait = 0; wait < 30 && !shownAgain; ++wait) {
    test::PumpMessagesFor(100);
    shownAgain = ::IsWindowVisible(g_menuWatch.tooltip) != FALSE;
  }
  EXPECT_TRUE(shownAgain);
}

}  // namespace
}  // namespace quilbo::win
