// The style, class and process facts read from the fixture's windows (another
// process) and from a window of this test (where the system gives every
// class value), style flags changed and read back, and a hung window.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "../fixtures/fixture.h"
#include "core/window_facts.h"
#include "support/fixture_process.h"
#include "win/unicode.h"

namespace quilbo {
namespace {

using test::FixtureProcess;

// Spaces, quotes and letters beyond ASCII, as the fixture gets them.
const wchar_t kNote[] = L"\"a b \\\"q\\\" Gr\u00fc\u00dfe \u2713\"";

// Starts the shared fixture with kNote on its command line, so the process test can read that line
// back.
class WindowFacts : public test::SharedFixtureTest<WindowFacts> {
 public:
  // kNote holds escaped quotes, spaces and non-ASCII letters; once widened, the command line read
  // back must end with them exactly.
  static std::wstring FixtureArguments() { return std::wstring(L"--note ") + kNote; }
};

// A linear search by name; it returns nullptr when no property matches, otherwise a pointer into
// facts that is valid only while facts lives.
const WindowProperty* PropertyNamed(const ClassFacts& facts, const std::string& name) {
  auto found = std::find_if(facts.properties.begin(), facts.properties.end(),
                            [&](const WindowProperty& p) { return p.name == name; });
  return found == facts.properties.end() ? nullptr : &*found;
}

TEST_F(WindowFacts, StylesAreTheWindowsOwnWords) {
  HWND button = W("facts_button");
  StyleFacts facts = ReadStyleFacts(button);
  EXPECT_EQ(facts.className, "Button");
  EXPECT_EQ(facts.style, static_cast<uint32_t>(::GetWindowLongW(button, GWL_STYLE)));
  EXPECT_EQ(facts.exStyle, static_cast<uint32_t>(::GetWindowLongW(button, GWL_EXSTYLE)));
  // A button has no control extended style; the list view below does, and it must equal what
  // LVM_GETEXTENDEDLISTVIEWSTYLE answers.
  EXPECT_FALSE(facts.controlExStyle);
  // Decoded with the Button table, the style names only BS_PUSHBUTTON, whose type value is 0.
  auto names = styles::Decode(*styles::ControlStylesFor(facts.className), facts.style).names;
  EXPECT_EQ(names, std::vector<std::string>{"BS_PUSHBUTTON"});

  HWND list = W("listview_report");
  StyleFacts listFacts = ReadStyleFacts(list);
  ASSERT_TRUE(listFacts.controlExStyle);
  EXPECT_EQ(*listFacts.controlExStyle,
            static_cast<uint32_t>(::SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0)));
}

TEST_F(WindowFacts, TheClassOfAnotherProcessIsWhatItsFixtureRegistered) {
  HWND window = W("facts");
  ClassFacts facts = ReadClassFacts(window);
  EXPECT_EQ(facts.className, "QuilboFixtureFacts");
  // The atom must match the one GetClassWord reads directly, and it is never 0.
  EXPECT_EQ(facts.atom, ::GetClassWord(window, GCW_ATOM));
  EXPECT_NE(facts.atom, 0u);
  EXPECT_EQ(facts.style, fixture::kFactsClassStyle);
  EXPECT_EQ(facts.classExtraBytes, fixture::kFactsClassExtra);
  EXPECT_EQ(facts.windowExtraBytes, fixture::kFactsWindowExtra);
  EXPECT_EQ(styles::ClassKindOf(facts.className, facts.style), styles::ClassKind::Local);
  ASSERT_TRUE(facts.instanceModule);
  EXPECT_EQ(win::Widen(*facts.instanceModule), fixture_->ExePath());
  const WindowProperty* property = PropertyNamed(facts, "QuilboFact");
  ASSERT_NE(property, nullptr);
  EXPECT_EQ(property->value, fixture::kFactsPropertyValue);
  EXPECT_FALSE(facts.propertiesCut);
  // Where the system gives these across processes they are the fixture's.
  EXPECT_EQ(facts.menuName.value_or("FACTS_MENU"), "FACTS_MENU");
  EXPECT_EQ(facts.background.value_or(COLOR_INFOBK + 1), uint64_t{COLOR_INFOBK + 1});
  // The cursor's name is checked only when a cursor handle was read.
  if (facts.cursor) {
    EXPECT_EQ(facts.cursorName, "IDC_CROSS");
  }

  ClassFacts button = ReadClassFacts(W("facts_button"));
  // The fixture's own class reads as Local, while its button reads as System.
  EXPECT_EQ(styles::ClassKindOf(button.className, button.style), styles::ClassKind::System);
}

LRESULT CALLBACK OwnProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return ::DefWindowProcW(window, message, wparam, lparam);
}

