/*
 * Checks the window reads of core/window_system against the fixture program's windows and against
 * direct Win32 calls made here. Most tests share one fixture process through SharedFixtureTest.
 * The hung-window test starts its own, because it blocks that process's window thread for good and
 * would spoil every later read. Timings are taken with a steady clock around single calls, so the
 * bounds show how many send time-outs a read spends. The system-facts and key-state tests need no
 * fixture; the key-state test changes this thread's key table and puts the saved copy back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iterator>

#include "core/system_facts.h"
#include "core/window_data.h"
#include "core/window_system.h"
#include "res/version.h"
#include "support/fixture_process.h"

namespace quilbo {
namespace {

using test::FixtureProcess;

class WindowModel : public test::SharedFixtureTest<WindowModel> {
 protected:
};

// Elapsed time in fractional milliseconds, so the sub-second time-out bounds below are compared
// without rounding to whole milliseconds.
double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

TEST_F(WindowModel, WindowDataMatchesWhatTheWindowSystemSays) {
  struct Case {
    const char* name;
    const wchar_t* className;
    const char* parent;  // published name of the expected parent (or owner), or nullptr
    bool visible, enabled;
  };
  const Case cases[] = {
      {"main", L"QuilboFixtureMain", nullptr, true, true},
      {"edit_single", L"Edit", "main", true, true},
      {"button_disabled", L"Button", "main", true, false},
      {"dialog", L"#32770", "main", true, true},
      {"dialog_ok", L"Button", "dialog", true, true},
      {"owned", L"QuilboFixtureOwned", "main", true, true},
      {"hidden", L"QuilboFixtureHidden", nullptr, false, true},
      {"listview_report", L"SysListView32", "main", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HWND h = W(c.name);
    TWindowData d = GetWindowData(h);
    EXPECT_EQ(d.Handle, HandleValue(h));
    EXPECT_EQ(d.ClassName, c.className);
    // An owned top-level window names its owner only when it is a pop-up.
    LONG style = ::GetWindowLongW(h, GWL_STYLE);
    // Worked case: "owned" lists "main" as parent, but if its style has neither WS_CHILD nor
    // WS_POPUP the expected parent becomes null, so ParentHandle must be 0 and ParentRect must
    // equal ScreenRect.
    HWND parent = c.parent && (style & (WS_CHILD | WS_POPUP)) ? W(c.parent) : nullptr;
    EXPECT_EQ(d.ParentHandle, HandleValue(parent));
    EXPECT_EQ(d.Visible, c.visible);
    EXPECT_EQ(d.Enabled, c.enabled);
    EXPECT_TRUE(d.Unicode);
    EXPECT_EQ(d.ProcessID, fixture_->ProcessId());
    EXPECT_NE(d.ThreadID, 0u);

    RECT r{};
    ASSERT_TRUE(::GetWindowRect(h, &r));
    EXPECT_EQ(d.ScreenRect, ToRect(r));
    // ParentRect is the window rect in the parent's client coordinates: the top-left is mapped
    // with ScreenToClient, and only left, top and width are compared.
    if (parent) {
      POINT topLeft{r.left, r.top};
      ::ScreenToClient(parent, &topLeft);
      EXPECT_EQ(d.ParentRect.left, topLeft.x);
      EXPECT_EQ(d.ParentRect.top, topLeft.y);
      EXPECT_EQ(d.ParentRect.right - d.ParentRect.left, r.right - r.left);
    } else {
      EXPECT_EQ(d.ParentRect, d.ScreenRect);
    }
  }
}

TEST_F(WindowModel, ANonWindowGivesEmptyDataButKeepsItsHandle) {
  // IsWindow is asserted first, so the test rests only on the value not being a window, not on
  // what the value is.
  HWND gone = HandleFromValue(0x7FFF0001u);
  ASSERT_FALSE(::IsWindow(gone));
  TWindowData d = GetWindowData(gone);
  EXPECT_EQ(d.Handle, 0x7FFF0001u);
  EXPECT_EQ(d.ParentHandle, 0u);
  EXPECT_TRUE(d.Caption.empty());
  EXPECT_TRUE(d.ClassName.empty());
  EXPECT_EQ(d.ProcessID, 0u);
  EXPECT_EQ(d.ScreenRect, Rect{});
  EXPECT_FALSE(d.Visible || d.Enabled || d.Unicode);

  // Null handles must give empty strings and process ID 0 rather than failing.
  EXPECT_EQ(ReadWindowText(nullptr), L"");
  EXPECT_EQ(GetClassNameWide(nullptr), L"");
  EXPECT_EQ(GetWindowTextWide(nullptr), L"");
  EXPECT_EQ(GetWindowProcessID(nullptr), 0u);
  EXPECT_EQ(GetWindowProcessID(gone), 0u);
}

TEST_F(WindowModel, ReadWindowTextAsksTheWindowItself) {
  // Edit controls answer with their own contents, line breaks kept as CR LF, so the read goes
  // through the window rather than a cached title.
  EXPECT_EQ(ReadWindowText(W("edit_single")), L"single line");
  EXPECT_EQ(ReadWindowText(W("edit_multi")), L"line one\r\nline two\r\nline three");
  EXPECT_EQ(ReadWindowText(W("edit_empty")), L"");
  EXPECT_EQ(ReadWindowText(W("dialog_edit")), L"dialog edit");
  EXPECT_EQ(GetWindowTextAnsi(W("edit_single")), "single line");
  EXPECT_EQ(GetWindowTextWide(W("dialog_ok")), L"OK");
}

TEST_F(WindowModel, NonAsciiTextRoundTripsExactly) {
  // Escapes keep the source ASCII; the text mixes accented Latin, CJK and symbols, so any
  // narrowing or code-page loss changes the result.
  const std::wstring expected = L"Gr\u00fc\u00dfe \u2013 \u65e5\u672c\u8a9e \u2713 \u03a9mega";
  EXPECT_EQ(ReadWindowText(W("edit_unicode")), expected);
  const std::wstring caption = L"Fenster \u2013 Gr\u00fc\u00dfe \u65e5\u672c \u2713";
  EXPECT_EQ(GetWindowData(W("unicode_caption")).Caption, caption);
  EXPECT_EQ(ReadWindowText(W("unicode_caption")), caption);
}

TEST_F(WindowModel, ClassNamesOfCommonControls) {
  EXPECT_EQ(GetClassNameWide(W("treeview")), L"SysTreeView32");
  EXPECT_EQ(GetClassNameWide(W("statusbar_parts")), L"msctls_statusbar32");
  EXPECT_EQ(GetClassNameWide(W("tab")), L"SysTabControl32");
  EXPECT_EQ(GetClassNameWide(W("listbox")), L"ListBox");
}

TEST_F(WindowModel, ForceForegroundWindowBringsAnotherProgramsWindowToTheFront) {
  HWND target = W("apostrophe");
  // Called twice: the second call takes the already-in-front path and must still report success.
  EXPECT_TRUE(ForceForegroundWindow(target));
  EXPECT_EQ(::GetForegroundWindow(), target);
  // Already in front: answers at once.
  EXPECT_TRUE(ForceForegroundWindow(target));
}

// A separate fixture: its window thread is made to hang for good.
TEST(HungWindow, EachReadCostsOneTimeOutAndAnswersEmpty) {
  FixtureProcess fixture;
  HWND hung = fixture.Window("hung");
  HWND hungEdit = fixture.Window("hung_edit");
  // Asserted before the hang, so an empty result afterwards can only come from the time-out.
  ASSERT_EQ(ReadWindowText(hungEdit), L"hung edit");  // alive before the hang

  // WM_APP + 1 makes the fixture's window thread block; the following sleep gives it time to take
  // the message first.
  ASSERT_TRUE(::PostMessageW(hung, WM_APP + 1, 0, 0));
  ::Sleep(300);  // let the thread take the message and block

  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ReadWindowText(hungEdit), L"");
  double textMs = MillisecondsSince(start);
  // One 200 ms time-out (the length message), not two; some slack for a busy machine.
  EXPECT_GE(textMs, 150.0);
  EXPECT_LT(textMs, 450.0);

  start = std::chrono::steady_clock::now();
  // A send to the blocked thread through the time-out helper returns 0 instead of waiting forever.
  EXPECT_EQ(SendMessageWithTimeout(hung, WM_GETTEXTLENGTH, 0, 0), 0);
  double queryMs = MillisecondsSince(start);
  EXPECT_LT(queryMs, 1000.0);

  start = std::chrono::steady_clock::now();
  EXPECT_EQ(GetWindowTextAnsi(hung), "");
  // The ANSI text read must also cost at most one time-out plus slack.
  EXPECT_LT(MillisecondsSince(start), 450.0);

  // Facts the system keeps answer at once, hung or not.
  start = std::chrono::steady_clock::now();
  TWindowData d = GetWindowData(hung);
  // Both arrive within 100 ms, so GetWindowData must get class and caption without waiting on the
  // hung thread.
  EXPECT_EQ(d.ClassName, L"QuilboFixtureHung");
  EXPECT_EQ(d.Caption, L"Hung Window");
  EXPECT_LT(MillisecondsSince(start), 100.0);
}

TEST(SystemFacts, FilesDirectoriesAndVersions) {
  std::wstring windowsDir = GetWindowsDir();
  ASSERT_FALSE(windowsDir.empty());
  EXPECT_NE(::GetFileAttributesW(windowsDir.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_FALSE(IsExistingFile(windowsDir));  // a directory is no file
  EXPECT_FALSE(IsExistingFile(L""));
  EXPECT_FALSE(IsExistingFile(windowsDir + L"\\no-such-file.quilbo"));
  // The running test executable is a file that must exist.
  EXPECT_TRUE(IsExistingFile(GetOwnExePath()));

  FileVersion v;
  // The command-line program's version resource must match the version macros this test was built
  // with.
  ASSERT_TRUE(GetFileVersion(test::CliExe(), v));
  EXPECT_EQ(v.Major, QUILBO_VERSION_MAJOR);
  EXPECT_EQ(v.Minor, QUILBO_VERSION_MINOR);
  EXPECT_EQ(v.Release, QUILBO_VERSION_RELEASE);
  EXPECT_EQ(v.Build, QUILBO_VERSION_BUILD);

  // Seeded with non-zero values to show that a failed read leaves the output untouched.
  FileVersion untouched{9, 8, 7, 6};
  EXPECT_FALSE(GetFileVersion(test::BinDir() + L"\\no-such-file.exe", untouched));
  EXPECT_EQ(untouched.Major, 9);
  EXPECT_EQ(untouched.Build, 6);

  OsVersionName os = GetOSVersionName();
  EXPECT_NE(os.code, 255) << os.name;  // every system we run on has a name
}

}  // namespace
}  // namespace quilbo

namespace quilbo {
namespace {

TEST(KeyState, CtrlIsReadFromThisThreadsKeyTable) {
  // The whole key table is saved so every key, touched or not, can be restored at the end.
  BYTE saved[256] = {};
  ASSERT_TRUE(::GetKeyboardState(saved));
  BYTE state[256] = {};
  std::copy(std::begin(saved), std::end(saved), std::begin(state));
  // 0x80, the high bit, marks the key as down.
  state[VK_CONTROL] = 0x80;
  ASSERT_TRUE(::SetKeyboardState(state));
  EXPECT_TRUE(IsCtrlKeyDown());
  state[VK_CONTROL] = 0x01;  // toggled but not down
  ASSERT_TRUE(::SetKeyboardState(state));
  EXPECT_FALSE(IsCtrlKeyDown());
  ::SetKeyboardState(saved);
}

}  // namespace
}  // namespace quilbo
