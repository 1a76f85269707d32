// quilbo-cli pixel, screenshot and icons against windows painted by the test
// and against the fixture's icon window.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "core/window_system.h"
#include "support/fixture_process.h"
#include "support/test_pictures.h"
#include "support/unix_tools.h"
#include "win/unicode.h"

namespace quilbo {
namespace {

using test::RunProgram;

// Window handles are handed to the CLI as the decimal text of HandleValue.
std::wstring WH(HWND h) { return std::to_wstring(HandleValue(h)); }

// Reads the whole file as raw bytes; a file that cannot be opened yields an empty string.
std::string ReadBytes(const std::wstring& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(CliPixel, ShowsTheThreeNotationsAndTheBytes) {
  test::PaintedWindow window({40, 40, 300, 200}, {RGB(0x12, 0x34, 0x56), RGB(255, 0, 0)}, true);
  // Lets the window paint before another process samples the screen; without this the pixels may
  // not be drawn yet.
  test::PumpMessagesFor(300);
  // sample is expected to lie in the 0x12 0x34 0x56 stripe and red in the pure red one.
  const POINT sample = window.StripeCentre(0), red = window.StripeCentre(1);
  auto at = [](POINT p) { return std::to_wstring(p.x) + L" " + std::to_wstring(p.y); };

  test::RunResult run = RunProgram(test::CliExe(), L"pixel " + at(sample) + L" --json");
  ASSERT_EQ(run.exitCode, 0u) << run.err;
  const auto json = nlohmann::json::parse(run.out);
  EXPECT_EQ(json["x"], sample.x);
  EXPECT_EQ(json["html"], "#123456");
  // The constant form writes the colour as the COLORREF that RGB() builds, 0x00BBGGRR, so 12 34 56
  // becomes $00563412. The html form keeps the R, G, B order.
  EXPECT_EQ(json["constant"], "$00563412");
  EXPECT_EQ(json["red"], "12");
  EXPECT_EQ(json["green"], "34");
  EXPECT_EQ(json["blue"], "56");

  run = RunProgram(test::CliExe(), L"pixel " + at(red));
  ASSERT_EQ(run.exitCode, 0u) << run.err;
  // Pure red is printed as the name clRed instead of hex, while bytes still lists R, G, B.
  EXPECT_EQ(run.out, "html: #FF0000\nconstant: clRed\nbytes: FF 00 00\n");

  struct Bad {
    const wchar_t* args;
    DWORD exitCode;
  };
  const Bad bad[] = {
      {L"pixel 10", 1}, {L"pixel a 10", 1}, {L"pixel 10 10x", 1}, {L"pixel -30000 -30000", 2}};
  for (const Bad& b : bad) {
    run = RunProgram(test::CliExe(), b.args);
    EXPECT_EQ(run.exitCode, b.exitCode) << win::Narrow(b.args);
    EXPECT_FALSE(run.err.empty());
  }
}

TEST(CliScreenshot, WritesTheWindowAsTheScreenShowsItInTheFormatOfTheExtension) {
  test::PaintedWindow window({60, 80, 380, 300},
                             {RGB(200, 30, 30), RGB(30, 160, 60), RGB(20, 40, 220)}, true);
  test::PumpMessagesFor(300);
  const std::wstring png = test::TempFile(L"cli.png");
  test::RunResult run =
      RunProgram(test::CliExe(), L"screenshot " + WH(window.hwnd()) + L" \"" + png + L"\" --json");
  ASSERT_EQ(run.exitCode, 0u) << run.err;
  const auto json = nlohmann::json::parse(run.out);
  RECT frame{};
  ::GetWindowRect(window.hwnd(), &frame);
  // The reported rectangle must match GetWindowRect, so the shot covers the whole frame and not
  // just the client area.
  EXPECT_EQ(json["left"], frame.left);
  EXPECT_EQ(json["top"], frame.top);
  EXPECT_EQ(json["width"], frame.right - frame.left);
  EXPECT_EQ(json["height"], frame.bottom - frame.top);
  // The same rectangle of the X screen, taken by ImageMagick.
  const std::wstring theirs = test::TempFile(L"import.png");
  // Geometry in ImageMagick's WxH+X+Y form; a frame from (60, 80) to (380, 300) gives
  // 320x220+60+80. +repage drops the page offset so both images start at 0,0.
  const std::string crop = std::to_string(frame.right - frame.left) + "x" +
                           std::to_string(frame.bottom - frame.top) + "+" +
                           std::to_string(frame.left) + "+" + std::to_string(frame.top);
  ASSERT_TRUE(test::RunUnixCommand("import -window root -crop " + crop + " +repage '" +
                                   test::UnixPath(theirs) + "'"));
  const std::optional<std::string> differing =
      test::RunUnixCommand("compare -metric AE '" + test::UnixPath(png) + "' '" +
                           test::UnixPath(theirs) + "' null: 2>&1; true");
  ASSERT_TRUE(differing);
  // Zero differing pixels: the CLI's picture equals what the screen shows.
  EXPECT_EQ(*differing, "0");

  struct Format {
    const wchar_t* extension;
    const char* name;
  };
  // The format follows the extension without regard to case (.JPG). identify reports a BMP as
  // BMP3, and the width check shows the whole frame was written.
  for (const Format& format :
       {Format{L".bmp", "BMP3"}, Format{L".JPG", "JPEG"}, Format{L".jpeg", "JPEG"}}) {
    const std::wstring file = test::TempFile(std::wstring(L"cli") + format.extension);
    run = RunProgram(test::CliExe(), L"screenshot " + WH(window.hwnd()) + L" \"" + file + L"\"");
    ASSERT_EQ(run.exitCode, 0u) << run.err;
    EXPECT_EQ(test::RunUnixCommand("identify -format '%m %w' '" + test::UnixPath(file) + "'"),
              std::string(format.name) + " " + std::to_string(frame.right - frame.left));
  }
}

TEST(CliScreenshot, RefusesBadUsageAndReportsAWindowThatIsGone) {
  HWND gone = nullptr;
  {
    // The window is destroyed when this scope ends, so gone holds a handle that no longer names a
    // window.
    test::PaintedWindow window({60, 80, 160, 180}, {RGB(1, 2, 3)}, true);
    gone = window.hwnd();
  }
  const std::wstring file = test::TempFile(L"gone.png");
  test::RunResult run =
      RunProgram(test::CliExe(), L"screenshot " + WH(gone) + L" \"" + file + L"\"");
  EXPECT_EQ(run.exitCode, 2u);
  EXPECT_NE(run.err.find("is no window"), std::string::npos) << run.err;
  // A failed screenshot must not leave a file behind.
  EXPECT_EQ(::GetFileAttributesW(file.c_str()), INVALID_FILE_ATTRIBUTES);
  for (const wchar_t* args :
       {L"screenshot 123", L"screenshot 123 shot.gif", L"screenshot x shot.png"}) {
    run = RunProgram(test::CliExe(), args);
    EXPECT_EQ(run.exitCode, 1u) << win::Narrow(args);
  }
}

class CliIcons : public test::SharedFixtureTest<CliIcons> {};

TEST_F(CliIcons, WritesEachIconItCanReadAndRefusesBadUsage) {
  wchar_t folder[MAX_PATH] = {};
  ::GetTempPathW(MAX_PATH, folder);
  // The process id in the folder name keeps parallel runs apart. CreateDirectoryW's result is
  // ignored, since a folder left by an earlier run is fine.
  const std::wstring dir =
      std::wstring(folder) + L"quilbo_icons_" + std::to_wstring(::GetCurrentProcessId());
  ::CreateDirectoryW(dir.c_str(), nullptr);
  test::RunResult run =
      RunProgram(test::CliExe(), L"icons " + WH(W("icons")) + L" \"" + dir + L"\" --json");
  // Wine hands no other process's icons out; Windows does. Whatever was
  // written must be the fixture's solid icons as 32-bit ICO files.
  ASSERT_EQ(run.exitCode, 0u) << run.err;
  const auto written = nlohmann::json::parse(run.out);
  ASSERT_TRUE(written.is_array());
  // The array may be empty, so this loop may check nothing; each entry that is present must hold
  // up.
  for (const auto& entry : written) {
    const std::wstring file = win::Widen(entry["file"].get<std::string>());
    const std::string bytes = ReadBytes(file);
    // The size the CLI reports must equal the bytes actually on disk.
    EXPECT_EQ(bytes.size(), entry["bytes"].get<size_t>());
    // Byte 12 is the low byte of the first directory entry's bit count: a 6-byte ICO header, then
    // width, height, colour count and reserved bytes (4) and planes (2) reach offset 12.
    EXPECT_EQ(static_cast<uint8_t>(bytes[12]), 32);
    const std::optional<test::Decoded> decoded = test::DecodeWithImageMagick(file);
    ASSERT_TRUE(decoded);
    const std::string source = entry["source"];
    // Each source is expected in its own solid colour; any source other than big, small or class
    // must be green.
    const uint32_t expected = source == "big"     ? test::Opaque(RGB(255, 0, 0))
                              : source == "small" ? test::Opaque(RGB(255, 255, 0))
                              : source == "class" ? test::Opaque(RGB(0, 0, 255))
                                                  : test::Opaque(RGB(0, 255, 0));
    // Sampling the centre pixel avoids edge pixels, so the check needs only the icon's fill
    // colour.
    EXPECT_EQ(decoded->At(decoded->width / 2, decoded->height / 2), expected) << source;
  }

  struct Bad {
    std::wstring args;
    DWORD exitCode;
  };
  // A missing folder argument, a folder that does not exist and a non-numeric handle exit 1; a
  // number that names no window exits 2.
  const Bad bad[] = {{L"icons " + WH(W("icons")), 1},
                     {L"icons " + WH(W("icons")) + L" \"" + dir + L"\\missing\"", 1},
                     {L"icons nowindow \"" + dir + L"\"", 1},
                     {L"icons 4294967294 \"" + dir + L"\"", 2}};
  for (const Bad& b : bad) {
    run = RunProgram(test::CliExe(), b.args);
    EXPECT_EQ(run.exitCode, b.exitCode) << win::Narrow(b.args);
    EXPECT_FALSE(run.err.empty());
  }
}

}  // namespace
}  // namespace quilbo