TEST(WindowFactsInProcess, EveryClassValueOfOurOwnWindow) {
  HICON icon = ::LoadIconW(nullptr, IDI_WARNING);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = OwnProcedure;
  windowClass.cbWndExtra = 8;
  windowClass.hInstance = ::GetModuleHandleW(nullptr);
  windowClass.hIcon = icon;
  windowClass.hCursor = ::LoadCursorW(nullptr, IDC_IBEAM);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  // An integer menu resource, which the reader reports as "#42".
  windowClass.lpszMenuName = MAKEINTRESOURCEW(42);
  windowClass.lpszClassName = L"QuilboFactsOwnClass";
  ASSERT_NE(::RegisterClassExW(&windowClass), 0);
  HWND window = ::CreateWindowExW(0, L"QuilboFactsOwnClass", L"own", WS_POPUP, 0, 0, 10, 10,
                                  nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  // 300 properties with values 1 to 300, more than the reader takes, so the list must be capped
  // and propertiesCut set.
  for (int i = 0; i < 300; ++i)
    ::SetPropW(window, (L"P" + std::to_wstring(i)).c_str(), reinterpret_cast<HANDLE>(i + 1));

  ClassFacts facts = ReadClassFacts(window);
  ASSERT_TRUE(facts.windowProcedure);
  EXPECT_EQ(*facts.windowProcedure, reinterpret_cast<uintptr_t>(&OwnProcedure));
  ASSERT_TRUE(facts.icon);
  EXPECT_EQ(*facts.icon, reinterpret_cast<uintptr_t>(icon));
  EXPECT_EQ(facts.cursorName, "IDC_IBEAM");
  ASSERT_TRUE(facts.background);
  EXPECT_EQ(styles::SystemColourName(*facts.background), "COLOR_BTNFACE");
  ASSERT_TRUE(facts.menuName);
  EXPECT_EQ(*facts.menuName, "#42");
  EXPECT_EQ(facts.windowExtraBytes, 8);
  // A window with more properties than the reader takes: capped and said so.
  EXPECT_EQ(facts.properties.size(), kMaxWindowProperties);
  EXPECT_TRUE(facts.propertiesCut);
  // Removes every property before the window and its class go.
  for (int i = 0; i < 300; ++i) ::RemovePropW(window, (L"P" + std::to_wstring(i)).c_str());
  ::DestroyWindow(window);
  ::UnregisterClassW(L"QuilboFactsOwnClass", ::GetModuleHandleW(nullptr));
}

TEST_F(WindowFacts, FlagsOfAButtonChangeAndReadBack) {
  HWND button = W("facts_button");
  // An ASSERT inside this lambda leaves only the lambda, so the steps after a failed lookup still
  // run.
  auto set = [button](const char* name, bool on) {
    auto flag = styles::FindFlag("Button", name);
    ASSERT_TRUE(flag) << name;
    // word selects which style word the bit belongs to (window, extended or control style), and
    // *flag->flag is the bit itself.
    EXPECT_EQ(SetStyleFlag(button, flag->word, *flag->flag, on), SendOutcome::Answered) << name;
  };
  set("WS_DISABLED", true);
  EXPECT_FALSE(::IsWindowEnabled(button));
  EXPECT_TRUE(ReadStyleFacts(button).style & WS_DISABLED);
  set("WS_DISABLED", false);
  EXPECT_TRUE(::IsWindowEnabled(button));
  set("BS_AUTOCHECKBOX", true);
  // BS_AUTOCHECKBOX is a value within BS_TYPEMASK, not a lone bit, so the type is compared under
  // the mask; clearing it brings back BS_PUSHBUTTON.
  EXPECT_EQ(ReadStyleFacts(button).style & BS_TYPEMASK, static_cast<uint32_t>(BS_AUTOCHECKBOX));
  set("BS_AUTOCHECKBOX", false);
  EXPECT_EQ(ReadStyleFacts(button).style & BS_TYPEMASK, static_cast<uint32_t>(BS_PUSHBUTTON));
  set("WS_EX_CLIENTEDGE", true);
  EXPECT_TRUE(::GetWindowLongW(button, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
  set("WS_EX_CLIENTEDGE", false);
  EXPECT_FALSE(::GetWindowLongW(button, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);

  HWND list = W("listview_report");
  auto grid = styles::FindFlag("SysListView32", "LVS_EX_GRIDLINES");
  ASSERT_TRUE(grid);
  // The list view's own extended style goes through the same call and reads back through
  // controlExStyle.
  EXPECT_EQ(SetStyleFlag(list, grid->word, *grid->flag, true), SendOutcome::Answered);
  EXPECT_TRUE(*ReadStyleFacts(list).controlExStyle & LVS_EX_GRIDLINES);
  EXPECT_EQ(SetStyleFlag(list, grid->word, *grid->flag, false), SendOutcome::Answered);
  EXPECT_FALSE(*ReadStyleFacts(list).controlExStyle & LVS_EX_GRIDLINES);
}

TEST_F(WindowFacts, AHungWindowsToggleCostsOneTimeOutAndChangesNothing) {
  HWND hung = W("hung");
  const auto before = static_cast<uint32_t>(::GetWindowLongW(hung, GWL_STYLE));
  ASSERT_TRUE(::PostMessageW(hung, fixture::kHangRequest, 2500, 0));
  ::Sleep(100);
  auto flag = styles::FindFlag("QuilboFixtureHung", "WS_DISABLED");
  ASSERT_TRUE(flag);
  auto start = std::chrono::steady_clock::now();
  // Must give up within 2000 ms and leave the style word exactly as it was.
  EXPECT_EQ(SetStyleFlag(hung, flag->word, *flag->flag, true), SendOutcome::TimedOut);
  auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::steady_clock::now() - start)
                     .count();
  EXPECT_LT(elapsed, 2000);
  EXPECT_EQ(static_cast<uint32_t>(::GetWindowLongW(hung, GWL_STYLE)), before);
  // Answering again before the next test uses it.
  DWORD_PTR ignored = 0;
  ::SendMessageTimeoutW(hung, fixture::kAliveRequest, 0, 0, SMTO_NORMAL, 5000, &ignored);
}

TEST_F(WindowFacts, TheProcessIsWhatTheFixtureKnowsOfItself) {
  HWND window = W("facts");
  // PROCESS_SET_INFORMATION allows a known, non-default priority to be set, which the reader must
  // report; it is set back at the end.
  win::UniqueHandle process(::OpenProcess(PROCESS_SET_INFORMATION, FALSE, fixture_->ProcessId()));
  ASSERT_TRUE(process);
  ASSERT_TRUE(::SetPriorityClass(process.get(), BELOW_NORMAL_PRIORITY_CLASS));

  ProcessFacts facts = ReadProcessFacts(window);
  DWORD processId = 0;
  DWORD threadId = ::GetWindowThreadProcessId(window, &processId);
  EXPECT_EQ(facts.processId, fixture_->ProcessId());
  EXPECT_EQ(facts.threadId, threadId);
  EXPECT_TRUE(facts.openError.empty()) << facts.openError;
  ASSERT_TRUE(facts.path);
  EXPECT_EQ(win::Widen(*facts.path), fixture_->ExePath());
  ASSERT_TRUE(facts.commandLine);
  std::wstring line = win::Widen(*facts.commandLine);
  // Only the tail is compared, since the line begins with the exe path in whatever form the
  // fixture was started with.
  EXPECT_TRUE(line.ends_with(std::wstring(L"--note ") + kNote)) << *facts.commandLine;
  ASSERT_TRUE(facts.priorityClass);
  EXPECT_EQ(*facts.priorityClass, static_cast<uint32_t>(BELOW_NORMAL_PRIORITY_CLASS));
  ASSERT_TRUE(facts.is64Bit);
  // Expected to match this test's own pointer size.
  EXPECT_EQ(*facts.is64Bit, sizeof(void*) == 8);
  ASSERT_TRUE(facts.parentId);
  // The parent is this test process, which started the fixture.
  EXPECT_EQ(*facts.parentId, ::GetCurrentProcessId());
  DWORD session = 0;
  ASSERT_TRUE(::ProcessIdToSessionId(::GetCurrentProcessId(), &session));
  EXPECT_EQ(facts.session, std::optional<uint32_t>(session));
  EXPECT_TRUE(facts.startTime);
  EXPECT_TRUE(facts.workingSetBytes && *facts.workingSetBytes > 0);
  EXPECT_TRUE(facts.dpi && *facts.dpi >= 96);
  ASSERT_TRUE(::SetPriorityClass(process.get(), NORMAL_PRIORITY_CLASS));
}

TEST(ProcessFactsOfAProcessThatCannotBeOpened, EveryRowSaysItIsNotReadable) {
  // The idle process is never opened; no process has the highest ID.
  for (uint32_t processId : {0u, 0x7FFFFFF8u}) {
    SCOPED_TRACE(processId);
    ProcessFacts facts = ReadProcessFactsById(processId);
    EXPECT_FALSE(facts.openError.empty());
    EXPECT_FALSE(facts.path);
    EXPECT_FALSE(facts.commandLine);
    EXPECT_FALSE(facts.priorityClass);
    auto rows = ProcessRows(facts, Language::English);
    // A missing row yields "(missing)", so its failure prints a readable value.
    auto row = [&rows](const std::string& name) {
      auto found =
          std::find_if(rows.begin(), rows.end(), [&](const FactRow& r) { return r.name == name; });
      return found == rows.end() ? std::string("(missing)") : found->value;
    };
    // The open error shows in a row of its own, while each named row reads "not readable".
    EXPECT_EQ(row("Process cannot be opened"), facts.openError);
    for (const char* name : {"Process Path", "Command line", "User", "Priority class", "Handles"})
      EXPECT_EQ(row(name), "not readable") << name;
  }
}

}  // namespace
}  // namespace quilbo

namespace quilbo {
namespace {

// The stand-ins for the account lookup: one that answers at once, one that
// answers after a while, one that waits until the test lets it go.
HANDLE releaseLookups = nullptr;
std::optional<std::string> AnswersAtOnce(const std::vector<unsigned char>&) {
  return "DOMAIN\\answered";
}
std::optional<std::string> AnswersLate(const std::vector<unsigned char>&) {
  ::Sleep(1200);
  return "DOMAIN\\late";
}
std::optional<std::string> NeverAnswers(const std::vector<unsigned char>&) {
  ::WaitForSingleObject(releaseLookups, INFINITE);
  return "DOMAIN\\released";
}

// Builds a well-known SID in a buffer of the largest SID size; size goes in as the room given.
struct WellKnownSid {
  explicit WellKnownSid(WELL_KNOWN_SID_TYPE type) {
    DWORD size = SECURITY_MAX_SID_SIZE;
    EXPECT_TRUE(::CreateWellKnownSid(type, nullptr, bytes, &size));
  }
  PSID get() { return bytes; }
  BYTE bytes[SECURITY_MAX_SID_SIZE] = {};
};

// The lookup may wait on the network for as long as that takes: the row
// waits for its time-out at most, then says "not readable"; a lookup that
// kept one question waiting costs the next nothing, and its late answer
// serves the questions after it.
TEST(AccountName, ALookupThatDoesNotAnswerInTimeIsNotReadable) {
  // Manual reset and unset, so setting it once releases every lookup still waiting on it.
  releaseLookups = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  using Clock = std::chrono::steady_clock;
  constexpr DWORD kTimeoutMs = 300;
  // Each case asks about a SID of its own: answers are remembered per SID.
  struct Case {
    const char* name;
    WELL_KNOWN_SID_TYPE sid;
    AccountLookup lookup;
    Fact<std::string> first, again;
    std::chrono::milliseconds firstAtMost, againAtMost;
  };
  // A first answer may take up to the time-out (plus 200 ms slack for the one that never answers);
  // asking again must take under 50 ms, from the remembered answer or without waiting on the
  // lookup still pending.
  const Case cases[] = {
      {"answers at once", WinWorldSid, AnswersAtOnce, "DOMAIN\\answered", "DOMAIN\\answered",
       std::chrono::milliseconds(kTimeoutMs), std::chrono::milliseconds(50)},
      {"never answers", WinNullSid, NeverAnswers, std::nullopt, std::nullopt,
       std::chrono::milliseconds(kTimeoutMs + 200), std::chrono::milliseconds(50)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WellKnownSid sid(c.sid);
    auto start = Clock::now();
    EXPECT_EQ(AccountName(sid.get(), kTimeoutMs, c.lookup), c.first);
    EXPECT_LT(Clock::now() - start, c.firstAtMost);
    start = Clock::now();
    EXPECT_EQ(AccountName(sid.get(), kTimeoutMs, c.lookup), c.again);
    EXPECT_LT(Clock::now() - start, c.againAtMost);
  }

  // The first question times out while the lookup sleeps; after 1500 ms its late answer has
  // arrived and serves the next question.
  WellKnownSid late(WinCreatorOwnerSid);
  EXPECT_EQ(AccountName(late.get(), kTimeoutMs, AnswersLate), std::nullopt);
  ::Sleep(1500);
  EXPECT_EQ(AccountName(late.get(), kTimeoutMs, AnswersLate), "DOMAIN\\late");

  // The inspector's row, with the answer that never came.
  ProcessFacts facts;
  WellKnownSid silent(WinNullSid);
  facts.user = AccountName(silent.get(), kTimeoutMs, NeverAnswers);
  auto rows = ProcessRows(facts, Language::English);
  auto user =
      std::find_if(rows.begin(), rows.end(), [](const FactRow& r) { return r.name == "User"; });
  ASSERT_NE(user, rows.end());
  // A user that was never answered shows as "not readable".
  EXPECT_EQ(user->value, "not readable");
  ::SetEvent(releaseLookups);

  // The system's own lookup names a well-known account.
  WellKnownSid system(WinLocalSystemSid);
  // With the default lookup and time-out, LocalSystem is expected to resolve to a name.
  EXPECT_TRUE(AccountName(system.get()));
}

}  // namespace
}  // namespace quilbo
