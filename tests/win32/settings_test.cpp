// The settings file on disk, the tray icon and the About box, under Wine.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "portable/texts/texts.h"
#include "settings/about_box.h"
#include "settings/app_icon.h"
#include "settings/settings_file.h"
#include "settings/tray_icon.h"
#include "support/fixture_process.h"
#include "support/unix_tools.h"
#include "win/language_switch.h"
#include "win/skin_switch.h"
#include "win/unicode.h"

namespace quilbo::settings {
namespace {

// A fresh folder with a program folder and an application-data folder.
class SettingsFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    root_ = std::wstring(temp) + L"quilbo-settings-" + std::to_wstring(::GetCurrentProcessId()) +
            L"-" + win::Widen(::testing::UnitTest::GetInstance()->current_test_info()->name());
    ::CreateDirectoryW(root_.c_str(), nullptr);
    ::CreateDirectoryW((root_ + L"\\prog").c_str(), nullptr);
    programFile_ = root_ + L"\\prog\\Quilbo.ini";
    appDataFolder_ = root_ + L"\\appdata\\Quilbo\\";
    appDataFile_ = appDataFolder_ + L"Quilbo.ini";
  }
  void TearDown() override {
    ::SetFileAttributesW(programFile_.c_str(), FILE_ATTRIBUTE_NORMAL);
    for (const std::wstring& file : {programFile_, appDataFile_, appDataFolder_ + L"other.txt"})
      ::DeleteFileW(file.c_str());
    for (const std::wstring& folder :
         {appDataFolder_, root_ + L"\\appdata", root_ + L"\\prog", root_})
      ::RemoveDirectoryW(folder.c_str());
  }
  SettingsStore Store() const { return SettingsStore(programFile_, appDataFile_); }
  static bool Exists(const std::wstring& path) {
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
  }
  static std::string Contents(const std::wstring& path) {
    std::ifstream in(win::Narrow(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void Put(const std::wstring& path, const std::string& bytes) {
    std::ofstream(win::Narrow(path), std::ios::binary) << bytes;
  }

  std::wstring root_, programFile_, appDataFolder_, appDataFile_;
};

Settings Changed() {
  Settings s;
  s.language = Language::English;
  s.mouseCoords = true;
  s.iconBar = true;
  s.stdMenuBar = false;
  s.miniInfo = true;
  s.skin = "Graphite";
  return s;
}

TEST_F(SettingsFolders, TheApplicationDataFolderIsAPPDATAWhileThatIsAFolderElseTheShells) {
  wchar_t saved[MAX_PATH] = {};
  const DWORD savedLength = ::GetEnvironmentVariableW(L"APPDATA", saved, MAX_PATH);
  ::SetEnvironmentVariableW(L"APPDATA", nullptr);
  const std::wstring shells = ApplicationDataFolder();
  ASSERT_FALSE(shells.empty()) << "the shell knows the folder without the variable";
  ::SetEnvironmentVariableW(L"APPDATA", (root_ + L"\\prog").c_str());
  EXPECT_EQ(ApplicationDataFolder(), root_ + L"\\prog");
  ::SetEnvironmentVariableW(L"APPDATA", (root_ + L"\\missing").c_str());
  EXPECT_EQ(ApplicationDataFolder(), shells) << "a folder that is not there is not taken";
  ::SetEnvironmentVariableW(L"APPDATA", programFile_.c_str());
  Put(programFile_, "x");
  EXPECT_EQ(ApplicationDataFolder(), shells) << "nor is a file";
  ::SetEnvironmentVariableW(L"APPDATA", savedLength ? saved : nullptr);
}

TEST_F(SettingsFolders, LocationsRoundTripAndCleanUp) {
  SettingsStore first = Store();
  first.DetectLocation();
  EXPECT_EQ(first.Location(), SettingsLocation::None);
  EXPECT_EQ(first.LoadSettings(), StartWithoutSettingsFile());

  // Choosing the application-data location creates its folder and writes at once.
  WindowPlacementRecord placement;
  placement.normal = {10, 20, 610, 520};
  auto result = first.ChooseLocation(SettingsLocation::AppData, Changed(), placement);
  EXPECT_TRUE(result.written);
  EXPECT_TRUE(Exists(appDataFile_));
  EXPECT_FALSE(Exists(appDataFile_ + L".new"));

  SettingsStore second = Store();
  second.DetectLocation();
  EXPECT_EQ(second.Location(), SettingsLocation::AppData);
  EXPECT_EQ(second.LoadSettings(), Changed());
  EXPECT_EQ(second.LoadPlacement(), placement);

  // A program-folder file wins over the other when both exist.
  Put(programFile_, "[Settings]\r\nLanguage=German\r\nSkin=Sand\r\n");
  SettingsStore third = Store();
  third.DetectLocation();
  EXPECT_EQ(third.Location(), SettingsLocation::ProgramFolder);
  EXPECT_EQ(third.LoadSettings().skin, "Sand");

  // "Don't save" removes both; files of others in the folder stay.
  Put(appDataFolder_ + L"other.txt", "not ours");
  result = third.ChooseLocation(SettingsLocation::None, Changed(), placement);
  EXPECT_TRUE(result.programFolderFileRemoved);
  EXPECT_TRUE(result.appDataFolderRemoved);
  EXPECT_FALSE(Exists(programFile_));
  EXPECT_FALSE(Exists(appDataFile_));
  EXPECT_TRUE(Exists(appDataFolder_ + L"other.txt"));
  EXPECT_FALSE(third.SavesSettings());
  EXPECT_TRUE(third.SaveAtClose(Changed(), placement));
  EXPECT_FALSE(Exists(programFile_));
  EXPECT_FALSE(Exists(appDataFile_));

  // The checked entry clicked again: saving ends, nothing is written at close.
  SettingsStore fourth = Store();
  fourth.ChooseLocation(SettingsLocation::ProgramFolder, Changed(), std::nullopt);
  EXPECT_TRUE(Exists(programFile_));
  fourth.ChooseLocation(SettingsLocation::ProgramFolder, Changed(), std::nullopt);
  EXPECT_EQ(fourth.Location(), SettingsLocation::None);
  EXPECT_FALSE(Exists(programFile_));
  fourth.SaveAtClose(Changed(), std::nullopt);
  EXPECT_FALSE(Exists(programFile_));
}

TEST_F(SettingsFolders, SavingKeepsForeignSectionsAndRereadsDamagedFiles) {
  struct Case {
    const char* name;
    std::string bytes;
    Settings expected;
  };
  Settings english;
  english.language = Language::English;
  std::string garbage(4096, '\0');
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>((i * 131 + 7) % 256);
  const Case cases[] = {
      {"binary garbage", garbage, Settings{}},
      {"a megabyte line",
       "[Settings]\r\nLanguage=English\r\nSkin=" + std::string(1 << 20, 'y') + "\r\n", english},
      {"no Settings section", "[frmQuilbo]\r\nNormPos=1,2,3,4\r\n", Settings{}},
      {"values out of range",
       "[Settings]\r\nLanguage=Latin\r\nStdMenuBar=7\r\nSkin=Nonexistent\r\n",
       [] {
         Settings s;
         s.stdMenuBar = false;
         s.skin = "Nonexistent";
         return s;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Put(programFile_, c.bytes);
    SettingsStore store = Store();
    store.DetectLocation();
    ASSERT_EQ(store.Location(), SettingsLocation::ProgramFolder);
    EXPECT_EQ(store.LoadSettings(), c.expected);
    // Saving over a damaged file gives a clean one that reads back.
    ASSERT_TRUE(store.SaveAtClose(Changed(), std::nullopt));
    EXPECT_EQ(store.LoadSettings(), Changed());
  }
  Put(programFile_, "[Mine]\r\nKeep=this\r\n[Settings]\r\nSkin=Sand\r\n");
  SettingsStore store = Store();
  store.DetectLocation();
  ASSERT_TRUE(store.SaveAtClose(Changed(), std::nullopt));
  const std::string text = Contents(programFile_);
  EXPECT_NE(text.find("[Mine]\r\nKeep=this\r\n"), std::string::npos);
  EXPECT_NE(text.find("Skin=Graphite"), std::string::npos);
  EXPECT_EQ(text.find("Skin=Sand"), std::string::npos);
}

// Ways a settings file can refuse a write while the old one stays readable.
// Wine ignores a folder's read-only attribute (as Windows does) and does not
// enforce ACLs, so a folder that refuses new files is made with Linux's
// immutable flag, which stops even root; the program sees the failure as on
// Windows: the temporary file beside the target cannot be created.
struct Refusal {
  const char* name;
  bool (*lock)(const std::wstring& file);
  void (*unlock)(const std::wstring& file);
  // Some desks cannot make a folder refuse files (no immutable flag on the
  // file system, or root ignoring permissions); the case is then reported and
  // left out rather than failed.
  bool mayBeUnavailable;
};

std::wstring FolderOf(const std::wstring& file) { return file.substr(0, file.rfind(L'\\')); }

bool FolderRefusesNewFiles(const std::wstring& folder) {
  const std::wstring probe = folder + L"\\probe.tmp";
  HANDLE file = ::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return true;
  ::CloseHandle(file);
  ::DeleteFileW(probe.c_str());
  return false;
}

constexpr Refusal kRefusals[] = {
    {"read-only file",
     [](const std::wstring& file) {
       return ::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY) != FALSE;
     },
     [](const std::wstring& file) { ::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL); },
     false},
    {"folder that refuses new files",
     [](const std::wstring& file) {
       // The immutable flag stops even root; without it (not root, or a file
       // system that lacks the flag) permissions do the same for other users.
       const std::string folder = test::UnixPath(FolderOf(file));
       if (folder.empty()) return false;
       if (!test::RunUnixCommand("chattr +i '" + folder + "'").has_value())
         test::RunUnixCommand("chmod a-w '" + folder + "'");
       return FolderRefusesNewFiles(FolderOf(file));
     },
     [](const std::wstring& file) {
       const std::string folder = test::UnixPath(FolderOf(file));
       test::RunUnixCommand("chattr -i '" + folder + "'");
       test::RunUnixCommand("chmod u+w '" + folder + "'");
     },
     true},
};

TEST_F(SettingsFolders, AFailedWriteKeepsTheOldFileAndSaysSoOnce) {
  const std::string old = "[Settings]\r\nLanguage=English\r\nSkin=Sand\r\n";
  for (const Refusal& refusal : kRefusals) {
    SCOPED_TRACE(refusal.name);
    Put(programFile_, old);
    // Unlocked on every way out, so the folder can be removed afterwards.
    struct Unlock {
      const Refusal& refusal;
      const std::wstring& file;
      ~Unlock() { refusal.unlock(file); }
    } unlockAtEnd{refusal, programFile_};
    if (!refusal.lock(programFile_)) {
      ASSERT_TRUE(refusal.mayBeUnavailable);
      std::printf("%s: cannot be made on this desk, case left out\n", refusal.name);
      continue;
    }
    SettingsStore store = Store();
    store.DetectLocation();
    EXPECT_FALSE(store.SaveAtClose(Changed(), std::nullopt));
    EXPECT_EQ(Contents(programFile_), old);
    std::optional<std::wstring> message = store.TakeWriteFailureMessage();
    ASSERT_TRUE(message.has_value());
    EXPECT_NE(message->find(programFile_), std::wstring::npos);
    // The second failure of the run says nothing more.
    EXPECT_FALSE(store.SaveAtClose(Changed(), std::nullopt));
    EXPECT_FALSE(store.TakeWriteFailureMessage().has_value());
    EXPECT_EQ(store.LoadSettings().skin, "Sand");
    // Nothing beside the file was left behind.
    WIN32_FIND_DATAW found{};
    HANDLE search = ::FindFirstFileW((FolderOf(programFile_) + L"\\*").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    std::vector<std::wstring> names;
    do {
      if (found.cFileName[0] != L'.') names.push_back(found.cFileName);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    EXPECT_EQ(names, std::vector<std::wstring>{L"Quilbo.ini"});
  }
}

TEST(Tray, IconMenuShowAndQuitWhereTheDeskHasANotificationArea) {
  int shown = 0, quit = 0;
  TrayIcon tray({[&] { ++shown; }, [&] { ++quit; }});
  HICON icon = ::LoadIconW(nullptr, IDI_APPLICATION);
  const bool present = TrayIcon::IsTrayPresent();
  std::printf("notification area on this desk: %s\n", present ? "yes" : "no");
  EXPECT_EQ(tray.Show(icon), present);
  EXPECT_EQ(tray.Shown(), present);

  // The menu in both languages, German captions beginning with a blank.
  wchar_t caption[64];
  for (Language language : {Language::German, Language::English}) {
    win::SwitchLanguage(language);
    for (auto [command, key] :
         {std::pair{TrayIcon::kShowCommand, "TrayShow"}, {TrayIcon::kQuitCommand, "TrayQuit"}}) {
      ASSERT_GT(::GetMenuStringW(tray.Menu(), command, caption, 64, MF_BYCOMMAND), 0);
      EXPECT_EQ(win::Narrow(caption), texts::kMainWindow.Text(key, language));
    }
  }
  win::SwitchLanguage(Language::German);

  // A click on the icon and the two menu entries reach the actions.
  ::SendMessageW(tray.hwnd(), TrayIcon::kNotifyMessage, 1, WM_LBUTTONUP);
  ::SendMessageW(tray.hwnd(), WM_COMMAND, TrayIcon::kShowCommand, 0);
  ::SendMessageW(tray.hwnd(), WM_COMMAND, TrayIcon::kQuitCommand, 0);
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(quit, 1);

  // Minimise to the tray hides the window; restoring shows it in front.
  HWND window = ::CreateWindowExW(0, L"STATIC", L"tray target", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                  100, 100, 300, 200, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(window);
  tray.MinimizeToTray(window);
  EXPECT_FALSE(::IsWindowVisible(window));
  tray.RestoreFromTray(window);
  EXPECT_TRUE(::IsWindowVisible(window));
  EXPECT_FALSE(::IsIconic(window));
  ::DestroyWindow(window);
}

TEST(AppIcon, AnIconFileBesideTheProgramReplacesTheIcon) {
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  const std::wstring exe = std::wstring(temp) + L"quilbo-icon-test.exe";
  const std::wstring ico = std::wstring(temp) + L"quilbo-icon-test.ICO";
  ::DeleteFileW(ico.c_str());
  EXPECT_FALSE(LoadCustomAppIcon(exe).large);
  // Not an icon: the built-in one stays.
  std::ofstream(win::Narrow(ico), std::ios::binary) << "not an icon at all";
  EXPECT_FALSE(LoadCustomAppIcon(exe).large);
  // A 16x16 32-bit icon file of our own.
  std::string file;
  auto put16 = [&](uint16_t v) { file.append(reinterpret_cast<const char*>(&v), 2); };
  auto put32 = [&](uint32_t v) { file.append(reinterpret_cast<const char*>(&v), 4); };
  put16(0), put16(1), put16(1);
  file += std::string("\x10\x10\x00\x00", 4);
  put16(1), put16(32), put32(40 + 16 * 16 * 4 + 16 * 4), put32(22);
  put32(40), put32(16), put32(32), put16(1), put16(32), put32(0), put32(0), put32(0), put32(0),
      put32(0), put32(0);
  for (int i = 0; i < 16 * 16; ++i) put32(0xFF2040C0);
  file += std::string(16 * 4, '\0');
  std::ofstream(win::Narrow(ico), std::ios::binary | std::ios::trunc) << file;
  AppIcons icons = LoadCustomAppIcon(exe);
  EXPECT_TRUE(icons.large);
  EXPECT_TRUE(icons.small);
  ::DeleteFileW(ico.c_str());
}

// The client area as the window paints it, through WM_PRINTCLIENT.
COLORREF PixelOf(HWND window, int x, int y) {
  RECT client{};
  ::GetClientRect(window, &client);
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, client.right, client.bottom);
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  ::SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
  COLORREF pixel = ::GetPixel(dc, x, y);
  ::SelectObject(dc, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
  ::ReleaseDC(nullptr, screen);
  return pixel;
}

TEST(AboutBox, DrawnInEverySkinAndScrolling) {
  std::unique_ptr<AboutBox> box = AboutBox::Create(nullptr, ::LoadIconW(nullptr, IDI_APPLICATION));
  ASSERT_TRUE(box);
  wchar_t caption[64];
  ::GetWindowTextW(box->hwnd(), caption, 64);
  EXPECT_FALSE(std::wstring(caption).empty());
  RECT client{};
  ::GetClientRect(box->hwnd(), &client);
  for (size_t i = 0; i < BuiltInSkins().size(); ++i) {
    win::SwitchSkin(static_cast<int>(i));
    const SkinColors& c = BuiltInSkins()[i].colors;
    SCOPED_TRACE(BuiltInSkins()[i].description);
    // The face beside the OK button, and the inside of the scrolling list.
    EXPECT_EQ(PixelOf(box->hwnd(), 4, client.bottom - 4), win::ToColorRef(c.face));
    EXPECT_EQ(
        PixelOf(box->hwnd(), client.right / 2 - 2 * client.right / 5, client.bottom * 140 / 302),
        win::ToColorRef(c.window));
  }
  win::SwitchSkin(kStandardSkin);
  ::ShowWindow(box->hwnd(), SW_SHOW);
  test::PumpMessagesFor(450);
  EXPECT_GT(box->ScrollOffset(), 0);
  // Escape and OK close it.
  ::SendMessageW(box->hwnd(), WM_COMMAND, IDCANCEL, 0);
  EXPECT_FALSE(::IsWindowVisible(box->hwnd()));
}

// Every line speaks the interface language, and the memory figure is the
// whole kilobytes grouped as the user's locale groups them.
TEST(AboutBox, TextsInBothLanguagesAndTheMemoryGroupedByTheLocale) {
  MEMORYSTATUSEX memory{};
  memory.dwLength = sizeof memory;
  ASSERT_TRUE(::GlobalMemoryStatusEx(&memory));
  const std::wstring figure = FormatKilobytes(static_cast<double>(memory.ullTotalPhys) / 1024.0);
  struct Case {
    Language language;
    const wchar_t* caption;
    const wchar_t* system;
    const wchar_t* memory;
    const wchar_t* heading;
  } cases[] = {
      {Language::German, L"\u00dcber Quilbo", L"Betriebssystem: ", L"Arbeitsspeicher: ",
       L"In Quilbo verwendete Komponenten:"},
      {Language::English, L"About Quilbo", L"OS Version: ", L"Physical Memory: ",
       L"Components/units used in Quilbo:"},
  };
  for (const Case& c : cases) {
    win::SwitchLanguage(c.language);
    std::unique_ptr<AboutBox> box = AboutBox::Create(nullptr, nullptr);
    ASSERT_TRUE(box);
    wchar_t caption[64] = {};
    ::GetWindowTextW(box->hwnd(), caption, 64);
    EXPECT_STREQ(caption, c.caption);
    const std::vector<std::wstring> lines = box->ShownLines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_TRUE(lines[3].starts_with(c.system)) << win::Narrow(lines[3]);
    EXPECT_EQ(lines[4], c.memory + figure + L" KB");
    EXPECT_EQ(box->ListLines().front(), c.heading);
  }
  win::SwitchLanguage(Language::German);
  // The figure itself: groups of three (the locales here group so), and no
  // group of more than three digits anywhere.
  size_t run = 0, longest = 0;
  for (wchar_t ch : figure) {
    run = (ch >= L'0' && ch <= L'9') ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  EXPECT_LE(longest, 3u) << win::Narrow(figure);
}

TEST(AboutBox, MemoryFigureKeepsAtMostTwoDecimals) {
  // Thousands grouped by the locale, no decimals left on a whole number.
  const std::wstring whole = FormatKilobytes(1048576.0);
  EXPECT_TRUE(whole.starts_with(L"1")) << win::Narrow(whole);
  EXPECT_TRUE(whole.ends_with(L"048" + whole.substr(whole.size() - 4, 1) + L"576"))
      << win::Narrow(whole);
  EXPECT_EQ(FormatKilobytes(12.5).back(), L'5');
  EXPECT_EQ(FormatKilobytes(12.0), L"12");
}

}  // namespace
}  // namespace quilbo::settings
