// The main window and its settings file: the options it was given come back
// as they went in, the location entries write and remove the files, and a
// close writes what the window shows.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "inspector/object_inspector.h"
#include "portable/skins.h"
#include "settings/settings_file.h"
#include "tools/icon_bar.h"
#include "win/language_switch.h"
#include "win/skin_switch.h"

namespace quilbo {
namespace {

// Any result other than INVALID_FILE_ATTRIBUTES counts, so a folder of that name would also count
// as existing.
bool Exists(const std::wstring& path) {
  return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

class MainWindowSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    // The process id keeps parallel runs apart, and the trailing backslash lets file names be
    // appended directly.
    folder_ = std::wstring(temp) + L"quilbo_main_settings_" +
              std::to_wstring(::GetCurrentProcessId()) + L"\\";
    ::CreateDirectoryW(folder_.c_str(), nullptr);
    programFile_ = folder_ + L"Quilbo.ini";
    // This file lies in an "appdata" subfolder; TearDown deletes the files before removing that
    // subfolder and then the folder, since RemoveDirectoryW only removes empty folders.
    appDataFile_ = folder_ + L"appdata\\Quilbo.ini";
    store_ = std::make_unique<settings::SettingsStore>(programFile_, appDataFile_);
    store_->DetectLocation();
    win::SwitchLanguage(Language::German);
    TfrmQuilbo::RegisterClass();
    ASSERT_TRUE(window_.Create());
    window_.UseSettings(store_.get());
    window_.SetMessageSink([this](const std::wstring& message) { messages_.push_back(message); });
  }
  void TearDown() override {
    if (window_.hwnd()) ::DestroyWindow(window_.hwnd());
    // Language and skin are process-wide, as CurrentLanguage shows, so both are set back for the
    // next test.
    win::SwitchLanguage(Language::German);
    win::SwitchSkin(kStandardSkin);
    ::DeleteFileW(programFile_.c_str());
    ::DeleteFileW(appDataFile_.c_str());
    ::RemoveDirectoryW((folder_ + L"appdata").c_str());
    ::RemoveDirectoryW(folder_.c_str());
  }

