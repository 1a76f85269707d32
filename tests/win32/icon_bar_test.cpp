// The icon bar on windows of this process, with icons made for the test
// (Wine reads no other process's icons).
#include "tools/icon_bar.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <thread>

#include "support/fixture_process.h"
#include "support/test_pictures.h"
#include "support/unix_tools.h"
#include "tools/icon_writer.h"

namespace quilbo::tools {
namespace {

// Returns an icon of the given size in one colour; the callback gives a colour for every pixel and
// never std::nullopt, so no pixel is left out.
win::UniqueIcon Solid(int size, COLORREF colour) {
  return test::MakeIcon(size, [colour](int, int) { return std::optional<COLORREF>(colour); });
}

// Each test gets a new 200 x 200 grey host window and a bar created for it, sized to kDesignWidth
// x 150 and shown. The four icons come in two sizes: red and blue are 32 px, yellow and green 16
// px.
class IconBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_ = std::make_unique<test::PaintedWindow>(RECT{600, 300, 800, 500},
                                                  std::vector<COLORREF>{RGB(200, 200, 200)}, true);
    ASSERT_TRUE(bar_.Create(host_->hwnd()));
    ::MoveWindow(bar_.hwnd(), 0, 0, IconBar::kDesignWidth, 150, TRUE);
    ::ShowWindow(bar_.hwnd(), SW_SHOW);
  }
  // Only the handle is returned, so each comparison with one of the test's icons requires the bar
  // to keep the handle it found rather than a copy of the picture.
  HANDLE Slot(int slot) const { return bar_.SlotPicture(slot).handle; }

  // host_ is declared before bar_, so bar_ is destroyed first, while its host window still exists.
  std::unique_ptr<test::PaintedWindow> host_;
  IconBar bar_;
  win::UniqueIcon red_ = Solid(32, RGB(255, 0, 0)), yellow_ = Solid(16, RGB(255, 255, 0)),
                  blue_ = Solid(32, RGB(0, 0, 255)), green_ = Solid(16, RGB(0, 255, 0));
};

// The expectations fit a search order of window big, window small, class big, class small. In
// IconBarAll, red (window big) is found first and green (class small) last; in IconBarWindowOnly,
// red comes first and yellow last.
TEST_F(IconBarTest, FirstIconFoundGoesFirstAndTheLastFoundAfterItSecond) {
  struct Case {
    const wchar_t* className;
    HICON classBig, classSmall, big, small;
    HICON first, second;
  };
  const Case cases[] = {
      {L"IconBarAll", blue_.get(), green_.get(), red_.get(), yellow_.get(), red_.get(),
       green_.get()},
      {L"IconBarBigAndClass", blue_.get(), green_.get(), red_.get(), nullptr, red_.get(),
       green_.get()},
      {L"IconBarWindowOnly", nullptr, nullptr, red_.get(), yellow_.get(), red_.get(),
       yellow_.get()},
      {L"IconBarBigOnly", nullptr, nullptr, red_.get(), nullptr, red_.get(), nullptr},
  };
  for (const Case& c : cases) {
    // The wide class name is traced by its length, which differs for each case: 10, 18, 17 and 14.
    SCOPED_TRACE(std::wstring(c.className).size());
    test::IconWindow window(c.className, c.classBig, c.classSmall, c.big, c.small);
    bar_.ShowWindowIcons(window.hwnd());
    EXPECT_EQ(bar_.SlotPicture(0).kind, PictureKind::Icon);
    EXPECT_EQ(Slot(0), c.first);
    EXPECT_EQ(Slot(1), c.second);
    // In IconBarBigOnly only one icon is found, so the second slot is expected to be hidden.
    EXPECT_EQ(bar_.SlotVisible(1), c.second != nullptr);
  }
  // A window with only a class icon shows it first.
  test::IconWindow classOnly(L"IconBarClassOnly", blue_.get(), nullptr, nullptr, nullptr);
  // With the window's own icons and the class's small icon all null, the class's big icon is the
  // only one found and takes slot 0.
  bar_.ShowWindowIcons(classOnly.hwnd());
  EXPECT_EQ(Slot(0), blue_.get());
}

