// quilbo-cli read against the fixture program's controls, as a user runs it.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/window_data.h"
#include "core/window_system.h"
#include "support/fixture_process.h"
#include "win/unicode.h"

namespace quilbo {
namespace {

using test::RunProgram;

// Runs quilbo-cli read with the decimal handle value of W(window), followed by the options.
class CliRead : public test::SharedFixtureTest<CliRead> {
 public:
  static test::RunResult Read(const char* window, const std::wstring& options = L"") {
    return RunProgram(test::CliExe(),
                      L"read " + std::to_wstring(HandleValue(W(window))) + L" " + options);
  }
};

using TextLines = std::vector<std::string>;

// Splits the same way as in the message tests, dropping a CR before each LF so CRLF output
// compares as plain lines.
TextLines Lines(const std::string& out) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < out.size()) {
    size_t end = out.find('\n', pos);
    if (end == std::string::npos) end = out.size();
    std::string line = out.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    pos = end + 1;
  }
  return lines;
}

TEST_F(CliRead, ListViewAsTabSeparatedRowsAndAsJson) {
  test::RunResult text = Read("listview_report");
  ASSERT_EQ(text.exitCode, 0u) << text.err;
  TextLines lines = Lines(text.out);
  // One header line of column captions plus one tab-separated line per row, 6 lines in all. Row 3
  // checks the non-ASCII name as UTF-8 bytes.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "Name\tSize\tKind");
  EXPECT_EQ(lines[1], "file1.txt\t10\tText");
  EXPECT_EQ(lines[3], "\xC3\x84rger.doc\t30\tText");

  test::RunResult json = Read("listview_long", L"--json");
  ASSERT_EQ(json.exitCode, 0u) << json.err;
  auto o = nlohmann::json::parse(json.out);
  EXPECT_EQ(o["kind"], "listview");
  ASSERT_EQ(o["columns"].size(), 2u);
  EXPECT_EQ(o["columns"][1]["caption"], "Length");
  EXPECT_EQ(o["columns"][1]["align"], "right");
  EXPECT_EQ(o["columns"][0]["width"], 90);
  // The long first cell must come through at exactly 1023 bytes.
  EXPECT_EQ(o["rows"][0][0].get<std::string>().size(), 1023u);
  EXPECT_EQ(o["rows"][0][1], "1500");
  EXPECT_EQ(o["count"], 1);

  // An icon view without columns still has the one column the viewer shows.
  auto icons = nlohmann::json::parse(Read("listview_icon", L"--json").out);
  ASSERT_EQ(icons["columns"].size(), 1u);
  EXPECT_EQ(icons["rows"], nlohmann::json::parse(R"([["one"],["two"],["three"]])"));
}

TEST_F(CliRead, TreeIndentedAndNested) {
  test::RunResult text = Read("treeview");
  ASSERT_EQ(text.exitCode, 0u) << text.err;
  // Text form: two spaces of indent per level, with children listed under their parent in order.
  EXPECT_EQ(Lines(text.out), (TextLines{"Root", "  Child A", "    Grandchild A1",
                                        "    Grandchild A2", "  Child B", "Other root"}));
  auto o = nlohmann::json::parse(Read("treeview", L"--as treeview --json").out);
  EXPECT_EQ(o["kind"], "treeview");
  EXPECT_EQ(o["nodes"][0]["children"][0]["children"][1]["text"], "Grandchild A2");
  EXPECT_TRUE(o["nodes"][1]["children"].empty());
  // count must equal the control's own visible-item count.
  EXPECT_EQ(o["count"], SendMessageW(W("treeview"), TVM_GETVISIBLECOUNT, 0, 0));
}

