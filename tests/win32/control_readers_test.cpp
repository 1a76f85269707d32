// The control readers and the foreign-process memory managers against the
// fixture program's controls.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>
#include <oleauto.h>
#include <shlobj.h>

#include <cstddef>
#include <cstring>
#include <optional>
#include <thread>

#include "core/window_data.h"
#include "portable/texts/texts.h"
#include "readers/control_readers.h"
#include "readers/control_text_opener.h"
#include "readers/process_memory.h"
#include "readers/word_document.h"
#include "support/fixture_process.h"
#include "win/com.h"
#include "win/unicode.h"

namespace quilbo::readers {
namespace {

using Lines = std::vector<std::wstring>;
using Row = std::vector<std::string>;

// Builds a string of the given length by cycling through 'a' to 'z', so that a cut cell can be
// compared whole. For example, a length of 28 gives the alphabet followed by "ab".
std::string LongCell(size_t length) {
  std::string text;
  for (size_t k = 0; k < length; ++k) text += static_cast<char>('a' + k % 26);
  return text;
}

// Committed private regions of a process: what a reader's blocks add while they live.
int CommittedPrivateRegions(DWORD processId) {
  // The process is opened with query rights only, which is enough for VirtualQueryEx. EXPECT_TRUE
  // is used instead of ASSERT_TRUE because gtest's fatal assertions need a function that returns
  // void.
  win::UniqueHandle process(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, processId));
  EXPECT_TRUE(process);
  int regions = 0;
  MEMORY_BASIC_INFORMATION info{};
  // Walks the address space one region at a time, starting from zero. Each step moves to the
  // region's base plus its size. The loop ends when VirtualQueryEx fails to fill a whole record,
  // which happens past the highest address it can describe.
  for (uintptr_t at = 0; VirtualQueryEx(process.get(), reinterpret_cast<void*>(at), &info,
                                        sizeof(info)) == sizeof(info);
       at = reinterpret_cast<uintptr_t>(info.BaseAddress) + info.RegionSize) {
    if (info.State == MEM_COMMIT && info.Type == MEM_PRIVATE) ++regions;
  }
  return regions;
}

// Tests derived from this fixture share one fixture program. FixtureProcessId exposes that
// program's process id, so the region counts look at the process that owns the controls being
// read.
class ControlReaders : public test::SharedFixtureTest<ControlReaders> {
 public:
  static DWORD FixtureProcessId() { return fixture_->ProcessId(); }
};

// The count out-parameter receives the number of items. It is checked apart from the rows read.
// The third row holds non-ASCII bytes, so cells are compared as narrow byte strings exactly as the
// reader returns them.
TEST_F(ControlReaders, ReportListViewColumnsAndRows) {
  int count = 0;
  ListContent list = ReadListViewContents(W("listview_report"), &count);
  ASSERT_EQ(list.Columns.size(), 3u);
  EXPECT_EQ(list.Columns[0].Caption, "Name");
  EXPECT_EQ(list.Columns[1].Caption, "Size");
  EXPECT_EQ(list.Columns[2].Caption, "Kind");
  EXPECT_EQ(list.Columns[0].Width, 120);
  EXPECT_EQ(list.Columns[2].Width, 80);
  EXPECT_EQ(count, 5);
  ASSERT_EQ(list.Rows.size(), 5u);
  EXPECT_EQ(list.Rows[0], (Row{"file1.txt", "10", "Text"}));
  EXPECT_EQ(list.Rows[2], (Row{"\xC3\x84rger.doc", "30", "Text"}));
  EXPECT_EQ(list.Rows[4], (Row{"file5.txt", "50", "Text"}));
}

// An icon-mode list with no header columns yields no columns. Each item becomes a one-cell row
// holding its caption.
TEST_F(ControlReaders, IconViewWithoutColumnsGivesItsCaptions) {
  ListContent list = ReadListViewContents(W("listview_icon"));
  EXPECT_TRUE(list.Columns.empty());
  EXPECT_EQ(list.Rows, (std::vector<Row>{{"one"}, {"two"}, {"three"}}));
}

// The fixture's long cell is longer than this, and the reader cuts it to 1023 characters. The two
// columns' formats come back as left and right alignment.
TEST_F(ControlReaders, LongCellIsCutAndAlignmentsRead) {
  ListContent list = ReadListViewContents(W("listview_long"));
  ASSERT_EQ(list.Columns.size(), 2u);
  EXPECT_EQ(list.Columns[0].Align, ColumnAlign::Left);
  EXPECT_EQ(list.Columns[1].Align, ColumnAlign::Right);
  ASSERT_EQ(list.Rows.size(), 1u);
  EXPECT_EQ(list.Rows[0], (Row{LongCell(1023), "1500"}));
}

TEST_F(ControlReaders, ManyRowsEveryCell) {
  // Every cell, however busy the machine running the test: no clock ends a
  // read that goes on.
  ReadBudget budget;
  ListContent list = ReadListViewContents(W("listview_many"), budget);
  EXPECT_FALSE(budget.Truncated());
  ASSERT_EQ(list.Rows.size(), 5000u);
  // Spot-checks the first, second, middle and last rows. Row i holds the text "row i" and the
  // number i.
  for (size_t row : {0u, 1u, 2500u, 4999u})
    EXPECT_EQ(list.Rows[row], (Row{"row " + std::to_string(row), std::to_string(row)}));
}

TEST_F(ControlReaders, TreeKeepsItsShapeAndCountsWhatFits) {
  // Starts at -1 so that a reader that never writes the out-parameter fails the comparison below.
  int visible = -1;
  TreeContent tree = ReadTreeViewContents(W("treeview"), &visible);
  ASSERT_EQ(tree.Roots.size(), 2u);
  const TreeContentNode& root = tree.Roots[0];
  EXPECT_EQ(root.Text, "Root");
  ASSERT_EQ(root.Children.size(), 2u);
  EXPECT_EQ(root.Children[0].Text, "Child A");
  ASSERT_EQ(root.Children[0].Children.size(), 2u);
  EXPECT_EQ(root.Children[0].Children[1].Text, "Grandchild A2");
  EXPECT_EQ(root.Children[1].Text, "Child B");
  EXPECT_TRUE(root.Children[1].Children.empty());
  EXPECT_EQ(tree.Roots[1].Text, "Other root");
  // The visible count must equal the tree control's own TVM_GETVISIBLECOUNT answer. That is what
  // fits in its client area, not the number of nodes read.
  EXPECT_EQ(visible, SendMessageW(W("treeview"), TVM_GETVISIBLECOUNT, 0, 0));
}

TEST_F(ControlReaders, BoxesAndBars) {
  // The last expected item has non-ASCII characters, so list box items come back as wide strings
  // without loss.
  EXPECT_EQ(ReadListBoxItems(W("listbox")),
            (Lines{L"alpha", L"beta", L"gamma", L"Gr\u00FC\u00DFe"}));
  // Item data is no text: the owner-drawn box without strings says so per item.
  const std::wstring none = win::Widen(texts::kControlReaders.Text("strNO_TEXT"));
  EXPECT_EQ(ReadListBoxItems(W("listbox_nostrings")), (Lines{none, none, none}));
  EXPECT_EQ(ReadComboBoxItems(W("combobox")), (Lines{L"red", L"green", L"blue"}));
  EXPECT_EQ(ReadComboBoxExItems(W("comboboxex")), (Lines{L"north", L"south", L"\u00F6stlich"}));
  // A status bar with parts gives one line per part. A simple-mode bar gives its single text as
  // one line.
  EXPECT_EQ(ReadStatusBarText(W("statusbar_parts")),
            (Lines{L"part one", L"part two", L"part three"}));
  EXPECT_EQ(ReadStatusBarText(W("statusbar_simple")), (Lines{L"simple text"}));
  EXPECT_EQ(ReadTabCaptions(W("tab")), (Lines{L"First", L"Second", L"Third"}));
}

TEST_F(ControlReaders, AutomaticRecognitionByClass) {
  // Each case names a fixture window, the kind and page the automatic reader should choose, and
  // the expected count. std::nullopt means no count is expected, except for the tree, whose count
  // is checked elsewhere.
  struct Case {
    const char* window;
    const char* kind;
    ContentPage page;
    std::optional<int> count;
  };
  const Case cases[] = {
      {"listview_report", "listview", ContentPage::List, 5},
      {"tab", "tabcontrol", ContentPage::List, 3},
      {"treeview", "treeview", ContentPage::Tree, std::nullopt},  // checked below
      {"statusbar_parts", "statusbar", ContentPage::Text, std::nullopt},
      {"listbox_myclass", "listbox", ContentPage::Text, 2},
      {"combobox", "listbox", ContentPage::Text, 3},
      {"comboboxex", "listbox", ContentPage::Text, 3},
      {"edit_multi", "text", ContentPage::Text, 3},
      {"edit_empty", "text", ContentPage::Text, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    HWND window = W(c.window);
    // The real class name is passed in. The "listbox_myclass" case shows that a window with a
    // class name of its own is still read as a list box. Combo boxes and extended combo boxes are
    // also reported as the "listbox" kind on the text page.
    ControlContent content = ReadControl(window, ReadAs::Auto, GetClassNameWide(window));
    EXPECT_EQ(content.Kind, c.kind);
    EXPECT_EQ(content.Page, c.page);
    if (c.page != ContentPage::Tree) {
      EXPECT_EQ(content.Count, c.count);
    }
  }
  ControlContent myList =
      ReadControl(W("listbox_myclass"), ReadAs::Auto, GetClassNameWide(W("listbox_myclass")));
  // The list box's items are joined with CRLF, with no separator after the last one.
  EXPECT_EQ(myList.Text, L"first entry\r\nsecond entry");
  // Tab captions are presented as a one-column list with one row per caption.
  ControlContent tabs = ReadControl(W("tab"), ReadAs::Auto, L"SysTabControl32");
  EXPECT_EQ(tabs.List.Rows, (std::vector<Row>{{"First"}, {"Second"}, {"Third"}}));
  ASSERT_EQ(tabs.List.Columns.size(), 1u);
  ControlContent tree = ReadControl(W("treeview"), ReadAs::Auto, L"SysTreeView32");
  EXPECT_EQ(tree.Tree.Roots.size(), 2u);
  ControlContent edit = ReadControl(W("edit_multi"), ReadAs::Auto, L"Edit");
  EXPECT_EQ(edit.Text, L"line one\r\nline two\r\nline three");
  // A forced reader ignores the class: the list view's window text is empty.
  ControlContent forced = ReadControl(W("listview_report"), ReadAs::Text, L"SysListView32");
  EXPECT_EQ(forced.Kind, "text");
  EXPECT_EQ(forced.Text, L"");
}

TEST_F(ControlReaders, AHungProgramEndsTheReadWithAClearError) {
  // The hung window's thread sleeps for three seconds: every message to its
  // edit runs out of time.
  ASSERT_TRUE(PostMessageW(W("hung"), WM_APP + 1, 3000, 0));
  // Gives the fixture's thread time to take the posted message and begin its three-second sleep
  // before the read sends anything.
  Sleep(100);
  std::string error;
  try {
    // The reader is pointed at the hung edit. If nothing throws, error stays empty and the
    // comparison with the localized "not answering" text fails.
    ReadListBoxItems(W("hung_edit"));
  } catch (const std::exception& e) {
    error = e.what();
  }
  EXPECT_EQ(error, texts::kControlReaders.Text("strNOT_ANSWERING"));
}

TEST_F(ControlReaders, NothingStaysBehindInTheTarget) {
  // Counts committed private regions in the fixture before and after the reads. Any block a reader
  // leaves allocated in the target raises the count.
  const int before = CommittedPrivateRegions(FixtureProcessId());
  ReadListViewContents(W("listview_report"));
  ReadTreeViewContents(W("treeview"));
  ReadStatusBarText(W("statusbar_parts"));
  ReadTabCaptions(W("tab"));
  ReadComboBoxExItems(W("comboboxex"));
  {
    // A block reserved and the read failing afterwards: released all the same.
    std::unique_ptr<TProcessMemMgr> memory = MemMgrForWindow(W("main"));
    uint64_t buffer = memory->AllocMem(100);
    char byte = 0;
    // The address is far beyond the 100-byte block, so the read must throw EOSError. Leaving the
    // scope then destroys the manager, which has to release the block even after the failure.
    EXPECT_THROW(memory->Read(buffer + 1'000'000'000'000ull, &byte, 1), EOSError);
  }
  EXPECT_EQ(CommittedPrivateRegions(FixtureProcessId()), before);
}

TEST_F(ControlReaders, ForeignManagerCarvesBlocksAndReleasesThem) {
  DWORD processId = 0;
  GetWindowThreadProcessId(W("main"), &processId);
  // The foreign manager is built directly from the id of the process that owns the main window.
  // The handle opened below lets the test inspect that process's regions on its own.
  auto memory = std::make_unique<TWinNTProcessMemMgr>(processId);
  win::UniqueHandle query(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, processId));
  // The fixture program is expected to be a 64-bit process.
  EXPECT_EQ(memory->Bitness(), TargetBitness::Bits64);
  const uint64_t text = memory->AllocMem(1024);
  const uint64_t column = memory->AllocMem(32);
  const uint64_t item = memory->AllocMem(40);
  // The three allocations are carved back to back from one block. The text buffer sits at the
  // base, the 32-byte column follows it at base+1024, and the 40-byte item starts at 1024+32 =
  // 1056.
  ASSERT_EQ(memory->Blocks().size(), 1u);
  const uint64_t base = memory->Blocks()[0];
  EXPECT_EQ(text, base);
  EXPECT_EQ(column, base + 1024);
  EXPECT_EQ(item, base + 1056);
  // The first block is 16384 bytes, and 1096 of them are used, leaving 15288. A request for 16385
  // does not fit, so a second block is reserved.
  memory->AllocMem(16385);  // does not fit the rest: a second, larger block
  ASSERT_EQ(memory->Blocks().size(), 2u);
  MEMORY_BASIC_INFORMATION info{};
  ASSERT_TRUE(VirtualQueryEx(query.get(), reinterpret_cast<void*>(memory->Blocks()[1]), &info,
                             sizeof(info)));
  // 16385 bytes round up to five 4096-byte pages, which gives the 20480-byte region observed in
  // the target.
  EXPECT_EQ(info.RegionSize, 20480u);

  memory->WriteStr("hello", column);
  EXPECT_EQ(memory->ReadStr(column), "hello");
  // Reading a string at address zero gives an empty string.
  EXPECT_EQ(memory->ReadStr(0), "");
  const std::wstring wide = L"Gr\u00FC\u00DFe";
  // Writes the five wide characters plus the terminator, which is (5 + 1) * 2 = 12 bytes.
  // ReadWideStr then has to stop at that terminator.
  memory->Write(wide.c_str(), text, (wide.size() + 1) * sizeof(wchar_t));
  EXPECT_EQ(memory->ReadWideStr(text), wide);
  // A string whose terminator lies 3 bytes before the end of the block's last page.
  const uint64_t nearEnd = base + 16384 - 3 - 10;
  memory->WriteStr("0123456789", nearEnd);
  EXPECT_EQ(memory->ReadStr(nearEnd), "0123456789");

  // base+7 is not the start of any allocation, so freeing it throws std::logic_error.
  EXPECT_THROW(memory->FreeMem(base + 7), std::logic_error);
  // The block list is copied before the manager is destroyed, so its addresses can still be
  // checked once it is gone.
  const std::vector<uint64_t> blocks = memory->Blocks();
  // Destroying the manager must return every block to the target, leaving each region MEM_FREE.
  memory.reset();
  for (uint64_t block : blocks) {
    ASSERT_TRUE(VirtualQueryEx(query.get(), reinterpret_cast<void*>(block), &info, sizeof(info)));
    EXPECT_EQ(info.State, static_cast<DWORD>(MEM_FREE));
  }
}

TEST(ProcessMemory, OwnWindowsNeedNoProcessAndNoWindowOpensNothing) {
  // A hidden one-pixel static window belonging to this very process.
  HWND own = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(own);
  std::unique_ptr<TProcessMemMgr> memory = MemMgrForWindow(own);
  // For a window of the calling process, MemMgrForWindow hands out the own-process manager, with
  // no foreign process involved.
  EXPECT_NE(dynamic_cast<TOwnProcessMemMgr*>(memory.get()), nullptr);
  const uint64_t buffer = memory->AllocMem(64);
  memory->WriteStr("own", buffer);
  EXPECT_EQ(memory->ReadStr(buffer), "own");
  memory->FreeMem(buffer);
  // The buffer was already freed once, so a second FreeMem of it throws std::logic_error.
  EXPECT_THROW(memory->FreeMem(buffer), std::logic_error);
  DestroyWindow(own);

  // This handle value is expected to make MemMgrForWindow fail with EOSError instead of returning
  // a manager. A null tree view window makes the reader throw std::runtime_error.
  EXPECT_THROW(MemMgrForWindow(reinterpret_cast<HWND>(0x7FFF0001)), EOSError);
  EXPECT_THROW(ReadTreeViewContents(nullptr), std::runtime_error);
}

TEST(ProcessMemory, StructureLayoutsMatchThisBuildsHeaders) {
  // Layouts are asked for at this build's own bitness. At that bitness each size and field offset
  // must equal what the SDK headers give for the real structure.
  constexpr TargetBitness own = sizeof(void*) == 8 ? TargetBitness::Bits64 : TargetBitness::Bits32;
  EXPECT_EQ(ListViewItemLayout(own).Size, sizeof(LVITEMW));
  EXPECT_EQ(ListViewItemLayout(own).Text, offsetof(LVITEMW, pszText));
  EXPECT_EQ(ListViewItemLayout(own).TextMax, offsetof(LVITEMW, cchTextMax));
  EXPECT_EQ(ListViewItemLayout(own).SubItem, offsetof(LVITEMW, iSubItem));
  EXPECT_EQ(ListViewColumnLayout(own).Size, sizeof(LVCOLUMNW));
  EXPECT_EQ(ListViewColumnLayout(own).Text, offsetof(LVCOLUMNW, pszText));
  EXPECT_EQ(ListViewColumnLayout(own).Width, offsetof(LVCOLUMNW, cx));
  EXPECT_EQ(TreeViewItemLayout(own).Size, sizeof(TVITEMW));
  EXPECT_EQ(TreeViewItemLayout(own).Handle, offsetof(TVITEMW, hItem));
  EXPECT_EQ(TreeViewItemLayout(own).Text, offsetof(TVITEMW, pszText));
  EXPECT_EQ(TabItemLayout(own).Size, sizeof(TCITEMW));
  EXPECT_EQ(TabItemLayout(own).Text, offsetof(TCITEMW, pszText));
  EXPECT_EQ(ComboBoxExItemLayout(own).Size, sizeof(COMBOBOXEXITEMW));
  // The layout's Handle field, as it is named, is matched against the iItem offset of
  // COMBOBOXEXITEMW.
  EXPECT_EQ(ComboBoxExItemLayout(own).Handle, offsetof(COMBOBOXEXITEMW, iItem));
  EXPECT_EQ(ComboBoxExItemLayout(own).Text, offsetof(COMBOBOXEXITEMW, pszText));
}

TEST(ControlReadersOnADyingTarget, ClearErrorAndWeKeepRunning) {
  // A fixture program of its own with 20000 wide rows, so that reading the list lasts well past
  // the moment it is killed.
  test::FixtureProcess fixture(L"--wide-rows 20000");
  HWND list = fixture.Window("listview_wide");
  win::UniqueHandle process(OpenProcess(PROCESS_TERMINATE, FALSE, fixture.ProcessId()));
  ASSERT_TRUE(process);
  // The process handle is captured by reference and outlives the thread, because the thread is
  // joined before the function returns. If the read finishes before the 300 ms are up, error stays
  // empty and the check fails.
  std::thread killer([&process] {
    Sleep(300);
    TerminateProcess(process.get(), 9);
  });
  std::string error;
  try {
    ReadListViewContents(list);
  } catch (const std::exception& e) {
    error = e.what();
  }
  killer.join();
  EXPECT_EQ(error, texts::kControlReaders.Text("strTARGET_GONE"));
  // And the next read of a window that is gone says the same without a hang.
  EXPECT_THROW(ReadListViewContents(list), std::runtime_error);
}

}  // namespace
}  // namespace quilbo::readers