// The bitmap is set on the button with BM_SETIMAGE and stays owned by picture, so the slot must
// show that same handle as a Bitmap with slot 1 hidden.
TEST_F(IconBarTest, PictureButtonShowsItsBitmapAloneAndNoIconsAreAsked) {
  win::UniqueBitmap picture =
      test::MakeBitmap(24, 24, [](int, int) { return std::optional<COLORREF>(RGB(200, 30, 30)); });
  HWND button = ::CreateWindowExW(0, L"BUTTON", L"Picture", WS_CHILD | WS_VISIBLE | BS_BITMAP, 70,
                                  10, 40, 40, host_->hwnd(), nullptr, nullptr, nullptr);
  ::SendMessageW(button, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture.get()));
  bar_.ShowWindowIcons(button);
  EXPECT_EQ(bar_.SlotPicture(0).kind, PictureKind::Bitmap);
  EXPECT_EQ(Slot(0), picture.get());
  EXPECT_FALSE(bar_.SlotVisible(1));

  // A static control with SS_ICON shows red_ through STM_SETICON; the bar must report it as an
  // Icon in slot 0.
  HWND iconStatic = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_ICON, 70, 60,
                                      32, 32, host_->hwnd(), nullptr, nullptr, nullptr);
  ::SendMessageW(iconStatic, STM_SETICON, reinterpret_cast<WPARAM>(red_.get()), 0);
  bar_.ShowWindowIcons(iconStatic);
  EXPECT_EQ(bar_.SlotPicture(0).kind, PictureKind::Icon);
  EXPECT_EQ(Slot(0), red_.get());
  ::DestroyWindow(button);
  ::DestroyWindow(iconStatic);
}

// The first icon fills slot 0; each later one replaces slot 1. Blue is therefore replaced by
// green, and red stays in front.
TEST_F(IconBarTest, NextSlotIsTheSecondOnceTheFirstHoldsAnIcon) {
  bar_.Clear();
  bar_.ShowIconInNextSlot(red_.get());
  EXPECT_EQ(Slot(0), red_.get());
  bar_.ShowIconInNextSlot(blue_.get());
  bar_.ShowIconInNextSlot(green_.get());
  EXPECT_EQ(Slot(0), red_.get());
  EXPECT_EQ(Slot(1), green_.get());
  bar_.Clear();
  EXPECT_FALSE(bar_.SlotVisible(0));
  EXPECT_FALSE(bar_.SlotVisible(1));
}

// Slot 1 holds the 32 px red icon, and the clipboard picture is 52 x 52 with index row * 52 +
// column. The icon covers columns and rows 0 to 31, so (31, 31) is red, while (32, 32), (51, 51)
// and column 40 on row 10 are white.
TEST_F(IconBarTest, CopyPutsTheIconOnWhiteAsLargeAsItsSlot) {
  bar_.Clear();
  bar_.ShowIconInNextSlot(yellow_.get());
  bar_.ShowIconInNextSlot(red_.get());
  ASSERT_TRUE(bar_.CopySlot(1));
  int width = 0, height = 0;
  const std::vector<COLORREF> pixels = test::ClipboardPixels(width, height);
  ASSERT_EQ(width, 52);
  ASSERT_EQ(height, 52);
  EXPECT_EQ(pixels[0], RGB(255, 0, 0));
  EXPECT_EQ(pixels[31 * 52 + 31], RGB(255, 0, 0));
  EXPECT_EQ(pixels[32 * 52 + 32], RGB(255, 255, 255));
  EXPECT_EQ(pixels[51 * 52 + 51], RGB(255, 255, 255));
  EXPECT_EQ(pixels[10 * 52 + 40], RGB(255, 255, 255));
  bar_.Clear();
  EXPECT_FALSE(bar_.CopySlot(0)) << "an empty slot copies nothing";
}