TEST_F(CliRead, LinesOfTheOtherKinds) {
  struct Case {
    const char* window;
    const wchar_t* options;
    const char* kind;
    TextLines lines;
    nlohmann::json count;
  };
  // Each case is checked twice: kind, lines and count in JSON, then the same lines in text form. A
  // null count means the output has no count value, as for the status bar.
  const Case cases[] = {
      {"statusbar_parts", L"", "statusbar", {"part one", "part two", "part three"}, nullptr},
      {"listbox",
       L"",
       "listbox",
       {"alpha", "beta", "gamma",
        "Gr\xC3\xBC\xC3\x9F"
        "e"},
       4},
      {"tab", L"", "tabcontrol", {"First", "Second", "Third"}, 3},
      {"edit_multi", L"", "text", {"line one", "line two", "line three"}, 3},
      {"listview_report", L"--as text", "text", {}, 0},
      {"listbox_myclass", L"--as listbox", "listbox", {"first entry", "second entry"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    test::RunResult json = Read(c.window, std::wstring(c.options) + L" --json");
    ASSERT_EQ(json.exitCode, 0u) << json.err;
    auto o = nlohmann::json::parse(json.out);
    EXPECT_EQ(o["kind"], c.kind);
    EXPECT_EQ(o["lines"], nlohmann::json(c.lines));
    EXPECT_EQ(o["count"], c.count);
    EXPECT_EQ(Lines(Read(c.window, c.options).out), c.lines);
  }
}

TEST_F(CliRead, BadUsageAndGoneWindows) {
  // Exit 1 for bad usage, exit 2 for a handle with no window, with "no window" on stderr.
  EXPECT_EQ(Read("listbox", L"--as nonsense").exitCode, 1u);
  EXPECT_EQ(RunProgram(test::CliExe(), L"read").exitCode, 1u);
  test::RunResult gone = RunProgram(test::CliExe(), L"read 4000000000");
  EXPECT_EQ(gone.exitCode, 2u);
  EXPECT_NE(gone.err.find("no window"), std::string::npos) << gone.err;
}

}  // namespace
}  // namespace quilbo

namespace quilbo {
namespace {

// A program nobody here wrote: Wine's registry editor, opened on a key of ours
// (it starts on the key it last showed), read through quilbo-cli and compared
// with what it shows.
class CliReadRegedit : public ::testing::Test {
 protected:
  // kKey is the test's own key; kRegeditKey holds the LastKey value the editor reopens.
  static constexpr wchar_t kKey[] = L"Software\\QuilboReaderTest";
  static constexpr wchar_t kRegeditKey[] =
      L"Software\\Microsoft\\Windows\\CurrentVersion\\Applets\\Regedit";

