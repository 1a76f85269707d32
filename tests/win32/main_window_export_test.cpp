// Save, copy and find of the main window's views, run on windows of this
// process so the tree's content is known.
#include <windows.h>
// after windows.h
#include <commctrl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "app/window_views.h"
#include "core/window_system.h"
#include "support/fixture_process.h"
#include "tools/screenshot.h"
#include "viewer/content_viewer.h"
#include "win/language_switch.h"
#include "win/unicode.h"

namespace quilbo {
namespace {

// Reads the whole file as raw bytes, so CR LF pairs and UTF-8 sequences reach the checks
// unchanged; a file that cannot be opened gives an empty string.
std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Every line ends in CR LF.
std::vector<std::string> Lines(const std::string& text) {
  // EXPECT rather than ASSERT: a missing final CR LF is reported, yet the text is still split so
  // the line checks that follow run as well.
  EXPECT_TRUE(text.ends_with("\r\n"));
  return test::CrLfLines(text);
}

class MainWindowExport : public ::testing::Test {
 protected:
  void SetUp() override {
    // German is switched on first because the column titles and messages the tests compare with
    // are the German texts.
    win::SwitchLanguage(Language::German);
    TfrmQuilbo::RegisterClass();
    ASSERT_TRUE(window_.Create());
    // The opener and the sink record into opened_ and messages_ instead of opening documents or
    // showing boxes, so each test can read what the window would have done.
    window_.SetDocumentOpener([this](const std::wstring& path) { opened_.push_back(path); });
    window_.SetMessageSink([this](const std::wstring& message) { messages_.push_back(message); });
    dir_ = std::filesystem::temp_directory_path() / "quilbo_export_test";
    // Emptying the folder before creating it keeps files left from an earlier run from satisfying
    // the exists checks.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    // Only top_ is destroyed: the system destroys child windows together with their parent, which
    // takes edit_ and button_ along.
    if (top_) ::DestroyWindow(top_);
    std::filesystem::remove_all(dir_);
  }

  // A small window tree of our own: a top-level window with an edit and a button.
  void ShowOwnTree() {
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    // The title holds markup characters and a non-ASCII letter, so the tests can check HTML
    // escaping and UTF-8 output on known text.
    top_ = ::CreateWindowExW(0, L"STATIC", L"top <b> & \u00e4", WS_POPUP, 0, 0, 200, 100, nullptr,
                             nullptr, instance, nullptr);
    edit_ = ::CreateWindowExW(0, L"EDIT", L"one", WS_CHILD, 0, 0, 50, 20, top_, nullptr, instance,
                              nullptr);
    button_ = ::CreateWindowExW(0, L"BUTTON", L"two", WS_CHILD, 0, 30, 50, 20, top_, nullptr,
                                instance, nullptr);
    window_.State().SetViewMode(TViewMode::vmWindowTree);
    window_.Views()->ShowListPage(0);
    window_.Views()->ShowPath(top_);
    // The commands go by the main window's own page.
    ::SendMessageW(window_.hwnd(), WM_COMMAND, ids::WindowTreeCommand, 0);
    // Showing the path again after the command leaves top_'s tree in view, whatever the command
    // displayed.
    window_.Views()->ShowPath(top_);
  }

