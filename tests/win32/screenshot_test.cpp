// Screenshots against an independent capture of the X screen (ImageMagick's
// import), the target rules and the message for a window that is gone.
#include "tools/screenshot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "portable/language.h"
#include "support/fixture_process.h"
#include "support/test_pictures.h"
#include "support/unix_tools.h"
#include "viewer/content_viewer.h"
#include "viewer/image_files.h"
#include "win/unicode.h"

namespace quilbo::tools {
namespace {

// Formats a rectangle as "left,top,right,bottom" so that a failed EXPECT_EQ prints readable
// numbers. For example, {100,120,420,360} gives "100,120,420,360".
std::string Text(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
         "," + std::to_string(r.bottom);
}

// Stripe colours for the painted windows. None of them is the magenta RGB(255, 0, 255) that marks
// the main window in the clipboard test.
const std::vector<COLORREF> kStripes = {RGB(200, 30, 30), RGB(30, 160, 60), RGB(20, 40, 220),
                                        RGB(250, 250, 250)};

TEST(ScreenshotTarget, ListRowOrChosenWindow) {
  // This handle value is only compared, never used on a window. Every case where the list does not
  // decide expects it back.
  const HWND current = reinterpret_cast<HWND>(static_cast<intptr_t>(0x1234));
  struct Case {
    bool listPage, rowSelected;
    const wchar_t* rowText;
    std::optional<HWND> expected;
  };
  // Row text is read as an unsigned decimal handle: "4660" gives handle 4660, and "4294967294"
  // (2^32 - 2) gives the handle with value -2. Empty, negative or partly numeric text gives no
  // target at all. On the list page with no row selected, the desktop window is the target.
  const Case cases[] = {
      {false, false, L"", current},
      {false, true, L"999", current},  // the list only counts while it is shown
      {true, false, L"", ::GetDesktopWindow()},
      {true, true, L"4660", reinterpret_cast<HWND>(static_cast<intptr_t>(4660))},
      {true, true, L"4294967294", reinterpret_cast<HWND>(static_cast<intptr_t>(-2))},
      {true, true, L"", std::nullopt},
      {true, true, L"-5", std::nullopt},
      {true, true, L"Fenster", std::nullopt},
      {true, true, L"12 Fenster", std::nullopt},
  };
  for (const Case& c : cases) {
    // Labels any failure with the row text, so the failing case can be seen.
    SCOPED_TRACE(win::Narrow(c.rowText));
    EXPECT_EQ(ScreenshotTarget({c.listPage, c.rowSelected, c.rowText, current}), c.expected);
  }
}

// The number of pixels in which our capture differs from import's picture of
// the same screen rectangle; -1 when a step failed.
long DifferingPixels(HBITMAP captured, RECT area) {
  // Our capture is saved as PNG, import grabs the same screen rectangle from the root window, and
  // compare counts the pixels that differ between the two files.
  const std::wstring ours = test::TempFile(L"ours.png");
  const std::wstring theirs = test::TempFile(L"theirs.png");
  if (!viewer::SaveBitmapToFile(captured, ours, viewer::ImageFileType::Png).Ok) return -1;
  // Builds ImageMagick's WIDTHxHEIGHT+X+Y geometry. For example, the area {100,120,420,360} gives
  // "320x240+100+120".
  const std::string crop = std::to_string(area.right - area.left) + "x" +
                           std::to_string(area.bottom - area.top) + "+" +
                           std::to_string(area.left) + "+" + std::to_string(area.top);
  // +repage drops the crop offset, so import's picture starts at 0,0 just as our saved bitmap
  // does.
  if (!test::RunUnixCommand("import -window root -crop " + crop + " +repage '" +
                            test::UnixPath(theirs) + "'"))
    return -1;
  // compare exits with 1 when the pictures differ; the count is what matters.
  const std::optional<std::string> count =
      test::RunUnixCommand("compare -metric AE '" + test::UnixPath(ours) + "' '" +
                           test::UnixPath(theirs) + "' null: 2>&1; true");
  // A failed command or empty output gives -1; otherwise stol reads the leading number that
  // compare printed.
  if (!count || count->empty()) return -1;
  return std::stol(*count);
}

TEST(Screenshot, CaptionedWindowWithFrameAndChildByClientAreaMatchTheScreen) {
  // The parent has a frame and caption (true). The child has neither, sits at client position
  // 30,20 of the parent and is 160 by 100 in size.
  test::PaintedWindow window({100, 120, 420, 360}, kStripes, true);
  test::PaintedWindow child({30, 20, 190, 120}, {RGB(10, 120, 130), RGB(240, 200, 10)}, false,
                            window.hwnd());
  ::SetForegroundWindow(window.hwnd());
  // Gives both windows time to paint before their pixels are captured.
  test::PumpMessagesFor(500);

  RECT frame{};
  ::GetWindowRect(window.hwnd(), &frame);
  // For a captioned window the whole window rectangle, frame and caption included, is the capture
  // area.
  EXPECT_EQ(Text(ScreenshotRect(window.hwnd())), Text(frame))
      << "frame and caption belong to the picture";
  // For the child only its client area counts: it starts at the screen point of its client origin
  // and spans 190-30 by 120-20, that is 160 by 100.
  POINT childCorner{0, 0};
  ::ClientToScreen(child.hwnd(), &childCorner);
  const RECT childArea = ScreenshotRect(child.hwnd());
  EXPECT_EQ(Text(childArea),
            Text(RECT{childCorner.x, childCorner.y, childCorner.x + 160, childCorner.y + 100}));

  for (HWND target : {window.hwnd(), child.hwnd()}) {
    const RECT area = ScreenshotRect(target);
    win::UniqueBitmap picture =
        CaptureScreenArea(area.left, area.top, area.right - area.left, area.bottom - area.top);
    ASSERT_TRUE(picture);
    // Zero means our capture and import's picture agree pixel for pixel; -1 would mean one of the
    // steps failed.
    EXPECT_EQ(DifferingPixels(picture.get(), area), 0);
  }
}

TEST(Screenshot, ZeroSizeGivesNoPicture) {
  // A zero width or a zero height each gives an empty bitmap.
  EXPECT_FALSE(CaptureScreenArea(10, 10, 0, 20));
  EXPECT_FALSE(CaptureScreenArea(10, 10, 20, 0));
}

// Waits for a message box of this process, reads its text and closes it.
class MessageBoxWatcher {
 public:
  // The thread starts at once and polls up to 200 times, 25 ms apart, so for about 5 seconds. It
  // looks for a dialog-class window titled Quilbo, reads the static text with id 0xFFFF, then
  // posts OK to close the box.
  MessageBoxWatcher()
      : thread_([this] {
          for (int i = 0; i < 200 && !stop_; ++i) {
            HWND box = ::FindWindowW(L"#32770", L"Quilbo");
            if (box) {
              wchar_t text[256] = {};
              ::GetDlgItemTextW(box, 0xFFFF, text, 256);
              text_ = text;
              ::PostMessageW(box, WM_COMMAND, IDOK, 0);
              return;
            }
            ::Sleep(25);
          }
        }) {}
  // Setting stop_ before the join ends the polling early, so a box that never appeared costs at
  // most one more 25 ms sleep.
  ~MessageBoxWatcher() {
    stop_ = true;
    thread_.join();
  }
  // Joins to wait for the polling to end, then installs an empty thread. Without it the destructor
  // would join a thread that is no longer joinable.
  std::wstring Text() {
    thread_.join();
    thread_ = std::thread([] {});
    return text_;
  }

