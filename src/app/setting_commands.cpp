// Settings and appearance: language, where settings go, the inspector, the
// skins, the opacity, the bars, the View menu's switches and the About box.
#include <windows.h>

#include "app/commands.h"
#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "core/window_data.h"
#include "inspector/object_inspector.h"
#include "portable/skins.h"
#include "settings/settings_file.h"
#include "win/language_switch.h"
#include "win/skin_switch.h"

namespace quilbo {

namespace {

using namespace ids;

bool German(const TfrmQuilbo&) { return CurrentLanguage() == Language::German; }
bool English(const TfrmQuilbo&) { return CurrentLanguage() == Language::English; }

void SwitchLanguage(TfrmQuilbo&, unsigned id) {
  win::SwitchLanguage(id == GermanCommand ? Language::German : Language::English);
}
void Quit(TfrmQuilbo& main, unsigned) { ::PostMessageW(main.hwnd(), WM_CLOSE, 0, 0); }
void ToggleInspector(TfrmQuilbo& main, unsigned) { main.ToggleInspector(); }
void ShowOrHideInspector(TfrmQuilbo& main, unsigned) { main.ShowOrHideInspector(); }
void ShowAbout(TfrmQuilbo& main, unsigned) { main.ShowAbout(); }

// The location entries of "Einstellungen Speichern".
bool HasSettingsStore(const TfrmQuilbo& main) { return main.SettingsStoreInUse() != nullptr; }
template <SettingsLocation Location>
bool LocationIs(const TfrmQuilbo& main) {
  const settings::SettingsStore* store = main.SettingsStoreInUse();
  return store ? store->Location() == Location : Location == SettingsLocation::None;
}
SettingsLocation LocationOf(unsigned id) {
  if (id == SettingsBesideProgramCommand) return SettingsLocation::ProgramFolder;
  if (id == SettingsInAppDataCommand) return SettingsLocation::AppData;
  return SettingsLocation::None;
}
void ChooseLocation(TfrmQuilbo& main, unsigned id) { main.ChooseSettingsLocation(LocationOf(id)); }

// The Skin menu: "Standard" is skin 0, the entries after the separator 1-5.
int SkinOf(unsigned id) {
  return id == NoSkinCommand ? kStandardSkin : static_cast<int>(id - FirstSkinCommand) + 1;
}
void ChooseSkin(TfrmQuilbo& main, unsigned id) { main.ChooseSkin(SkinOf(id)); }
template <unsigned Id>
bool SkinIs(const TfrmQuilbo&) {
  return win::CurrentSkinIndex() == SkinOf(Id);
}

// The opacity entries and their percentages.
constexpr struct {
  unsigned id;
  int percent;
} kOpacities[] = {{OpaqueCommand, 100},
                  {Opacity90Command, 90},
                  {Opacity80Command, 80},
                  {Opacity50Command, 50},
                  {Opacity40Command, 40}};

int OpacityOf(unsigned id) {
  for (const auto& level : kOpacities)
    if (level.id == id) return level.percent;
  return 100;
}
void SetOpacity(TfrmQuilbo& main, unsigned id) { main.SetOpacity(OpacityOf(id)); }
template <unsigned Id>
bool OpacityIs(const TfrmQuilbo& main) {
  return main.State().Opacity() == OpacityOf(Id);
}

// The View menu's switches and the option each one turns.
constexpr struct {
  unsigned id;
  ViewOption option;
} kSwitches[] = {{StandardToolbarCommand, ViewOption::StandardToolbar},
                 {ListToolbarCommand, ViewOption::ListToolbar},
                 {StatusBarCommand, ViewOption::StatusBar},
                 {MouseCoordinatesCommand, ViewOption::MouseCoordinates},
                 {SmallToolbarIconsCommand, ViewOption::SmallToolbarIcons},
                 {InfoInCaptionCommand, ViewOption::InfoInCaption},
                 {TreeInColumnsCommand, ViewOption::TreeInColumns}};

ViewOption OptionOf(unsigned id) {
  for (const auto& entry : kSwitches)
    if (entry.id == id) return entry.option;
  return ViewOption::StandardToolbar;
}
void ToggleOption(TfrmQuilbo& main, unsigned id) { main.ToggleOption(OptionOf(id)); }
template <unsigned Id>
bool OptionOn(const TfrmQuilbo& main) {
  return main.State().Option(OptionOf(Id));
}

constexpr MenuId M = MenuId::Main;

constexpr Command kCommands[] = {
    {.id = GermanCommand,
     .textKey = "Deutsch1",
     .menu = {M, "Sprache1", 10, kRadio},
     .checked = German,
     .handler = SwitchLanguage},
    {.id = EnglishCommand,
     .textKey = "English1",
     .menu = {M, "Sprache1", 20, kRadio},
     .checked = English,
     .handler = SwitchLanguage},
    {.id = SettingsNotSavedCommand,
     .textKey = "aus2",
     .menu = {M, "EinstellungenSpeichern1", 10, kRadio},
     .enabled = HasSettingsStore,
     .checked = LocationIs<SettingsLocation::None>,
     .handler = ChooseLocation},
    {.id = SettingsBesideProgramCommand,
     .textKey = "IniFileSameDir",
     .menu = {M, "EinstellungenSpeichern1", 20, kRadio},
     .enabled = HasSettingsStore,
     .checked = LocationIs<SettingsLocation::ProgramFolder>,
     .handler = ChooseLocation},
    {.id = SettingsInAppDataCommand,
     .textKey = "MnuIniFileAppData",
     .menu = {M, "EinstellungenSpeichern1", 30, kRadio},
     .enabled = HasSettingsStore,
     .checked = LocationIs<SettingsLocation::AppData>,
     .handler = ChooseLocation},
    {.id = QuitCommand,
     .textKey = "Beenden1",
     .menu = {M, "Datei1", 30, kSeparatorBefore},
     .handler = Quit},

    {.id = ObjectInspectorCommand,
     .textKey = "ObjektInfos1",
     .menu = {M, "Ansicht1", 10},
     .key = {0, VK_F11},
     .handler = ToggleInspector},
    {.id = ObjectInspectorButtonCommand,
     .button = {BarId::Standard, 80, Glyph::ObjectInspector, BTNS_BUTTON, nullptr,
                "tbShowObjInsp.Hint"},
     .handler = ShowOrHideInspector},
    {.id = NoSkinCommand,
     .textKey = "keinSkin1",
     .menu = {M, "SkinItem1", 10, kRadio | kSeparatorAfter},
     .checked = SkinIs<NoSkinCommand>,
     .handler = ChooseSkin},
    // The captions are the first words of the built-in skins' descriptions
    // (a test holds them to the table).
    {.id = FirstSkinCommand,
     .fixedText = "Ocean",
     .menu = {M, "SkinItem1", 20, kRadio},
     .checked = SkinIs<FirstSkinCommand>,
     .handler = ChooseSkin},
    {.id = FirstSkinCommand + 1,
     .fixedText = "Sand",
     .menu = {M, "SkinItem1", 30, kRadio},
     .checked = SkinIs<FirstSkinCommand + 1>,
     .handler = ChooseSkin},
    {.id = FirstSkinCommand + 2,
     .fixedText = "Forest",
     .menu = {M, "SkinItem1", 40, kRadio},
     .checked = SkinIs<FirstSkinCommand + 2>,
     .handler = ChooseSkin},
    {.id = FirstSkinCommand + 3,
     .fixedText = "Graphite",
     .menu = {M, "SkinItem1", 50, kRadio},
     .checked = SkinIs<FirstSkinCommand + 3>,
     .handler = ChooseSkin},
    {.id = LastSkinCommand,
     .fixedText = "Midnight",
     .menu = {M, "SkinItem1", 60, kRadio},
     .checked = SkinIs<LastSkinCommand>,
     .handler = ChooseSkin},
    {.id = OpaqueCommand,
     .textKey = "aus1",
     .menu = {M, "ranspparenz1", 10, kRadio},
     .checked = OpacityIs<OpaqueCommand>,
     .handler = SetOpacity},
    {.id = Opacity90Command,
     .fixedText = "90%",
     .menu = {M, "ranspparenz1", 20, kRadio},
     .checked = OpacityIs<Opacity90Command>,
     .handler = SetOpacity},
    {.id = Opacity80Command,
     .fixedText = "80%",
     .menu = {M, "ranspparenz1", 30, kRadio},
     .checked = OpacityIs<Opacity80Command>,
     .handler = SetOpacity},
    {.id = Opacity50Command,
     .fixedText = "50%",
     .menu = {M, "ranspparenz1", 40, kRadio},
     .checked = OpacityIs<Opacity50Command>,
     .handler = SetOpacity},
    {.id = Opacity40Command,
     .fixedText = "40%",
     .menu = {M, "ranspparenz1", 50, kRadio},
     .checked = OpacityIs<Opacity40Command>,
     .handler = SetOpacity},
    {.id = StandardToolbarCommand,
     .textKey = "mnuToolbarStandard",
     .menu = {M, "Symbolleisten1", 10, kCheckMark},
     .checked = OptionOn<StandardToolbarCommand>,
     .handler = ToggleOption},
    {.id = ListToolbarCommand,
     .textKey = "ListenToolbar1",
     .menu = {M, "Symbolleisten1", 20, kCheckMark},
     .checked = OptionOn<ListToolbarCommand>,
     .handler = ToggleOption},
    {.id = TreeInColumnsCommand,
     .textKey = "mnuTreeInColumns",
     .menu = {M, "Ansicht1", 60, kCheckMark},
     .key = {FALT, 'C'},
     .checked = OptionOn<TreeInColumnsCommand>,
     .handler = ToggleOption},
    {.id = StatusBarCommand,
     .textKey = "Statusbar1",
     .menu = {M, "Ansicht1", 70, kCheckMark},
     .key = {FALT, 'S'},
     .checked = OptionOn<StatusBarCommand>,
     .handler = ToggleOption},
    {.id = MouseCoordinatesCommand,
     .textKey = "Mauspostionanzeigen1",
     .menu = {M, "Ansicht1", 80, kCheckMark},
     .checked = OptionOn<MouseCoordinatesCommand>,
     .handler = ToggleOption},
    {.id = SmallToolbarIconsCommand,
     .textKey = "mnuSmallToolbarIcons",
     .menu = {M, "Ansicht1", 90, kCheckMark},
     .checked = OptionOn<SmallToolbarIconsCommand>,
     .handler = ToggleOption},
    {.id = InfoInCaptionCommand,
     .textKey = "mnuMiniInfo",
     .menu = {M, "Ansicht1", 100, kCheckMark},
     .checked = OptionOn<InfoInCaptionCommand>,
     .handler = ToggleOption},
    {.id = AboutCommand, .textKey = "ber1", .menu = {M, "N4", 10}, .handler = ShowAbout},
};

// The submenus of every menu.
constexpr MenuPopup kPopups[] = {
    {"Datei1", M, nullptr, 10},
    {"Sprache1", M, "Datei1", 10},
    {"EinstellungenSpeichern1", M, "Datei1", 20},
    {"Suchen1", M, nullptr, 20},
    {"Anzeigen1", M, nullptr, 30},
    {"ools1", M, nullptr, 40},
    {"Aktionen1", M, nullptr, 50},
    {"Ansicht1", M, nullptr, 60},
    {"SkinItem1", M, "Ansicht1", 20},
    {"ranspparenz1", M, "Ansicht1", 30},
    {"Symbolleisten1", M, "Ansicht1", 40},
    {"N4", M, nullptr, 70},
    {"Kopieren1", MenuId::Tree, nullptr, 10},
    {"ControlText1", MenuId::Tree, nullptr, 60, kSeparatorBefore},
    {"Kopieren1", MenuId::WindowList, nullptr, 10},
};

}  // namespace

std::span<const Command> SettingCommands() { return kCommands; }
std::span<const MenuPopup> MenuPopups() { return kPopups; }

void TfrmQuilbo::ToggleInspector() {
  TfrmOI* inspector = MadeInspector();
  if (!inspector || !inspector->hwnd()) return;
  if (::IsWindowVisible(inspector->hwnd())) {
    ::ShowWindow(inspector->hwnd(), SW_HIDE);
    return;
  }
  inspector->InspectWindow(state_.CurrentHandle());
  ::ShowWindow(inspector->hwnd(), SW_SHOWNOACTIVATE);
}

void TfrmQuilbo::ShowOrHideInspector() {
  // A hidden inspector follows the current window; one made just now has
  // not seen it yet.
  const bool madeNow = inspector_ == nullptr;
  TfrmOI* inspector = MadeInspector();
  if (!inspector || !inspector->hwnd()) return;
  if (madeNow) inspector->InspectWindow(state_.CurrentHandle());
  if (::IsWindowVisible(inspector->hwnd())) {
    ::ShowWindow(inspector->hwnd(), SW_HIDE);
  } else {
    ::ShowWindow(inspector->hwnd(), SW_SHOW);
    ForceForegroundWindow(inspector->hwnd());
  }
}

void ApplyOpacity(HWND window, int percent) {
  const LONG ex = ::GetWindowLongW(window, GWL_EXSTYLE);
  if (percent >= 100) {
    ::SetWindowLongW(window, GWL_EXSTYLE, ex & ~WS_EX_LAYERED);
  } else {
    ::SetWindowLongW(window, GWL_EXSTYLE, ex | WS_EX_LAYERED);
    ::SetLayeredWindowAttributes(window, 0, static_cast<BYTE>(percent * 255 / 100), LWA_ALPHA);
  }
}

void TfrmQuilbo::SetOpacity(int percent) {
  state_.SetOpacity(percent);
  // The inspector is seen together with the main window: both take the value
  // (one made later takes it when it is made).
  ApplyOpacity(hwnd(), percent);
  if (inspector_) ApplyOpacity(inspector_->hwnd(), percent);
}

void TfrmQuilbo::ToggleOption(ViewOption option) {
  state_.SetOption(option, !state_.Option(option));
  ApplyOption(option);
}

}  // namespace quilbo