// Reads the whole file as raw bytes.
std::vector<uint8_t> ReadBytes(const std::wstring& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Filter 2 writes an ICO file under the base name with .ico, even though the name passed ends in
// .png. Its size is 22 (header and one entry) + 40 (info header) + 32 * 32 * 4 + 128 (mask) =
// 4286. Byte 6 is the width and byte 12 the bit count.
TEST_F(IconBarTest, SaveWritesIcoOrRealBmpAndABitmapAsItself) {
  bar_.Clear();
  bar_.ShowIconInNextSlot(red_.get());
  const std::wstring base = test::TempFile(L"Speichern");
  EXPECT_EQ(bar_.SaveSlot(0, base + L".png", 2), 4286)
      << "the icon filter writes 32 bits per pixel";
  const std::vector<uint8_t> ico = ReadBytes(base + L".ico");
  ASSERT_EQ(ico.size(), 4286u);
  EXPECT_EQ(ico[6], 32);
  EXPECT_EQ(ico[12], 32);

  // Filter 1 writes base.bmp although the name passed ends in .ico; the filter alone decides the
  // extension.
  EXPECT_GT(bar_.SaveSlot(0, base + L".ico", 1), 0);
  const std::vector<uint8_t> bmp = ReadBytes(base + L".bmp");
  ASSERT_GT(bmp.size(), 54u);
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  std::optional<test::Decoded> decoded = test::DecodeWithImageMagick(base + L".bmp");
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width, 32);
  EXPECT_EQ(decoded->At(16, 16), test::Opaque(RGB(255, 0, 0)));

  // A picture button's bitmap is saved as that bitmap, in either form.
  win::UniqueBitmap picture = test::MakeBitmap(24, 20, [](int x, int) {
    return std::optional<COLORREF>(x < 12 ? RGB(10, 20, 30) : RGB(200, 100, 50));
  });
  HWND button = ::CreateWindowExW(0, L"BUTTON", L"Picture", WS_CHILD | BS_BITMAP, 0, 0, 30, 30,
                                  host_->hwnd(), nullptr, nullptr, nullptr);
  ::SendMessageW(button, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture.get()));
  bar_.ShowWindowIcons(button);
  const std::wstring picturePath = test::TempFile(L"picture");
  // The 24 x 20 bitmap is dark in columns 0 to 11 and orange from column 12, so (2, 2) and (20,
  // 18) test one half each, in both the BMP form and the ICO form.
  for (int filter : {1, 2}) {
    SCOPED_TRACE(filter);
    ASSERT_GT(bar_.SaveSlot(0, picturePath, filter), 0);
    decoded = test::DecodeWithImageMagick(picturePath + (filter == 1 ? L".bmp" : L".ico"));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 24);
    EXPECT_EQ(decoded->height, 20);
    EXPECT_EQ(decoded->At(2, 2), test::Opaque(RGB(10, 20, 30)));
    EXPECT_EQ(decoded->At(20, 18), test::Opaque(RGB(200, 100, 50)));
  }
  EXPECT_EQ(::IsWindow(button) ? bar_.SlotPicture(0).handle : nullptr, picture.get())
      << "saving leaves the picture in its slot";
  ::DestroyWindow(button);
  bar_.Clear();
  // A negative result marks the failure; the success cases above return the number of bytes
  // written.
  EXPECT_LT(bar_.SaveSlot(0, picturePath, 2), 0) << "an empty slot saves nothing";
}

// The close button is taken to be the bar's first child of class BUTTON; one BM_CLICK must call
// the handler exactly once.
TEST_F(IconBarTest, CloseButtonAsksTheHost) {
  int closes = 0;
  bar_.SetCloseHandler([&closes] { ++closes; });
  HWND close = ::FindWindowExW(bar_.hwnd(), nullptr, L"BUTTON", nullptr);
  ASSERT_TRUE(close);
  ::SendMessageW(close, BM_CLICK, 0, 0);
  EXPECT_EQ(closes, 1);
}

// The owner thread creates the window and then only sleeps, never handling messages, so every
// query the bar sends it waits for its time-out. The handle and the release flag are atomics
// because both threads use them.
TEST_F(IconBarTest, HungWindowCostsOneTimeOut) {
  std::atomic<HWND> hung{nullptr};
  std::atomic<bool> release{false};
  std::thread owner([&] {
    test::IconWindow window(L"IconBarHung", nullptr, nullptr, nullptr, nullptr);
    hung = window.hwnd();
    while (!release) ::Sleep(20);  // never answers a message
  });
  while (!hung) ::Sleep(10);
  // DWORD subtraction stays correct even if the tick count wraps between the two readings.
  const DWORD start = ::GetTickCount();
  bar_.ShowWindowIcons(hung);
  const DWORD elapsed = ::GetTickCount() - start;
  // The window is created on the owner thread and is destroyed there, when its IconWindow leaves
  // scope after release.
  release = true;
  owner.join();
  EXPECT_FALSE(bar_.SlotVisible(0));
  // Five queries would wait 3.5 s; after the first time-out it asks no more.
  EXPECT_LT(elapsed, 2000u);
}

}  // namespace
}  // namespace quilbo::tools