 private:
  // Written by the test thread and read by the watcher thread, hence atomic.
  std::atomic<bool> stop_{false};
  // Written only by the watcher thread and read only after the join.
  std::wstring text_;
  std::thread thread_;
};

TEST(Screenshot, VanishedWindowIsReportedAndNothingElseHappens) {
  HWND gone = nullptr;
  {
    test::PaintedWindow window({50, 50, 150, 150}, kStripes, true);
    // The window is destroyed when the block ends, so gone holds the handle of a window that no
    // longer exists.
    gone = window.hwnd();
  }
  // The message follows the current language: German is checked directly, then English is set
  // again for the box text checked below.
  SetCurrentLanguage(Language::German);
  EXPECT_EQ(WindowGoneMessage(),
            L"Screenshot kann nicht erstellt werden.\r\nDieses Fenster existiert nicht mehr.");
  SetCurrentLanguage(Language::English);
  // Created before the call, so that a message box shown during TakeScreenshot is found and
  // closed.
  MessageBoxWatcher watcher;
  EXPECT_EQ(TakeScreenshot(nullptr, gone, ScreenshotDestination::Clipboard),
            ScreenshotResult::WindowGone);
  EXPECT_EQ(watcher.Text(), L"Screenshot cannot be taken\r\nThis window doesn't exist anymore");
}

// The clipboard's bitmap, copied.
win::UniqueBitmap ClipboardBitmap() {
  // If the clipboard cannot be opened, an empty bitmap is returned.
  if (!::OpenClipboard(nullptr)) return {};
  // The clipboard keeps this handle, so only the copy made while the clipboard is open leaves the
  // function.
  const HBITMAP shared = static_cast<HBITMAP>(::GetClipboardData(CF_BITMAP));
  win::UniqueBitmap copy;
  BITMAP facts{};
  if (shared && ::GetObjectW(shared, sizeof facts, &facts))
    copy.reset(viewer::CopyBitmapArea(shared, RECT{0, 0, facts.bmWidth, facts.bmHeight}));
  ::CloseClipboard();
  return copy;
}

// A painted window served by a thread of its own, as another program's
// window is: it repaints while the test's thread sleeps.
class ThreadedWindow {
 public:
  ThreadedWindow(RECT bounds, std::vector<COLORREF> stripes) {
    // The window is created and pumped on this thread, so it still answers paint messages while
    // the test thread is busy or asleep.
    thread_ = std::thread([this, bounds, stripes] {
      test::PaintedWindow window(bounds, stripes, true);
      threadId_ = ::GetCurrentThreadId();
      hwnd_ = window.hwnd();
      MSG message;
      while (::GetMessageW(&message, nullptr, 0, 0) > 0) ::DispatchMessageW(&message);
    });
    while (!hwnd_) ::Sleep(10);
  }
  ~ThreadedWindow() {
    ::PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
    thread_.join();
  }
  HWND hwnd() const { return hwnd_; }