  TfrmQuilbo window_;
  std::filesystem::path dir_;
  std::vector<std::wstring> opened_;
  std::vector<std::wstring> messages_;
  // top_ stays null in tests that build no tree of their own, which TearDown checks before
  // destroying.
  HWND top_ = nullptr, edit_ = nullptr, button_ = nullptr;
};

TEST_F(MainWindowExport, TheTreeIsSavedByTheNamesExtension) {
  ShowOwnTree();
  // Save reads the active page, and page 0 is the one ShowOwnTree put the tree on.
  ASSERT_EQ(window_.ActivePage(), 0);
  // Each case types a name and says which file appears: "plain" gets .txt appended, "tree.txt" and
  // "page.HTM" are kept as typed, and for "caps.TXT" and "page.html" no file and no opened
  // document are expected.
  struct Case {
    const char* typed;
    const char* written;  // nullptr: nothing is written
    bool html;
  } cases[] = {
      {"plain", "plain.txt", false}, {"tree.txt", "tree.txt", false}, {"caps.TXT", nullptr, false},
      {"page.html", nullptr, false}, {"page.HTM", "page.HTM", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    opened_.clear();
    window_.SaveViewToFile((dir_ / c.typed).wstring());
    if (!c.written) {
      EXPECT_FALSE(std::filesystem::exists(dir_ / c.typed));
      EXPECT_TRUE(opened_.empty());
      continue;
    }
    // The file is read under the written name, which for "plain" differs from the typed one.
    std::string bytes = FileBytes(dir_ / c.written);
    if (c.html) {
      EXPECT_TRUE(
          bytes.starts_with("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\">\r\n<html>\r\n"));
      EXPECT_NE(bytes.find("top &lt;b&gt; &amp; \xC3\xA4"), std::string::npos)
          << "escaped and UTF-8";
      // Only the HTML save hands the new file to the opener, once and with its full path; the text
      // cases check that opened_ stays empty.
      ASSERT_EQ(opened_.size(), 1u) << "the document is opened at once";
      EXPECT_EQ(opened_[0], (dir_ / c.written).wstring());
      continue;
    }
    auto lines = Lines(bytes);
    // One line per window: the top window first, then its two children in the order they were
    // created.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("top <b> & \xC3\xA4"), std::string::npos);
    // rfind(text, 0) == 0 is a starts-with test: a child line begins with one tab and the class
    // name as the tree shows it, "Edit", not the "EDIT" passed to CreateWindowExW.
    EXPECT_EQ(lines[1].rfind("\tEdit", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("\tButton", 0), 0u) << lines[2];
    EXPECT_TRUE(opened_.empty());
  }
}

TEST_F(MainWindowExport, CopyOfTheTreeIndentsBySpaces) {
  ShowOwnTree();
  ::SendMessageW(window_.hwnd(), WM_COMMAND, ids::CopyCommand, 0);
  auto lines = Lines(win::Narrow(test::ClipboardText()));
  ASSERT_EQ(lines.size(), 3u);
  // In the copy the root line has no indent and each child is indented by a space, where the saved
  // file uses a tab.
  EXPECT_NE(lines[0][0], ' ');
  EXPECT_EQ(lines[1].rfind(" Edit", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2].rfind(" Button", 0), 0u) << lines[2];
}

TEST_F(MainWindowExport, TheGeneralListIsSavedAndCopiedAsTabSeparatedRows) {
  window_.StartListCommand(TViewMode::vmProcesses);
  const WindowViews::ListColumn columns[] = {{L"Pfad", 200}, {L"ID", 60}};
  const WindowViews::ListRow rows[] = {{{L"b \u00e4.exe", L"2"}}, {{L"a.exe", L"1"}}};
  window_.Views()->FillGeneralList(columns, rows);
  // The rows are passed b first, yet the expected text starts with a.exe, so output follows the
  // order the list shows after filling; cells are joined by tabs and ä appears as UTF-8.
  const std::string expected = "a.exe\t1\r\nb \xC3\xA4.exe\t2\r\n";
  window_.SaveViewToFile((dir_ / "list.txt").wstring());
  EXPECT_EQ(FileBytes(dir_ / "list.txt"), expected) << "no header line";
  ::SendMessageW(window_.hwnd(), WM_COMMAND, ids::CopyCommand, 0);
  EXPECT_EQ(win::Narrow(test::ClipboardText()), expected);

  // With no rows a file is still created, and it is empty rather than holding only a header.
  window_.Views()->FillGeneralList(columns, {});
  window_.SaveViewToFile((dir_ / "empty.txt").wstring());
  EXPECT_TRUE(std::filesystem::exists(dir_ / "empty.txt"));
  EXPECT_EQ(FileBytes(dir_ / "empty.txt"), "");
}

int SelectedRow(HWND list) {
  // LVM_GETNEXTITEM from -1 with LVNI_SELECTED gives the first selected row, or -1 when none is
  // selected.
  return static_cast<int>(::SendMessageW(list, LVM_GETNEXTITEM, -1, LVNI_SELECTED));
}

TEST_F(MainWindowExport, ListSearchContinuesAfterEachHitAndSaysWhenNothingIsLeft) {
  window_.StartListCommand(TViewMode::vmProcesses);
  const WindowViews::ListColumn columns[] = {{L"Pfad", 200}};
  // "abc" occurs twice, in upper case in "XABCY" and in lower case in row 1, so the first hit on
  // row 0 also shows that case is ignored by default.
  const WindowViews::ListRow rows[] = {{{L"1 XABCY"}}, {{L"2 abc"}}, {{L"3 zzz"}}};
  window_.Views()->FillGeneralList(columns, rows);
  HWND list = window_.Views()->GeneralList();

  window_.Find(L"abc");
  EXPECT_EQ(SelectedRow(list), 0);
  // FindIndex is 1 after the hit on row 0: the next search with the same text starts on the row
  // after the hit.
  EXPECT_EQ(window_.FindIndex(), 1u);
  window_.Find(L"abc");
  EXPECT_EQ(SelectedRow(list), 1);
  // Both searches run past the last hit; each reports once and leaves the selection, and these two
  // misses give the two messages checked below.
  for (int again = 0; again < 2; ++again) {
    window_.Find(L"abc");
    EXPECT_EQ(SelectedRow(list), 1) << "a miss leaves the selection";
  }
  ASSERT_EQ(messages_.size(), 2u);
  EXPECT_EQ(messages_[0], L"\"abc\" wurde nicht gefunden.");
  // No row holds "ZZ" in upper case; row 2's "zzz" matches because case is ignored, and the
  // changed text restarts at row 0 instead of at FindIndex.
  window_.Find(L"ZZ");
  EXPECT_EQ(SelectedRow(list), 2) << "a new text starts at the first row";
  EXPECT_EQ(window_.LastFindText(), L"ZZ");
}

TEST_F(MainWindowExport, TreeSearchMovesFromTheFocusedNodeInTheChosenDirection) {
  ShowOwnTree();
  WindowViews& views = *window_.Views();
  // Gives the handle stored in the focused node, or 0 when no node has focus.
  auto focusedHandle = [&] {
    int node = views.TreeControl().FocusedNode();
    return node < 0 ? 0u : views.Tree().Node(node).Data.Handle;
  };
  views.TreeControl().SetFocusedNode(views.Tree().First(), false);
  window_.Find(L"BUTTON");
  EXPECT_EQ(focusedHandle(), HandleValue(button_)) << "case is ignored unless asked for";

  window_.SetFindOptions(false, false);
  // The search now runs upwards from the button, and the edit is the nearest node above it whose
  // entry contains "edit".
  window_.Find(L"edit");
  EXPECT_EQ(focusedHandle(), HandleValue(edit_));
  // Above the edit only the top window is left, whose class and title lack "edit", so this search
  // ends in the first message.
  window_.Find(L"edit");
  EXPECT_EQ(messages_.size(), 1u) << "upwards from the edit no other node matches";

  views.TreeControl().SetFocusedNode(views.Tree().First(), false);
  window_.SetFindOptions(true, true);
  window_.Find(L"BUTTON");
  EXPECT_EQ(messages_.size(), 2u) << "matching case, the class name Button does not match BUTTON";
  EXPECT_EQ(views.TreeControl().FocusedNode(), views.Tree().First()) << "a miss keeps the node";
}

// After "not found" the search goes on from the node it stood on, and that
// node's commands stay usable.
TEST_F(MainWindowExport, ATreeMissKeepsTheFocusedNodeForTheNextSearch) {
  ShowOwnTree();
  WindowViews& views = *window_.Views();
  // The loop visits every node without stopping; since only one edit exists, the last match is the
  // only one.
  int editNode = kNoNode;
  for (int node = views.Tree().First(); node != kNoNode; node = views.Tree().Next(node))
    if (views.Tree().Node(node).Data.Handle == HandleValue(edit_)) editNode = node;
  ASSERT_NE(editNode, kNoNode);
  views.TreeControl().SetFocusedNode(editNode, true);
  window_.SetFindOptions(false, false);  // upwards
  window_.Find(L"no node is called this");
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(views.TreeControl().FocusedNode(), editNode);
  // After the miss the edit is still the node commands act on, so flashing it stays enabled.
  EXPECT_TRUE(window_.CommandEnabled(ids::FlashControlCommand));
  // Upwards from the edit the top window is found; from the first node there
  // would be nothing above.
  window_.Find(L"top");
  EXPECT_EQ(messages_.size(), 1u);
  EXPECT_EQ(views.Tree().Node(views.TreeControl().FocusedNode()).Data.Handle, HandleValue(top_));
}

// Columns dragged into another order are saved and copied in that order.
TEST_F(MainWindowExport, TheTreeInColumnsIsWrittenInTheOrderShown) {
  ShowOwnTree();
  ASSERT_TRUE(window_.RunCommand(ids::TreeInColumnsCommand));
  const HWND header = window_.Views()->TreeControl().Header();
  ASSERT_NE(header, nullptr);
  // Header_SetOrderArray takes column indexes in the order they appear from left to right, so
  // column 2 is shown first here.
  int order[] = {2, 0, 1};  // handle, class name, text
  ASSERT_TRUE(Header_SetOrderArray(header, 3, order));
  // HandleValue gives the number the rows show, so the edit's row is recognised by that prefix.
  const std::string handle = std::to_string(HandleValue(edit_));
  ::SendMessageW(window_.hwnd(), WM_COMMAND, ids::CopyCommand, 0);
  window_.SaveViewToFile((dir_ / "columns.txt").wstring());
  for (const std::string& text :
       {win::Narrow(test::ClipboardText()), FileBytes(dir_ / "columns.txt")}) {
    // The clipboard text and the saved file go through the same checks: four lines, a header row
    // and then the top window, the edit and the button.
    const auto lines = test::CrLfLines(text);
    ASSERT_EQ(lines.size(), 4u) << text;
    EXPECT_EQ(lines[0].rfind("Handle", 0), 0u) << lines[0];
    EXPECT_LT(lines[0].find("Klassenname"), lines[0].find("Text / Titel")) << lines[0];
    // lines[1] is the top window, so lines[2] is the edit.
    EXPECT_EQ(lines[2].rfind(handle, 0), 0u) << "the edit's row starts with its handle: " << lines[2];
    EXPECT_LT(lines[2].find("Edit"), lines[2].find("one")) << lines[2];
  }
  // Running the command a second time switches the column view off again.
  window_.RunCommand(ids::TreeInColumnsCommand);
}

TEST_F(MainWindowExport, ATreeHitIsSelectedWithTheFocusAndSitsInTheMiddleOfTheView) {
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  // Eighty children give more rows than the view shows at once, so centring the hit needs the view
  // to scroll.
  top_ = ::CreateWindowExW(0, L"STATIC", L"many", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, instance, nullptr);
  for (int i = 0; i < 80; ++i) {
    const std::wstring text = L"row " + std::to_wstring(i);
    ::CreateWindowExW(0, L"EDIT", text.c_str(), WS_CHILD, 0, 0, 10, 10, top_, nullptr, instance, nullptr);
  }
  window_.State().SetViewMode(TViewMode::vmWindowTree);
  window_.Views()->ShowListPage(0);
  window_.Views()->ShowPath(top_);
  win::TreeList& tree = window_.Views()->TreeControl();
  // The first node is focused so the search starts at the top of the tree.
  tree.SetFocusedNode(window_.Views()->Tree().First(), false);
  window_.Find(L"\"row 60\"");
  ASSERT_TRUE(messages_.empty());
  const int hit = tree.FocusedNode();
  ASSERT_NE(hit, kNoNode);
  EXPECT_EQ(::GetFocus(), tree.hwnd()) << "the selection shows in the focused colour";
  RECT client{};
  ::GetClientRect(tree.hwnd(), &client);
  // Rows that fit below the header: a client height of 400, a header of 20 and rows of 19 give 380
  // / 19 = 20 rows, so the hit is expected about 10 rows below the top row.
  const long pageRows = (client.bottom - tree.HeaderHeight()) / tree.RowHeight();
  const long offset = window_.Views()->Tree().RowOfNode(hit) - tree.TopRow();
  // The tolerance of one row allows for the division rounding down.
  EXPECT_NEAR(offset, pageRows / 2, 1) << "rows on the page: " << pageRows;
}

TEST_F(MainWindowExport, TerminateProcessEndsEveryCopyOfTheSelectedFileAndSaysSo) {
  // Two processes of the same program, so the one path in the list matches both.
  test::FixtureProcess first, second;
  // The handles are opened with SYNCHRONIZE before the command, so each exit can still be waited
  // on after the process has ended.
  win::UniqueHandle ends[] = {win::UniqueHandle(::OpenProcess(SYNCHRONIZE, FALSE, first.ProcessId())),
                              win::UniqueHandle(::OpenProcess(SYNCHRONIZE, FALSE, second.ProcessId()))};
  const std::wstring path = first.ExePath();
  int refreshed = 0;
  window_.SetProcessListRefresher([&] { ++refreshed; });
  window_.StartListCommand(TViewMode::vmProcesses);
  const WindowViews::ListColumn columns[] = {{L"Pfad", 200}};
  const WindowViews::ListRow rows[] = {{{path}}};
  window_.Views()->FillGeneralList(columns, rows);
  HWND list = window_.Views()->GeneralList();
  // Row 0 is selected so the command has a file to act on.
  ListView_SetItemState(list, 0, LVIS_SELECTED, LVIS_SELECTED);
  HMENU menu = ::GetMenu(window_.hwnd());

  ::SendMessageW(window_.hwnd(), WM_COMMAND, ids::TerminateProcessCommand, 0);
  // Each copy must have ended within five seconds.
  for (auto& end : ends) EXPECT_EQ(::WaitForSingleObject(end.get(), 5000), WAIT_OBJECT_0);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], L"Der Prozess \"" + path + L"\" wurde erfogreich beendet.");
  // One refresh although two processes ended.
  EXPECT_EQ(refreshed, 1);
  EXPECT_TRUE(::GetMenuState(menu, ids::TerminateProcessCommand, MF_BYCOMMAND) & MF_GRAYED);

  // Nothing left to end: silent.
  ::SendMessageW(window_.hwnd(), WM_COMMAND, ids::TerminateProcessCommand, 0);
  EXPECT_EQ(messages_.size(), 1u);
}

// Posts IDOK to each visible window of the named class and returns TRUE, so the enumeration goes
// on over every window of the thread.
BOOL CALLBACK PressOkOfMessageBox(HWND window, LPARAM) {
  wchar_t cls[16] = {};
  ::GetClassNameW(window, cls, 16);
  if (std::wstring(cls) == L"#32770" && ::IsWindowVisible(window))
    ::PostMessageW(window, WM_COMMAND, IDOK, 0);
  return TRUE;
}
// A timer made without a window is dispatched by whatever message loop runs on this thread, a
// modal box's own loop included, so a box shown during the click gets answered.
void CALLBACK AnswerThreadsMessageBox(HWND, UINT, UINT_PTR, DWORD) {
  ::EnumThreadWindows(::GetCurrentThreadId(), &PressOkOfMessageBox, 0);
}

TEST_F(MainWindowExport, AScreenshotOfAWindowThatIsGoneLeavesTheViewerAlone) {
  // Checking first that no viewer exists makes the same check after the click meaningful.
  ASSERT_EQ(viewer::ExistingViewer(), nullptr) << "no test of this program makes the viewer";
  HWND gone = ::CreateWindowExW(0, L"STATIC", L"gone", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                ::GetModuleHandleW(nullptr), nullptr);
  // The current handle names a window that is destroyed at once, so the screenshot is asked for a
  // handle that no longer names a window.
  window_.State().SetCurrentHandle(gone);
  ::DestroyWindow(gone);
  // Every 200 ms until it is killed after the click returns, the timer presses OK on a shown box.
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 200, &AnswerThreadsMessageBox);
  window_.tbtnScreenShotClick(tools::ScreenshotDestination::Viewer);
  ::KillTimer(nullptr, timer);
  EXPECT_EQ(viewer::ExistingViewer(), nullptr);
}

}  // namespace
}  // namespace quilbo
