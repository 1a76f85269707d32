// Browser documents through a browser of our own (win32/fake_browser.h).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "readers/browser_document.h"
#include "readers/control_readers.h"
#include "win/com.h"
#include "win32/fake_browser.h"

namespace quilbo::readers {
namespace {

class BrowserDocument : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = test::CreateFakeBrowserWindow(page_, WS_POPUP, RECT{0, 0, 200, 100});
    ASSERT_TRUE(window_);
  }
  void TearDown() override {
    test::g_page = nullptr;
    DestroyWindow(window_);
  }
  win::ComScope com_;
  test::FakePage page_;
  HWND window_ = nullptr;
};

TEST_F(BrowserDocument, TheBrowserOfTheWindowsDocument) {
  win::ComPtr<IDispatch> browser;
  EXPECT_EQ(GetBrowserFromWindow(window_, browser), S_OK);
  EXPECT_EQ(browser.get(), static_cast<IDispatch*>(&page_.browser));
  // A window that does not answer the message has no browser.
  HWND plain =
      CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  EXPECT_NE(GetBrowserFromWindow(plain, browser), S_OK);
  EXPECT_FALSE(browser);
  EXPECT_EQ(ShowDocumentSource(plain), std::nullopt);
  DestroyWindow(plain);
}

TEST_F(BrowserDocument, SourceWithTheLineFeedRules) {
  // "\n\t" first becomes CR LF, then every LF becomes CR LF: an empty line
  // where a tab began the next line.
  EXPECT_EQ(ShowDocumentSource(window_), L"<html>\r\r\n<body>Home</body>\r\n</html>");
  ControlContent content = ReadControl(window_, ReadAs::Auto, L"Internet Explorer_Server");
  EXPECT_EQ(content.Highlighting, TextHighlighting::Html);
  EXPECT_EQ(content.Text, L"<html>\r\r\n<body>Home</body>\r\n</html>");
}

TEST_F(BrowserDocument, ElementRowsInTheirOrder) {
  std::optional<ElementPropertyRows> rows = ReadElementAt(window_, POINT{30, 10});
  ASSERT_TRUE(rows);
  const ElementPropertyRows expected = {
      {L"innerHTML:", L"Home"},
      {L"outerHTML:", L"<A id=home class=nav title=Start href=\"http://example/\">Home</A>"},
      {L"Id:", L"home"},
      {L"innerText:", L"Home"},
      {L"className:", L"nav"},
      {L"tagName:", L"A"},
      {L"style.fontFamily:", L"Arial"},
      {L"tyle.font:", L"10pt Arial"},
      {L"title", L"Start"},
      {L"toString", L"http://example/"},
      {L"lang", L"de"},
      {L"Offsets", L"0,0,100,20"},
  };
  EXPECT_EQ(*rows, expected);
  // No element at the point: nothing to show.
  EXPECT_EQ(ReadElementAt(window_, POINT{150, 80}), std::nullopt);
}

}  // namespace
}  // namespace quilbo::readers
