// The window search dialog against the fixture program's windows.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <nlohmann/json.hpp>
#include <thread>

#include "core/window_system.h"
#include "portable/text_forms.h"
#include "portable/texts/texts.h"
#include "support/fixture_process.h"
#include "tools/window_search.h"
#include "win/dpi.h"
#include "win/language_switch.h"
#include "win/skin_switch.h"
#include "win/unicode.h"

namespace quilbo::tools {
namespace {

using Field = WindowSearchDialog::Field;

class WindowSearch : public test::SharedFixtureTest<WindowSearch> {
 protected:
  void SetUp() override {
    dialog_ = WindowSearchDialog::Create(nullptr, [this](HWND chosen) {
      chosen_ = chosen;
      ++calls_;
    });
    ASSERT_TRUE(dialog_);
  }
  int RowOf(HWND window) const {
    const auto& rows = dialog_->Rows();
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].handle == HandleValue(window)) return static_cast<int>(i);
    return -1;
  }
  std::unique_ptr<WindowSearchDialog> dialog_;
  HWND chosen_ = nullptr;
  int calls_ = 0;
};

TEST_F(WindowSearch, FindsByTitleAndClass) {
  struct Case {
    const wchar_t* title;
    const wchar_t* className;
    const char* expectFound;    // fixture window that must be listed, or nullptr
    const char* expectMissing;  // fixture window that must not be listed, or nullptr
  };
  const Case cases[] = {
      {L"quilbo fixture", L"", "main", "owned"},
      {L"", L"quilbofixtureowned", "owned", "main"},
      {L"WINDOW", L"QuilboFixtureHidden", "hidden", "owned"},
      {L"Owned", L"QuilboFixtureMain", nullptr, "owned"},
      {L"gr\u00dc\u00dfe", L"", nullptr, "unicode_caption"},  // Ü does not find ü
      {L"GR\u00fc\u00dfE", L"", "unicode_caption", "main"},   // ASCII letters in any case
      {L"nothing is called like this", L"", nullptr, "main"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(win::Narrow(c.title) + " / " + win::Narrow(c.className));
    dialog_->SetField(Field::Title, c.title);
    dialog_->SetField(Field::ClassName, c.className);
    dialog_->Search();
    if (c.expectFound) {
      EXPECT_GE(RowOf(W(c.expectFound)), 0);
    }
    if (c.expectMissing) {
      EXPECT_EQ(RowOf(W(c.expectMissing)), -1);
    }
    const HWND list = ::GetDlgItem(dialog_->hwnd(), WindowSearchDialog::kListId);
    ASSERT_EQ(ListView_GetItemCount(list), static_cast<int>(dialog_->Rows().size()));
  }
  // Both criteria empty: every top-level window, the hidden one too, each with its handle cell.
  dialog_->ClearEntries();
  dialog_->Search();
  const int row = RowOf(W("hidden"));
  ASSERT_GE(row, 0);
  wchar_t cell[32];
  ListView_GetItemText(::GetDlgItem(dialog_->hwnd(), WindowSearchDialog::kListId), row, 2, cell,
                       32);
  EXPECT_EQ(win::Narrow(cell), FormatSearchHandle(HandleValue(W("hidden"))));
}

TEST_F(WindowSearch, ClickFillsDetailsAndTheChosenWindowReachesTheCaller) {
  dialog_->SetField(Field::Title, L"Fixture");
  dialog_->Search();
  ASSERT_GE(RowOf(W("main")), 0);
  EXPECT_FALSE(dialog_->LocateEnabled());
  dialog_->ClickRow(RowOf(W("main")));
  EXPECT_EQ(dialog_->FieldText(Field::Handle), std::to_wstring(HandleValue(W("main"))));
  EXPECT_EQ(dialog_->FieldText(Field::ClassName), L"QuilboFixtureMain");
  EXPECT_EQ(dialog_->FieldText(Field::Title), L"Fixture");  // it was not empty
  RECT r{};
  ::GetWindowRect(W("main"), &r);
  EXPECT_EQ(win::Narrow(dialog_->FieldText(Field::Coordinates)),
            FormatRect({r.left, r.top, r.right, r.bottom}));
  EXPECT_TRUE(dialog_->FieldText(Field::ProcessPath).ends_with(L"fixture_app.exe"));
  EXPECT_TRUE(dialog_->LocateEnabled());

  // A second row changes the details, not the criteria.
  ASSERT_GE(RowOf(W("application")), 0);
  dialog_->ClickRow(RowOf(W("application")));
  EXPECT_EQ(dialog_->FieldText(Field::Handle), std::to_wstring(HandleValue(W("application"))));
  EXPECT_EQ(dialog_->FieldText(Field::ClassName), L"QuilboFixtureMain");
  // Clicking below the last row changes nothing.
  dialog_->ClickRow(static_cast<int>(dialog_->Rows().size()));
  EXPECT_EQ(dialog_->SelectedHandle(), W("application"));

  // "Schließen" hands the last clicked window over.
  dialog_->CloseAndSelect();
  EXPECT_EQ(calls_, 1);
  EXPECT_EQ(chosen_, W("application"));
  // A double-click hands over its row at once.
  dialog_->DoubleClickRow(RowOf(W("main")));
  EXPECT_EQ(calls_, 2);
  EXPECT_EQ(chosen_, W("main"));
  // The close box selects nothing.
  ::SendMessageW(dialog_->hwnd(), WM_CLOSE, 0, 0);
  EXPECT_EQ(calls_, 2);

  // "Eingaben löschen" empties every field; the rows stay until the next search.
  const size_t rows = dialog_->Rows().size();
  dialog_->ClearEntries();
  for (Field f : {Field::Title, Field::ClassName, Field::Handle, Field::ControlId,
                  Field::Coordinates, Field::ProcessPath})
    EXPECT_EQ(dialog_->FieldText(f), L"");
  EXPECT_FALSE(dialog_->LocateEnabled());
  EXPECT_EQ(dialog_->Rows().size(), rows);
}

TEST_F(WindowSearch, AVanishedWindowShowsWhatTheSystemGives) {
  HWND gone = ::CreateWindowExW(0, L"STATIC", L"short-lived", WS_POPUP, 0, 0, 10, 10, nullptr,
                                nullptr, nullptr, nullptr);
  dialog_->SetField(Field::Title, L"short-lived");
  dialog_->Search();
  // The dialog leaves out its own process's windows.
  EXPECT_EQ(RowOf(gone), -1);
  ::DestroyWindow(gone);
}

TEST_F(WindowSearch, DrawnInEverySkinAndLanguage) {
  RECT client{};
  ::GetClientRect(dialog_->hwnd(), &client);
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, client.right, client.bottom);
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  const HWND list = ::GetDlgItem(dialog_->hwnd(), WindowSearchDialog::kListId);
  for (size_t i = 0; i < BuiltInSkins().size(); ++i) {
    SCOPED_TRACE(BuiltInSkins()[i].description);
    win::SwitchSkin(static_cast<int>(i));
    const SkinColors& c = BuiltInSkins()[i].colors;
    ::SendMessageW(dialog_->hwnd(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    // The first row's panel just right of its left edge, and the face between the rows' ends and
    // the border.
    EXPECT_EQ(::GetPixel(dc, 6, 6), win::ToColorRef(c.panel));
    EXPECT_EQ(::GetPixel(dc, 1, 1), win::ToColorRef(c.face));
    EXPECT_EQ(ListView_GetBkColor(list), win::ToColorRef(c.window));
    EXPECT_EQ(ListView_GetTextColor(list), win::ToColorRef(c.text));
  }
  ::SelectObject(dc, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
  ::ReleaseDC(nullptr, screen);
  win::SwitchSkin(kStandardSkin);

  wchar_t text[64];
  for (Language language : {Language::English, Language::German}) {
    win::SwitchLanguage(language);
    ::GetWindowTextW(dialog_->hwnd(), text, 64);
    EXPECT_EQ(win::Narrow(text), texts::kWindowSearch.Text("TfrmSearch", language));
    ::GetWindowTextW(::GetDlgItem(dialog_->hwnd(), WindowSearchDialog::kClearId), text, 64);
    EXPECT_EQ(win::Narrow(text), texts::kWindowSearch.Text("ClearButton", language));
  }
}

// The dialog's 376 x 430 and its columns 123, 258 and 62 were laid out at
// 120 dots per inch: at the desk's 96 they are four fifths, the handle column
// kept wide enough for its "$" and eight digits.
TEST_F(WindowSearch, SizeAndColumnsScaleFromTheirDesignDpi) {
  const int dpi = static_cast<int>(win::WindowDpi(dialog_->hwnd()));
  RECT client{};
  ::GetClientRect(dialog_->hwnd(), &client);
  EXPECT_EQ(client.right, ::MulDiv(376, dpi, 120));
  EXPECT_EQ(client.bottom, ::MulDiv(430, dpi, 120));
  const HWND list = ::GetDlgItem(dialog_->hwnd(), WindowSearchDialog::kListId);
  EXPECT_EQ(ListView_GetColumnWidth(list, 0), ::MulDiv(123, dpi, 120));
  EXPECT_EQ(ListView_GetColumnWidth(list, 1), ::MulDiv(258, dpi, 120));
  const int handle = ListView_GetColumnWidth(list, 2);
  EXPECT_GE(handle, ::MulDiv(62, dpi, 120));
  EXPECT_GT(handle, ListView_GetStringWidth(list, L"$DDDDDDDD"));
}

TEST_F(WindowSearch, CommandLineFindUsesTheSameRulesAndRows) {
  const std::string main = FormatSearchHandle(HandleValue(W("main")));
  auto text = test::RunProgram(test::CliExe(),
                               L"find --title \"quilbo FIXTURE\" --class QuilboFixtureMain");
  ASSERT_EQ(text.exitCode, 0u) << text.err;
  const std::vector<std::string> lines = test::CrLfLines(text.out);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "QuilboFixtureMain\tQuilbo Fixture\t" + main),
            lines.end())
      << text.out;
  for (const std::string& line : lines)
    EXPECT_TRUE(line.starts_with("QuilboFixtureMain\t")) << line;

  auto json = test::RunProgram(test::CliExe(), L"find --class quilbofixtureowned --json");
  ASSERT_EQ(json.exitCode, 0u);
  const nlohmann::json found = nlohmann::json::parse(json.out);
  ASSERT_EQ(found.size(), 1u) << json.out;
  EXPECT_EQ(found[0]["class"], "QuilboFixtureOwned");
  EXPECT_EQ(found[0]["handle"], HandleValue(W("owned")));

  auto none = test::RunProgram(test::CliExe(), L"find --title \"nothing is called like this\"");
  EXPECT_EQ(none.exitCode, 0u);
  EXPECT_EQ(none.out, "");
  auto bad = test::RunProgram(test::CliExe(), L"find --colour red");
  EXPECT_EQ(bad.exitCode, 1u);
  EXPECT_NE(bad.err.find("usage"), std::string::npos);
}

// Three top-level windows on one thread of this process that stops answering.
TEST(WindowSearchHung, AHungThreadCostsOneTimeOutPerSearch) {
  std::atomic<HWND> windows[3] = {};
  HANDLE ready = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE release = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread silent([&] {
    for (int i = 0; i < 3; ++i)
      windows[i] = ::CreateWindowExW(0, L"STATIC", (L"silent " + std::to_wstring(i)).c_str(),
                                     WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ::SetEvent(ready);
    ::WaitForSingleObject(release, 10000);  // not pumping: every send to these windows waits
    for (auto& w : windows) ::DestroyWindow(w);
  });
  ::WaitForSingleObject(ready, 5000);
  ::Sleep(100);

  WindowSearchResult result = SearchTopLevelWindows({"no such title anywhere", ""});
  EXPECT_TRUE(result.rows.empty());
  EXPECT_EQ(result.unansweredSends, 1u);
  // The next search asks again, once.
  result = SearchTopLevelWindows({"silent", ""});
  EXPECT_EQ(result.unansweredSends, 1u);
  ::SetEvent(release);
  silent.join();
  ::CloseHandle(ready);
  ::CloseHandle(release);
}

}  // namespace
}  // namespace quilbo::tools