  // Creates the key with a string and a DWORD value. It then points the editor's LastKey at it, so
  // the editor opens showing those values.
  void SetUp() override {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    const std::wstring one = L"one";
    const DWORD number = 42;
    RegSetValueExW(key, L"alpha", 0, REG_SZ, reinterpret_cast<const BYTE*>(one.c_str()),
                   static_cast<DWORD>((one.size() + 1) * sizeof(wchar_t)));
    RegSetValueExW(key, L"number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                   sizeof(number));
    RegCloseKey(key);
    const std::wstring last = std::wstring(L"HKEY_CURRENT_USER\\") + kKey;
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kRegeditKey, L"LastKey", REG_SZ, last.c_str(),
                              static_cast<DWORD>((last.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
  }
  // Ends the editor if it was started, then deletes the key. The key has no subkeys, so
  // RegDeleteKeyW can remove it.
  void TearDown() override {
    if (regedit_) TerminateProcess(regedit_.get(), 0);
    RegDeleteKeyW(HKEY_CURRENT_USER, kKey);
  }

  win::UniqueHandle regedit_;
};

struct FindContext {
  DWORD processId;
  HWND found;
};

// EnumWindows callback: finds the first top-level RegEdit_RegEdit window of the given process and
// returns FALSE to stop the enumeration.
BOOL CALLBACK FindRegedit(HWND window, LPARAM lParam) {
  auto* context = reinterpret_cast<FindContext*>(lParam);
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  if (processId != context->processId || std::wstring(name) != L"RegEdit_RegEdit") return TRUE;
  context->found = window;
  return FALSE;
}

// Depth-first search by class name. Each child is tested before its own descendants, and the first
// match in child order wins.
HWND FindDescendant(HWND parent, const wchar_t* className) {
  for (HWND child = FindWindowExW(parent, nullptr, nullptr, nullptr); child;
       child = FindWindowExW(parent, child, nullptr, nullptr)) {
    wchar_t name[64] = {};
    GetClassNameW(child, name, 64);
    if (std::wstring(name) == className) return child;
    if (HWND deeper = FindDescendant(child, className)) return deeper;
  }
  return nullptr;
}

TEST_F(CliReadRegedit, ListAndTreeAsTheEditorShowsThem) {
  wchar_t windows[MAX_PATH] = {};
  GetWindowsDirectoryW(windows, MAX_PATH);
  DWORD processId = 0;
  regedit_ = test::StartProgram(std::wstring(windows) + L"\\regedit.exe", L"", &processId);
  FindContext context{processId, nullptr};
  HWND list = nullptr;
  HWND tree = nullptr;
  // Up to 100 tries, 100 ms apart, until the list holds at least 3 items (the default value plus
  // the two set in SetUp). The frame is found once; the children are looked up again on each try
  // because they may appear later.
  for (int attempt = 0; attempt < 100 && !(list && ListView_GetItemCount(list) >= 3); ++attempt) {
    Sleep(100);
    if (!context.found) EnumWindows(FindRegedit, reinterpret_cast<LPARAM>(&context));
    if (context.found) {
      list = FindDescendant(context.found, L"SysListView32");
      tree = FindDescendant(context.found, L"SysTreeView32");
    }
  }
  ASSERT_TRUE(list && tree) << "regedit did not show its list";
  auto read = [](HWND window) {
    return RunProgram(test::CliExe(),
                      L"read " + std::to_wstring(HandleValue(window)));
  };
  // The editor's rows come from its text callbacks: what the reader gets is
  // what it paints.
  test::RunResult rows = read(list);
  ASSERT_EQ(rows.exitCode, 0u) << rows.err;
  EXPECT_EQ(Lines(rows.out),
            (TextLines{"Name\tType\tData", "(Default)\tREG_SZ\t(value not set)",
                       "alpha\tREG_SZ\tone", "number\tREG_DWORD\t0x0000002a (42)"}));
  test::RunResult nodes = read(tree);
  ASSERT_EQ(nodes.exitCode, 0u) << nodes.err;
  TextLines lines = Lines(nodes.out);
  ASSERT_FALSE(lines.empty());
  // The root is checked first. The remaining lines only need to appear somewhere, with their
  // indent giving their depth under the root.
  EXPECT_EQ(lines[0], "My Computer");
  for (const char* expected :
       {"  HKEY_CURRENT_USER", "    Software", "      QuilboReaderTest", "  HKEY_LOCAL_MACHINE"})
    EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected;
}

}  // namespace
}  // namespace quilbo

namespace quilbo {
namespace {

// Same search as FindRegedit, for the winefile frame class WFS_Frame.
BOOL CALLBACK FindFrameOf(HWND window, LPARAM lParam) {
  auto* context = reinterpret_cast<FindContext*>(lParam);
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  if (processId != context->processId || std::wstring(name) != L"WFS_Frame") return TRUE;
  context->found = window;
  return FALSE;
}

// Wine's file manager draws its list boxes itself and keeps no strings in
// them, only pointers: the reader says per entry that there is no text
// instead of passing the pointers off as text. Its status bar has an empty
// last part, which is a line of its own.
TEST(CliReadWinefile, BoxesWithoutStringsAndEveryStatusPart) {
  wchar_t system[MAX_PATH] = {};
  GetSystemDirectoryW(system, MAX_PATH);
  DWORD processId = 0;
  win::UniqueHandle winefile =
      test::StartProgram(std::wstring(system) + L"\\winefile.exe", L"", &processId);
  FindContext context{processId, nullptr};
  HWND list = nullptr;
  HWND bar = nullptr;
  // Waits up to 10 s until a list box under the frame has entries.
  for (int attempt = 0; attempt < 100 && !(list && SendMessageW(list, LB_GETCOUNT, 0, 0) > 0);
       ++attempt) {
    Sleep(100);
    if (!context.found) EnumWindows(FindFrameOf, reinterpret_cast<LPARAM>(&context));
    if (context.found) {
      list = FindDescendant(context.found, L"ListBox");
      bar = FindDescendant(context.found, L"msctls_statusbar32");
    }
  }
  ASSERT_TRUE(list && bar) << "winefile did not show its lists";
  auto read = [](HWND window) {
    return RunProgram(test::CliExe(),
                      L"read " + std::to_wstring(HandleValue(window)) + L" --json");
  };
  test::RunResult entries = read(list);
  ASSERT_EQ(entries.exitCode, 0u) << entries.err;
  auto o = nlohmann::json::parse(entries.out);
  EXPECT_EQ(o["kind"], "listbox");
  const auto count = SendMessageW(list, LB_GETCOUNT, 0, 0);
  EXPECT_EQ(o["count"], count);
  // Every entry must read "(no text)", one per entry that LB_GETCOUNT reports.
  EXPECT_EQ(o["lines"], nlohmann::json(std::vector<std::string>(count, "(no text)")));

  test::RunResult parts = read(bar);
  ASSERT_EQ(parts.exitCode, 0u) << parts.err;
  auto p = nlohmann::json::parse(parts.out);
  EXPECT_EQ(p["kind"], "statusbar");
  // One line per status part, the empty last part included. SB_GETPARTS with a zero count returns
  // the number of parts.
  EXPECT_EQ(p["lines"].size(), static_cast<size_t>(SendMessageW(bar, SB_GETPARTS, 0, 0)));
  EXPECT_EQ(p["lines"][0], win::Narrow(ReadWindowText(bar)));  // part 0 is the window text
  TerminateProcess(winefile.get(), 0);
}

}  // namespace
}  // namespace quilbo
