// The main window's settings file, skins, tray icon, application icon, About
// box and window search: what reaches it from the settings and tools pieces.
#include <windows.h>
// after windows.h
#include <commctrl.h>

#include "app/main_window.h"
#include "app/window_views.h"
#include "core/system_facts.h"
#include "inspector/object_inspector.h"
#include "portable/skins.h"
#include "portable/texts/texts.h"
#include "settings/about_box.h"
#include "settings/app_icon.h"
#include "settings/settings_file.h"
#include "settings/tray_icon.h"
#include "settings/window_placement.h"
#include "tools/window_search.h"
#include "win/language_switch.h"
#include "win/unicode.h"

namespace quilbo {

namespace {

// Looks up a main-window text by its key and widens it for the wide Windows calls and Say.
std::wstring MainText(const char* key) { return win::Widen(texts::kMainWindow.Text(key)); }

// The View menu's options as the settings file names them.
struct StoredOption {
  ViewOption option;
  // A pointer to one bool member of Settings, read and written through .* so that a single row
  // serves loading, applying and saving alike.
  bool Settings::*field;
};
// PresetSettings, ApplySettings and CurrentSettings all walk this table, so an option added here
// is loaded, applied and saved without further code.
constexpr StoredOption kStoredOptions[] = {
    {ViewOption::MouseCoordinates, &Settings::mouseCoords},
    {ViewOption::StatusBar, &Settings::statusBar},
    {ViewOption::StandardToolbar, &Settings::stdMenuBar},
    {ViewOption::ListToolbar, &Settings::listsMenuBar},
    {ViewOption::TreeInColumns, &Settings::treeInColumns},
    {ViewOption::SmallToolbarIcons, &Settings::smallToolbarIcons},
    {ViewOption::InfoInCaption, &Settings::miniInfo},
    {ViewOption::IconBar, &Settings::iconBar},
    {ViewOption::LiveDesktop, &Settings::liveDesktop},
};

}  // namespace

void TfrmQuilbo::PresetSettings(const Settings& loaded) {
  // The language is switched only when the loaded one differs from the current one.
  if (loaded.language != CurrentLanguage()) win::SwitchLanguage(loaded.language);
  // Only the state's flags are set here; the controls follow in ApplySettings through ApplyOption.
  for (const StoredOption& stored : kStoredOptions)
    state_.SetOption(stored.option, loaded.*stored.field);
}

void TfrmQuilbo::ApplySettings(const Settings& loaded) {
  // The flag is set for the loop of ApplyOption calls below and cleared just before the one
  // UpdateCommandStates at the end.
  commandStatesDeferred_ = true;
  PresetSettings(loaded);
  // The icon bar's option is only its check mark now: the bar shows with the
  // next chosen window.
  for (const StoredOption& stored : kStoredOptions)
    if (stored.option != ViewOption::IconBar) ApplyOption(stored.option);
  commandStatesDeferred_ = false;
  // The inspector comes back once the window stands where the placement puts
  // it, so that it docks there (WM_AFTERCREATE).
  reopenInspector_ = loaded.objectInfos;
  UpdateCommandStates();
}

bool TfrmQuilbo::InspectorShown() const {
  // An inspector that exists but is hidden counts as not shown, so the settings store it as
  // closed.
  return inspector_ && inspector_->hwnd() && ::IsWindowVisible(inspector_->hwnd());
}

void TfrmQuilbo::ReopenInspectorAtStart() {
  if (!reopenInspector_) return;
  // Cleared first, so the inspector is reopened at most once after start.
  reopenInspector_ = false;
  // ToggleInspector is called only when the inspector is not shown, since toggling a shown one
  // would hide it.
  if (!InspectorShown()) ToggleInspector();
}

Settings TfrmQuilbo::CurrentSettings() const {
  Settings current;
  current.language = CurrentLanguage();
  for (const StoredOption& stored : kStoredOptions)
    current.*stored.field = state_.Option(stored.option);
  current.objectInfos = InspectorShown();
  current.skin = SkinSettingName(win::CurrentSkinIndex());
  return current;
}

void TfrmQuilbo::ChooseSettingsLocation(SettingsLocation clicked) {
  if (!settingsStore_) return;
  // The current settings and window placement go along so that the file at the chosen location can
  // hold them.
  const auto result = settingsStore_->ChooseLocation(clicked, CurrentSettings(),
                                                     settings::CapturePlacement(hwnd()));
  if (result.programFolderFileRemoved) Say(MainText("IDS_172"));
  if (result.appDataFolderRemoved) Say(MainText("IDS_173"));
  // A write failure's message is fetched only when nothing was written; without a message nothing
  // is said.
  if (!result.written)
    if (auto message = settingsStore_->TakeWriteFailureMessage()) Say(*message);
  UpdateCommandStates();
}

void TfrmQuilbo::SaveSettingsAtClose() {
  // Nothing is saved without a store or when the store keeps no settings.
  if (!settingsStore_ || !settingsStore_->SavesSettings()) return;
  // A successful save returns quietly; on failure the store's message, if any, is shown in a
  // message box.
  if (settingsStore_->SaveAtClose(CurrentSettings(), settings::CapturePlacement(hwnd()))) return;
  if (auto message = settingsStore_->TakeWriteFailureMessage())
    ::MessageBoxW(hwnd(), message->c_str(), L"Quilbo", MB_OK | MB_ICONWARNING);
}

void TfrmQuilbo::ChooseSkin(int index) {
  // The tree is drawn again from scratch in the new colours.
  SelectWindow(nullptr);
  win::SwitchSkin(index);
  UpdateCommandStates();
}

void TfrmQuilbo::ApplySkin() {
  const Skin& skin = win::CurrentSkin();
  win::ApplySkinToFrame(hwnd(), skin);
  if (views_) views_->ApplySkin();
  if (statusBar_)
    ::SendMessageW(statusBar_, SB_SETBKCOLOR, 0,
                   static_cast<LPARAM>(win::ToColorRef(skin.colors.face)));
  if (rebar_) {
    ::SendMessageW(rebar_, RB_SETBKCOLOR, 0,
                   static_cast<LPARAM>(win::ToColorRef(skin.colors.face)));
    ::SendMessageW(rebar_, RB_SETTEXTCOLOR, 0,
                   static_cast<LPARAM>(win::ToColorRef(skin.colors.faceText)));
  }
  ::RedrawWindow(hwnd(), nullptr, nullptr,
                 RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
}

void TfrmQuilbo::SetUpIconAndTray() {
  appIcons_ = std::make_unique<settings::AppIcons>(settings::LoadCustomAppIcon(GetOwnExePath()));
  if (appIcons_->large)
    ::SendMessageW(hwnd(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(appIcons_->large.get()));
  if (appIcons_->small)
    ::SendMessageW(hwnd(), WM_SETICON, ICON_SMALL,
                   reinterpret_cast<LPARAM>(appIcons_->small.get()));
  // The tray icon comes from the custom small icon, else the window's small icon, else its class's
  // small icon; it may still be null.
  HICON icon = appIcons_->small
                   ? appIcons_->small.get()
                   : reinterpret_cast<HICON>(::SendMessageW(hwnd(), WM_GETICON, ICON_SMALL, 0));
  if (!icon) icon = reinterpret_cast<HICON>(::GetClassLongPtrW(hwnd(), GCLP_HICONSM));
  // Without a tray, tray_ stays empty and MinimizeToTray returns false.
  if (!settings::TrayIcon::IsTrayPresent()) return;
  tray_ = std::make_unique<settings::TrayIcon>(
      settings::TrayIcon::Actions{[this] { tray_->RestoreFromTray(hwnd()); },
                                  [this] { ::PostMessageW(hwnd(), WM_CLOSE, 0, 0); }});
  // A tray icon that fails to show is dropped, so later calls treat the tray as absent.
  if (!tray_->Show(icon)) tray_.reset();
}

bool TfrmQuilbo::MinimizeToTray() {
  // False tells the caller that the tray is not available.
  if (!tray_ || !tray_->Shown()) return false;
  tray_->MinimizeToTray(hwnd());
  return true;
}

void TfrmQuilbo::ShowAbout() {
  // The custom large icon, else the window class's large icon.
  HICON icon = appIcons_ && appIcons_->large
                   ? appIcons_->large.get()
                   : reinterpret_cast<HICON>(::GetClassLongPtrW(hwnd(), GCLP_HICON));
  settings::ShowAboutBox(hwnd(), icon);
}

void TfrmQuilbo::ShowWindowSearchDialog() {
  // The pick timer is stopped while the search dialog runs, so a following mode cannot change the
  // chosen window meanwhile.
  WithPickTimerStopped([this] {
    tools::ShowWindowSearch(hwnd(), [this](HWND chosen) {
      // The tree page shows the chosen window's path, or nothing when none was chosen.
      ShowPage(0);
      // A null choice clears the tree and the icon bar through SelectWindow.
      SelectWindow(chosen);
    });
  });
}

}  // namespace quilbo