  std::wstring folder_, programFile_, appDataFile_;
  std::unique_ptr<settings::SettingsStore> store_;
  std::vector<std::wstring> messages_;
  // Declared after store_, window_ is destroyed before it, so the store the window was given
  // outlives the window.
  TfrmQuilbo window_;
};

TEST_F(MainWindowSettings, OptionsGivenAtStartAreTheOptionsKept) {
  // A mix of true and false values, so a setting that is dropped or read from the wrong field
  // shows in the comparison with CurrentSettings.
  Settings loaded;
  loaded.language = Language::English;
  loaded.mouseCoords = true;
  loaded.statusBar = false;
  loaded.iconBar = true;
  loaded.treeInColumns = true;
  loaded.smallToolbarIcons = true;
  loaded.miniInfo = true;
  loaded.stdMenuBar = false;
  loaded.listsMenuBar = true;
  window_.ApplySettings(loaded);
  EXPECT_EQ(CurrentLanguage(), Language::English);
  // statusBar false must hide the status bar at once.
  EXPECT_FALSE(::IsWindowVisible(window_.StatusBar()));
  EXPECT_EQ(window_.CurrentSettings(), loaded);

  // The skin chosen by command reaches CurrentSettings too.
  ASSERT_TRUE(window_.RunCommand(ids::LastSkinCommand));
  EXPECT_EQ(window_.CurrentSettings().skin, "Ember");
}

TEST_F(MainWindowSettings, LocationEntriesWriteAndTheCheckedOneStopsSaving) {
  EXPECT_TRUE(window_.CommandEnabled(ids::SettingsBesideProgramCommand));
  // Choosing the program folder writes the file at once and moves the store's location there.
  ASSERT_TRUE(window_.RunCommand(ids::SettingsBesideProgramCommand));
  EXPECT_TRUE(Exists(programFile_));
  EXPECT_EQ(store_->Location(), SettingsLocation::ProgramFolder);

  // Moving to the application data file removes the program folder's file, and that removal is the
  // one message reported.
  ASSERT_TRUE(window_.RunCommand(ids::SettingsInAppDataCommand));
  EXPECT_FALSE(Exists(programFile_));
  EXPECT_TRUE(Exists(appDataFile_));
  ASSERT_EQ(messages_.size(), 1u) << "the program folder's file was removed";

  // The checked entry again: both gone, nothing written at close.
  ASSERT_TRUE(window_.RunCommand(ids::SettingsInAppDataCommand));
  EXPECT_EQ(store_->Location(), SettingsLocation::None);
  EXPECT_FALSE(Exists(appDataFile_));
  ::SendMessageW(window_.hwnd(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(Exists(programFile_));
  EXPECT_FALSE(Exists(appDataFile_));
}

TEST_F(MainWindowSettings, CloseWritesWhatTheWindowShows) {
  // A location is chosen first so the close has a file to write.
  ASSERT_TRUE(window_.RunCommand(ids::SettingsBesideProgramCommand));
  ASSERT_TRUE(window_.RunCommand(ids::TreeInColumnsCommand));
  ASSERT_TRUE(window_.RunCommand(ids::EnglishCommand));
  ::SendMessageW(window_.hwnd(), WM_CLOSE, 0, 0);
  // A second store on the same paths reads back what the close wrote, apart from the window's own
  // store.
  settings::SettingsStore reread(programFile_, appDataFile_);
  reread.DetectLocation();
  const Settings stored = reread.LoadSettings();
  EXPECT_TRUE(stored.treeInColumns);
  EXPECT_EQ(stored.language, Language::English);
  // The close also stores the window's placement.
  EXPECT_TRUE(reread.LoadPlacement().has_value());
}

// The layered attributes as the system keeps them: 255 stands for a window
// that is not layered at all.
int AlphaOf(HWND window) {
  if (!(::GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYERED)) return 255;
  BYTE alpha = 0;
  DWORD flags = 0;
  // -1 marks a layered window whose attributes cannot be read or carry no alpha flag, a value no
  // real alpha takes.
  if (!::GetLayeredWindowAttributes(window, nullptr, &alpha, &flags) || !(flags & LWA_ALPHA))
    return -1;
  return alpha;
}

TEST_F(MainWindowSettings, OpacityReachesTheMainWindowAndTheInspector) {
  TfrmOI inspector;
  TfrmOI::Host host;
  host.mainWindow = window_.hwnd();
  ASSERT_TRUE(inspector.Create(host));
  window_.SetInspector(&inspector);
  struct Case {
    unsigned command;
    int alpha;
  };
  // Opaque last, after a layered value, so it must take the layering away.
  for (const Case& c : {Case{ids::Opacity90Command, 229}, Case{ids::Opacity80Command, 204},
                        Case{ids::Opacity50Command, 127}, Case{ids::Opacity40Command, 102},
                        Case{ids::OpaqueCommand, 255}}) {
    // Each expected alpha is the percentage in the command's name times 255, rounded down: 0.9 ×
    // 255 = 229.5 gives 229 and 0.5 × 255 = 127.5 gives 127.
    SCOPED_TRACE(c.alpha);
    ASSERT_TRUE(window_.RunCommand(c.command));
    EXPECT_EQ(AlphaOf(window_.hwnd()), c.alpha);
    EXPECT_EQ(AlphaOf(inspector.hwnd()), c.alpha);
  }
  // The inspector is a local and window_ outlives it, so the window lets go of it first.
  window_.SetInspector(nullptr);
}

TEST_F(MainWindowSettings, AnInspectorMadeAfterTheOpacityWasChosenTakesIt) {
  TfrmOI inspector;
  // The maker builds the inspector only when the window asks for it and gives nullptr if creation
  // fails.
  window_.SetInspectorMaker([&]() -> TfrmOI* {
    TfrmOI::Host host;
    host.mainWindow = window_.hwnd();
    return inspector.Create(host) ? &inspector : nullptr;
  });
  ASSERT_TRUE(window_.RunCommand(ids::Opacity50Command));
  // No inspector exists when the opacity is chosen, so it must take the value on creation.
  ASSERT_EQ(inspector.hwnd(), nullptr);
  ASSERT_TRUE(window_.RunCommand(ids::ObjectInspectorCommand));
  ASSERT_NE(inspector.hwnd(), nullptr);
  EXPECT_EQ(AlphaOf(inspector.hwnd()), 127);
  // Opaque again, and detached before the local inspector ends.
  ASSERT_TRUE(window_.RunCommand(ids::OpaqueCommand));
  window_.SetInspector(nullptr);
}

bool CheckedInMenu(HWND window, unsigned id) {
  return (::GetMenuState(::GetMenu(window), id, MF_BYCOMMAND) & MF_CHECKED) != 0;
}

// A click on the checked transparency entry applies its value again and
// takes its check mark away; no entry is checked then.
TEST_F(MainWindowSettings, TheCheckedTransparencyEntryClickedAgainLosesItsMark) {
  const unsigned entries[] = {ids::OpaqueCommand, ids::Opacity90Command, ids::Opacity80Command,
                              ids::Opacity50Command, ids::Opacity40Command};
  auto checkedEntries = [&] {
    std::vector<unsigned> checked;
    for (unsigned id : entries)
      if (CheckedInMenu(window_.hwnd(), id)) checked.push_back(id);
    return checked;
  };
  // At start only the opaque entry is checked.
  EXPECT_EQ(checkedEntries(), std::vector<unsigned>{ids::OpaqueCommand});
  ASSERT_TRUE(window_.RunCommand(ids::Opacity50Command));
  EXPECT_EQ(checkedEntries(), std::vector<unsigned>{ids::Opacity50Command});
  ::SetLayeredWindowAttributes(window_.hwnd(), 0, 200, LWA_ALPHA);
  ASSERT_TRUE(window_.RunCommand(ids::Opacity50Command));
  EXPECT_TRUE(checkedEntries().empty());
  EXPECT_EQ(AlphaOf(window_.hwnd()), 127) << "the value is applied again";
  // A third click checks the entry again.
  ASSERT_TRUE(window_.RunCommand(ids::Opacity50Command));
  EXPECT_EQ(checkedEntries(), std::vector<unsigned>{ids::Opacity50Command});
  ASSERT_TRUE(window_.RunCommand(ids::OpaqueCommand));
}

// A stored IconBar=1 is the check mark at start: the bar shows with the next
// chosen window, not empty at once.
TEST_F(MainWindowSettings, TheStoredIconBarShowsWithTheNextChosenWindow) {
  Settings loaded;
  loaded.iconBar = true;
  window_.ApplySettings(loaded);
  EXPECT_TRUE(CheckedInMenu(window_.hwnd(), ids::IconBarCommand));
  // Passes when the bar does not exist yet or exists hidden.
  EXPECT_TRUE(!window_.IconBarWindow() || !::IsWindowVisible(window_.IconBarWindow()->hwnd()));
  ::ShowWindow(window_.hwnd(), SW_SHOWNA);
  HWND target = ::CreateWindowExW(0, L"STATIC", L"chosen", WS_POPUP, 0, 0, 10, 10, nullptr,
                                  nullptr, ::GetModuleHandleW(nullptr), nullptr);
  // Choosing a window is what shows the bar.
  window_.SelectWindow(target);
  ASSERT_NE(window_.IconBarWindow(), nullptr);
  EXPECT_TRUE(::IsWindowVisible(window_.IconBarWindow()->hwnd()));
  ::DestroyWindow(target);
}

// ObjectInfos=1 brings the inspector back once the window stands where its
// placement puts it, docked at its right edge; "Objekt Inspector" is checked
// exactly while the inspector shows.
TEST_F(MainWindowSettings, TheInspectorKeptOpenComesBackDockedAndItsEntryShowsIt) {
  TfrmOI inspector;
  window_.SetInspectorMaker([&]() -> TfrmOI* {
    TfrmOI::Host host;
    host.mainWindow = window_.hwnd();
    return inspector.Create(host) ? &inspector : nullptr;
  });
  Settings loaded;
  loaded.objectInfos = true;
  window_.ApplySettings(loaded);
  // The stored placement moves the window after the settings, as at start.
  ::SetWindowPos(window_.hwnd(), nullptr, 20, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ::ShowWindow(window_.hwnd(), SW_SHOWNA);
  ::SendMessageW(window_.hwnd(), WM_AFTERCREATE, 0, 0);
  // The inspector exists and shows only after the window has moved and WM_AFTERCREATE has arrived.
  ASSERT_NE(inspector.hwnd(), nullptr);
  ASSERT_TRUE(::IsWindowVisible(inspector.hwnd()));
  RECT main{}, docked{};
  ::GetWindowRect(window_.hwnd(), &main);
  ::GetWindowRect(inspector.hwnd(), &docked);
  // Docked means its left edge lies on the main window's right edge, at the same top.
  EXPECT_EQ(docked.left, main.right);
  EXPECT_EQ(docked.top, main.top);
  // Check marks are refreshed before the menu is read.
  window_.UpdateCommandStates();
  EXPECT_TRUE(CheckedInMenu(window_.hwnd(), ids::ObjectInspectorCommand));
  EXPECT_TRUE(window_.CurrentSettings().objectInfos);

  // The command hides the inspector, which clears both the check mark and objectInfos.
  ASSERT_TRUE(window_.RunCommand(ids::ObjectInspectorCommand));
  EXPECT_FALSE(::IsWindowVisible(inspector.hwnd()));
  EXPECT_FALSE(CheckedInMenu(window_.hwnd(), ids::ObjectInspectorCommand));
  EXPECT_FALSE(window_.CurrentSettings().objectInfos);
  window_.SetInspector(nullptr);
}

}  // namespace
}  // namespace quilbo