namespace quilbo::readers {
namespace {

// A viewer that notes what an opener asked of it.
class RecordingViewer {
 public:
  // Each setter stores into a std::optional, so a test can tell a call that never happened from a
  // call that passed an empty value.
  void SetList(const ListContent& content) { list = content; }
  void SetText(const std::wstring& value) { text = value; }
  void SetHighlighter(viewer::Highlighter value) { highlighter = value; }
  void SetTree(const TreeContent& content) { tree = content; }
  void SetCaption(const std::wstring& value) { caption = value; }
  // There is no real control behind any page, so the viewer always answers with a null handle.
  HWND PageControl(viewer::ViewerPage) const { return nullptr; }
  void SetStatus(const std::wstring& value) { status = value; }
  // Records which page was opened and whether it was opened modally.
  void Open(viewer::ViewerPage value, bool isModal) {
    page = value;
    modal = isModal;
  }

  std::optional<ListContent> list;
  std::optional<TreeContent> tree;
  std::optional<std::wstring> text, caption, status;
  std::optional<viewer::Highlighter> highlighter;
  std::optional<viewer::ViewerPage> page;
  bool modal = false;
};

class ControlTextOpener : public test::SharedFixtureTest<ControlTextOpener> {};

TEST_F(ControlTextOpener, AutomaticRecognitionFillsThePageCaptionAndCount) {
  RecordingViewer viewer;
  // The class name is passed both to the reader and to the opener. The opener puts the class name
  // into the caption.
  OpenControlText(viewer, ReadControl(W("listview_report"), ReadAs::Auto, L"SysListView32"),
                  L"SysListView32");
  EXPECT_EQ(viewer.caption, L"Control Text - SysListView32");
  EXPECT_EQ(viewer.page, viewer::ViewerPage::List);
  EXPECT_TRUE(viewer.modal);
  EXPECT_EQ(viewer.status, L"5");
  ASSERT_TRUE(viewer.list);
  // The opener sets column widths of its own, 200 for the first column and 60 for the second,
  // whatever widths the foreign list had.
  EXPECT_EQ(viewer.list->Columns.at(0).Width, 200);  // whatever the foreign width
  EXPECT_EQ(viewer.list->Columns.at(1).Width, 60);
  EXPECT_FALSE(viewer.text);

  RecordingViewer icons;
  // With an empty class name the caption is never set. An icon list that had no columns gets a
  // single column 200 wide.
  OpenControlText(icons, ReadControl(W("listview_icon"), ReadAs::ListView, L""), L"");
  EXPECT_FALSE(icons.caption);
  ASSERT_EQ(icons.list->Columns.size(), 1u);
  EXPECT_EQ(icons.list->Columns[0].Width, 200);

  RecordingViewer tree;
  OpenControlText(tree, ReadControl(W("treeview"), ReadAs::TreeView, L""), L"");
  EXPECT_EQ(tree.page, viewer::ViewerPage::Tree);
  // For a tree, the status shows the visible count reported by the control.
  EXPECT_EQ(tree.status, std::to_wstring(SendMessageW(W("treeview"), TVM_GETVISIBLECOUNT, 0, 0)));
}

TEST_F(ControlTextOpener, TextPagesAndWhatTheyLeaveAlone) {
  RecordingViewer memo;
  OpenControlText(memo, ReadControl(W("edit_multi"), ReadAs::Text, L"Edit"), L"");
  EXPECT_EQ(memo.text, L"line one\r\nline two\r\nline three");
  // The status is the count, which is three lines for this edit.
  EXPECT_EQ(memo.status, L"3");
  EXPECT_EQ(memo.page, viewer::ViewerPage::Text);
  EXPECT_FALSE(memo.highlighter);  // only browser and word-processor reads change it

  RecordingViewer bar;
  OpenControlText(bar, ReadControl(W("statusbar_parts"), ReadAs::Auto, L"msctls_statusbar32"),
                  L"msctls_statusbar32");
  EXPECT_EQ(bar.text, L"part one\r\npart two\r\npart three");
  // A status bar read carries no count, so SetStatus is never called.
  EXPECT_FALSE(bar.status);  // the status panel keeps its text

  // No browser object answers a window that only has the browser's class name:
  // the text page keeps what it showed, now with HTML colouring.
  RecordingViewer browser;
  // The static window is read as if it had the browser's class, so the reader finds no browser
  // object behind it.
  OpenControlText(browser, ReadControl(W("static_text"), ReadAs::Auto, L"Internet Explorer_Server"),
                  L"Internet Explorer_Server");
  EXPECT_EQ(browser.highlighter, viewer::Highlighter::Html);
  EXPECT_FALSE(browser.text);
  EXPECT_EQ(browser.page, viewer::ViewerPage::Text);
}

}  // namespace
}  // namespace quilbo::readers