 private:
  std::atomic<HWND> hwnd_{nullptr};
  std::atomic<DWORD> threadId_{0};
  std::thread thread_;
};

// Shared with the timer callback, which receives no context pointer.
viewer::TfrmInfo2* shownViewer = nullptr;
bool viewerWasOnImagePage = false;

// Notes what the modal viewer shows, then closes it.
void CALLBACK CloseViewerOnImagePage(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  // Runs inside the viewer's modal loop. It records whether the viewer is visible, on its image
  // page and with crop enabled, then closes the viewer so TakeScreenshot can return.
  viewerWasOnImagePage = shownViewer->IsVisible() &&
                         shownViewer->ActivePage() == viewer::ViewerPage::Image &&
                         shownViewer->CropEnabled();
  shownViewer->Close();
}

TEST(Screenshot, MainWindowIsHiddenWhileTheTargetIsCapturedToClipboardAndViewer) {
  ThreadedWindow target({300, 200, 560, 400}, kStripes);
  // The main window stands over the target; the capture must not show it.
  test::PaintedWindow main({320, 240, 520, 380}, {RGB(255, 0, 255)}, true);
  test::PumpMessagesFor(300);
  ASSERT_EQ(TakeScreenshot(main.hwnd(), target.hwnd(), ScreenshotDestination::Clipboard),
            ScreenshotResult::Taken);
  EXPECT_TRUE(::IsWindowVisible(main.hwnd())) << "the main window returns";
  win::UniqueBitmap clipboard = ClipboardBitmap();
  ASSERT_TRUE(clipboard);
  int width = 0, height = 0;
  const std::vector<COLORREF> pixels = test::BitmapPixels(clipboard.get(), width, height);
  // The target's bounds, 300..560 by 200..400, give a picture of 260 by 200.
  EXPECT_EQ(width, 260);
  EXPECT_EQ(height, 200);
  for (COLORREF p : pixels) ASSERT_NE(p, RGB(255, 0, 255)) << "the main window was captured";

  viewer::TfrmInfo2* viewer = viewer::ExistingViewer();
  ASSERT_NE(viewer, nullptr);
  int viewerWidth = 0, viewerHeight = 0;
  EXPECT_EQ(test::BitmapPixels(viewer->Image(), viewerWidth, viewerHeight), pixels)
      << "the clipboard and the viewer hold the same picture";
  EXPECT_FALSE(viewer->IsVisible()) << "the clipboard entry does not open the viewer";

  // Viewing opens the viewer modally on its image page; a timer closes it.
  shownViewer = viewer;
  // Set before the call because the viewer destination is modal, and TakeScreenshot returns only
  // after this timer closes the viewer 1.5 s later.
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 1500, &CloseViewerOnImagePage);
  ASSERT_NE(timer, 0u);
  ASSERT_EQ(TakeScreenshot(main.hwnd(), target.hwnd(), ScreenshotDestination::Viewer),
            ScreenshotResult::Taken);
  EXPECT_TRUE(viewerWasOnImagePage);
  int shownWidth = 0, shownHeight = 0;
  EXPECT_EQ(test::BitmapPixels(viewer->Image(), shownWidth, shownHeight), pixels);
}

}  // namespace
}  // namespace quilbo::tools