namespace quilbo::readers {
namespace {

// A running word processor of our own: the application object answers the
// application interface and hands itself out as its ActiveDocument, which
// offers its text as "Rich Text Format".
class FakeWord : public IDispatch, public IDataObject {
 public:
  // The interface id that QueryInterface answers with the IDispatch base, alongside IUnknown and
  // IDispatch.
  static constexpr GUID kApplication = {
      0x00020970, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
  explicit FakeWord(std::string rtf) : rtf_(std::move(rtf)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    // IUnknown, IDispatch and kApplication all get the IDispatch base, and IDataObject gets its
    // own base. Any other id clears the out-pointer and fails. A success adds a reference, as COM
    // requires of QueryInterface.
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == kApplication)
      *out = static_cast<IDispatch*>(this);
    else if (iid == IID_IDataObject)
      *out = static_cast<IDataObject*>(this);
    else
      return *out = nullptr, E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  // The count starts at 1 and is never used to delete the object, which lives on the test's stack.
  // Release only counts down.
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override { return --references_; }

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override { return *count = 0, S_OK; }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                          DISPID* ids) override {
    // Only the single name "ActiveDocument" is known. Its id, 7, is the one Invoke checks.
    if (count != 1 || std::wstring(names[0]) != L"ActiveDocument") return DISP_E_UNKNOWNNAME;
    *ids = 7;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*,
                                   VARIANT* result, EXCEPINFO*, UINT*) override {
    // Only a property get of id 7 with a result slot succeeds. It returns this same object as the
    // document and adds a reference, which the caller releases.
    if (id != 7 || !(flags & DISPATCH_PROPERTYGET) || !result) return DISP_E_MEMBERNOTFOUND;
    result->vt = VT_DISPATCH;
    result->pdispVal = this;
    AddRef();
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
    // Only the registered "Rich Text Format" clipboard format is served. Any other format fails
    // with DV_E_FORMATETC.
    if (format->cfFormat != RichText()) return DV_E_FORMATETC;
    // Copies the text with its terminating zero into a movable global block. Because
    // pUnkForRelease is null, the receiver owns the block and frees it.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, rtf_.size() + 1);
    std::memcpy(GlobalLock(block), rtf_.c_str(), rtf_.size() + 1);
    GlobalUnlock(block);
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = block;
    medium->pUnkForRelease = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override {
    if (direction != DATADIR_GET) return E_NOTIMPL;
    // Plain text first: the reader must pick the rich text by its name.
    FORMATETC formats[] = {{CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL},
                           {RichText(), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}};
    // The shell's standard enumerator copies the two entries, so the local array may go out of
    // scope afterwards.
    return SHCreateStdEnumFmtEtc(2, formats, out);
  }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }

 private:
  static CLIPFORMAT RichText() {
    // Registering the same format name again returns the same id, so GetData and EnumFormatEtc
    // agree on it.
    return static_cast<CLIPFORMAT>(RegisterClipboardFormatW(L"Rich Text Format"));
  }
  std::string rtf_;
  ULONG references_ = 1;
};

TEST(WordDocument, NoRunningWordProcessorFailsWithAnEmptyText) {
  // A null window with the word processor's class name. With no running word processor, the read
  // yields empty text with highlighting off and puts the error message in the notice.
  ControlContent content = ReadControl(nullptr, ReadAs::Auto, L"OpusApp");
  EXPECT_EQ(content.Text, L"");
  EXPECT_EQ(content.Highlighting, TextHighlighting::Off);
  EXPECT_EQ(content.Notice, L"Fehler beim Auslesen des Rtf-Textes.");
}

TEST(WordDocument, TheRunningDocumentsRichText) {
  FakeWord word("{\\rtf1\\ansi Hello}");
  // Passes the fake's IDispatch base directly. The reader finds the document through
  // ActiveDocument and gets back the RTF string that GetData handed out, unchanged.
  const WordRtf rtf = ReadRtfFromWord(static_cast<IDispatch*>(&word));
  EXPECT_FALSE(rtf.Failed);
  EXPECT_EQ(rtf.Rtf, "{\\rtf1\\ansi Hello}");
}

}  // namespace
}  // namespace quilbo::readers
