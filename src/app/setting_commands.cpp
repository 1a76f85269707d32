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

// Check callbacks of the two language radio entries. Both read CurrentLanguage() and ignore the
// window they are given.
bool German(const TfrmQuilbo&) { return CurrentLanguage() == Language::German; }
bool English(const TfrmQuilbo&) { return CurrentLanguage() == Language::English; }

// Any id other than GermanCommand chooses English. Only the two language entries name this
// handler.
void SwitchLanguage(TfrmQuilbo&, unsigned id) {
  win::SwitchLanguage(id == GermanCommand ? Language::German : Language::English);
}
// Posting WM_CLOSE lets the close run through the window's own message handling after this handler
// has returned.
void Quit(TfrmQuilbo& main, unsigned) { ::PostMessageW(main.hwnd(), WM_CLOSE, 0, 0); }
void ToggleInspector(TfrmQuilbo& main, unsigned) { main.ToggleInspector(); }
bool InspectorShown(const TfrmQuilbo& main) { return main.InspectorShown(); }
void ShowOrHideInspector(TfrmQuilbo& main, unsigned) { main.ShowOrHideInspector(); }
void ShowAbout(TfrmQuilbo& main, unsigned) { main.ShowAbout(); }

// The location entries of "Einstellungen Speichern".
bool HasSettingsStore(const TfrmQuilbo& main) { return main.SettingsStoreInUse() != nullptr; }
// With no settings store, only the None entry is checked. With a store, the entry matching its
// location is checked; for example, a store in AppData checks SettingsInAppDataCommand alone.
template <SettingsLocation Location>
bool LocationIs(const TfrmQuilbo& main) {
  const settings::SettingsStore* store = main.SettingsStoreInUse();
  return store ? store->Location() == Location : Location == SettingsLocation::None;
}
// Every other id, SettingsNotSavedCommand included, maps to None.
SettingsLocation LocationOf(unsigned id) {
  if (id == SettingsBesideProgramCommand) return SettingsLocation::ProgramFolder;
  if (id == SettingsInAppDataCommand) return SettingsLocation::AppData;
  return SettingsLocation::None;
}
// Each location entry passes its own id, and LocationOf turns that id into the place to use.
void ChooseLocation(TfrmQuilbo& main, unsigned id) { main.ChooseSettingsLocation(LocationOf(id)); }

// The Skin menu: "Standard" is skin 0, the entries after the separator 1-6.
int SkinOf(unsigned id) {
  // Skin ids are taken as consecutive from FirstSkinCommand. FirstSkinCommand gives skin 1 and
  // FirstSkinCommand + 4 gives skin 5.
  return id == NoSkinCommand ? kStandardSkin : static_cast<int>(id - FirstSkinCommand) + 1;
}
void ChooseSkin(TfrmQuilbo& main, unsigned id) { main.ChooseSkin(SkinOf(id)); }
// The mark follows the skin index currently in use, not the last entry clicked.
template <unsigned Id>
bool SkinIs(const TfrmQuilbo&) {
  return win::CurrentSkinIndex() == SkinOf(Id);
}

// The opacity entries and their percentages.
constexpr struct {
  unsigned id;
  // The opacity in percent; 100 is the opaque value (see ApplyOpacity).
  int percent;
} kOpacities[] = {{OpaqueCommand, 100},
                  {Opacity90Command, 90},
                  {Opacity80Command, 80},
                  {Opacity50Command, 50},
                  {Opacity40Command, 40}};

// Searches the five entries in order. An unknown id falls back to 100.
int OpacityOf(unsigned id) {
  for (const auto& level : kOpacities)
    if (level.id == id) return level.percent;
  return 100;
}
// A click on the checked entry applies its value again and takes its mark
// away: then no entry is checked.
void SetOpacity(TfrmQuilbo& main, unsigned id) {
  // Read before SetOpacity stores the new value. Example: with 80% marked, clicking 80% gives
  // wasChecked true, so 80 is applied again and the mark goes off. With 80% marked, clicking 50%
  // gives false, so 50 is applied and marked.
  const bool wasChecked = main.State().OpacityMarked() && main.State().Opacity() == OpacityOf(id);
  // The value is applied even when it is unchanged, so clicking the checked entry still reapplies
  // it.
  main.SetOpacity(OpacityOf(id));
  main.State().SetOpacityMarked(!wasChecked);
}
// While unmarked, no entry is checked, not even Opaque at 100.
template <unsigned Id>
bool OpacityIs(const TfrmQuilbo& main) {
  return main.State().OpacityMarked() && main.State().Opacity() == OpacityOf(Id);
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

// An unknown id falls back to the standard toolbar's option.
ViewOption OptionOf(unsigned id) {
  for (const auto& entry : kSwitches)
    if (entry.id == id) return entry.option;
  return ViewOption::StandardToolbar;
}
// Each switch passes its id, and OptionOf finds the option it turns.
void ToggleOption(TfrmQuilbo& main, unsigned id) { main.ToggleOption(OptionOf(id)); }
// Reads the stored option, which is the same value ToggleOption flips.
template <unsigned Id>
bool OptionOn(const TfrmQuilbo& main) {
  return main.State().Option(OptionOf(Id));
}

// Shorthand for the main menu in the tables below.
constexpr MenuId M = MenuId::Main;

// Each entry gives a command id and a caption, either by text key or as fixed text. It may also
// give a menu place (menu, popup name, number, flags), a toolbar button and a shortcut. The
// enabled, checked or present callbacks and the handler complete it. Several entries share one
// handler, which tells them apart by the id it is passed.
constexpr Command kCommands[] = {
    {.id = GermanCommand,
     .textKey = "GermanCommand",
     .menu = {M, "LanguageMenu", 10, kRadio},
     .checked = German,
     .handler = SwitchLanguage},
    {.id = EnglishCommand,
     .textKey = "EnglishCommand",
     .menu = {M, "LanguageMenu", 20, kRadio},
     .checked = English,
     .handler = SwitchLanguage},
    {.id = SettingsNotSavedCommand,
     .textKey = "SettingsNotSavedCommand",
     .menu = {M, "SaveSettingsMenu", 10, kRadio},
     .enabled = HasSettingsStore,
     .checked = LocationIs<SettingsLocation::None>,
     .handler = ChooseLocation},
    {.id = SettingsBesideProgramCommand,
     .textKey = "IniFileSameDir",
     .menu = {M, "SaveSettingsMenu", 20, kRadio},
     .enabled = HasSettingsStore,
     .checked = LocationIs<SettingsLocation::ProgramFolder>,
     .handler = ChooseLocation},
    {.id = SettingsInAppDataCommand,
     .textKey = "MnuIniFileAppData",
     .menu = {M, "SaveSettingsMenu", 30, kRadio},
     .enabled = HasSettingsStore,
     .checked = LocationIs<SettingsLocation::AppData>,
     .handler = ChooseLocation},
    {.id = QuitCommand,
     .textKey = "QuitCommand",
     .menu = {M, "FileMenu", 30, kSeparatorBefore},
     .handler = Quit},

    {.id = ObjectInspectorCommand,
     .textKey = "ObjectInspectorCommand",
     .menu = {M, "ViewMenu", 10, kCheckMark},
     .key = {0, VK_F11},
     .checked = InspectorShown,
     .handler = ToggleInspector},
    {.id = ObjectInspectorButtonCommand,
     .button = {BarId::Standard, 80, Glyph::ObjectInspector, BTNS_BUTTON, nullptr,
                "tbShowObjInsp.Hint"},
     .handler = ShowOrHideInspector},
    {.id = NoSkinCommand,
     .textKey = "NoSkinCommand",
     .menu = {M, "SkinMenu", 10, kRadio | kSeparatorAfter},
     .checked = SkinIs<NoSkinCommand>,
     .handler = ChooseSkin},
    // The captions are the first words of the built-in skins' descriptions
    // (a test holds them to the table).
    {.id = FirstSkinCommand,
     .fixedText = "Ocean",
     .menu = {M, "SkinMenu", 20, kRadio},
     .checked = SkinIs<FirstSkinCommand>,
     .handler = ChooseSkin},
    {.id = FirstSkinCommand + 1,
     .fixedText = "Sand",
     .menu = {M, "SkinMenu", 30, kRadio},
     .checked = SkinIs<FirstSkinCommand + 1>,
     .handler = ChooseSkin},
    {.id = FirstSkinCommand + 2,
     .fixedText = "Forest",
     .menu = {M, "SkinMenu", 40, kRadio},
     .checked = SkinIs<FirstSkinCommand + 2>,
     .handler = ChooseSkin},
    {.id = FirstSkinCommand + 3,
     .fixedText = "Graphite",
     .menu = {M, "SkinMenu", 50, kRadio},
     .checked = SkinIs<FirstSkinCommand + 3>,
     .handler = ChooseSkin},
    {.id = FirstSkinCommand + 4,
     .fixedText = "Midnight",
     .menu = {M, "SkinMenu", 60, kRadio},
     .checked = SkinIs<FirstSkinCommand + 4>,
     .handler = ChooseSkin},
    {.id = LastSkinCommand,
     .fixedText = "Ember",
     .menu = {M, "SkinMenu", 70, kRadio},
     .checked = SkinIs<LastSkinCommand>,
     .handler = ChooseSkin},
    {.id = OpaqueCommand,
     .textKey = "OpaqueCommand",
     .menu = {M, "TransparencyMenu", 10, kRadio},
     .checked = OpacityIs<OpaqueCommand>,
     .handler = SetOpacity},
    {.id = Opacity90Command,
     .fixedText = "90%",
     .menu = {M, "TransparencyMenu", 20, kRadio},
     .checked = OpacityIs<Opacity90Command>,
     .handler = SetOpacity},
    {.id = Opacity80Command,
     .fixedText = "80%",
     .menu = {M, "TransparencyMenu", 30, kRadio},
     .checked = OpacityIs<Opacity80Command>,
     .handler = SetOpacity},
    {.id = Opacity50Command,
     .fixedText = "50%",
     .menu = {M, "TransparencyMenu", 40, kRadio},
     .checked = OpacityIs<Opacity50Command>,
     .handler = SetOpacity},
    {.id = Opacity40Command,
     .fixedText = "40%",
     .menu = {M, "TransparencyMenu", 50, kRadio},
     .checked = OpacityIs<Opacity40Command>,
     .handler = SetOpacity},
    {.id = StandardToolbarCommand,
     .textKey = "mnuToolbarStandard",
     .menu = {M, "ToolbarsMenu", 10, kCheckMark},
     .checked = OptionOn<StandardToolbarCommand>,
     .handler = ToggleOption},
    {.id = ListToolbarCommand,
     .textKey = "ListToolbarCommand",
     .menu = {M, "ToolbarsMenu", 20, kCheckMark},
     .checked = OptionOn<ListToolbarCommand>,
     .handler = ToggleOption},
    {.id = TreeInColumnsCommand,
     .textKey = "mnuTreeInColumns",
     .menu = {M, "ViewMenu", 60, kCheckMark},
     .key = {FALT, 'C'},
     .checked = OptionOn<TreeInColumnsCommand>,
     .handler = ToggleOption},
    {.id = StatusBarCommand,
     .textKey = "StatusBarCommand",
     .menu = {M, "ViewMenu", 70, kCheckMark},
     .key = {FALT, 'S'},
     .checked = OptionOn<StatusBarCommand>,
     .handler = ToggleOption},
    {.id = MouseCoordinatesCommand,
     .textKey = "MouseCoordinatesCommand",
     .menu = {M, "ViewMenu", 80, kCheckMark},
     .checked = OptionOn<MouseCoordinatesCommand>,
     .handler = ToggleOption},
    {.id = SmallToolbarIconsCommand,
     .textKey = "mnuSmallToolbarIcons",
     .menu = {M, "ViewMenu", 90, kCheckMark},
     .checked = OptionOn<SmallToolbarIconsCommand>,
     .handler = ToggleOption},
    {.id = InfoInCaptionCommand,
     .textKey = "mnuMiniInfo",
     .menu = {M, "ViewMenu", 100, kCheckMark},
     .checked = OptionOn<InfoInCaptionCommand>,
     .handler = ToggleOption},
    {.id = AboutCommand,
     .textKey = "AboutCommand",
     .menu = {M, "HelpMenu", 10},
     .handler = ShowAbout},
};

// The submenus of every menu.
constexpr MenuPopup kPopups[] = {
    {"FileMenu", M, nullptr, 10},
    {"LanguageMenu", M, "FileMenu", 10},
    {"SaveSettingsMenu", M, "FileMenu", 20},
    {"EditMenu", M, nullptr, 20},
    {"ShowMenu", M, nullptr, 30},
    {"ToolsMenu", M, nullptr, 40},
    {"ActionsMenu", M, nullptr, 50},
    {"ViewMenu", M, nullptr, 60},
    {"SkinMenu", M, "ViewMenu", 20},
    {"TransparencyMenu", M, "ViewMenu", 30},
    {"ToolbarsMenu", M, "ViewMenu", 40},
    {"HelpMenu", M, nullptr, 70},
    {"CopyMenu", MenuId::Tree, nullptr, 10},
    {"ReadControlTextMenu", MenuId::Tree, nullptr, 60, kSeparatorBefore},
    {"CopyMenu", MenuId::WindowList, nullptr, 10},
};

}  // namespace

// Both return spans over static tables, so the spans stay valid for the life of the program.
std::span<const Command> SettingCommands() { return kCommands; }
std::span<const MenuPopup> MenuPopups() { return kPopups; }

// The inspector is made on demand; without it or its window, nothing happens. A visible inspector
// is hidden. A hidden one is pointed at the current window and shown without activation, so the
// main window keeps the focus.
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

// Unlike ToggleInspector, a hidden inspector is shown without being pointed again unless it was
// just made. It is also activated and forced to the foreground.
void TfrmQuilbo::ShowOrHideInspector() {
  // A hidden inspector follows the current window; one made just now has
  // not seen it yet.
  const bool madeNow = inspector_ == nullptr;
  // madeNow must be read before this call, since this call is what supplies a missing inspector.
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

// At 100% or more the layered style is removed. Below that, the window becomes layered with alpha
// percent * 255 / 100 in integer arithmetic: 80 gives 204, 50 gives 127 and 40 gives 102.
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
  // The state holds the value that the opacity entries' check marks compare against.
  state_.SetOpacity(percent);
  // The inspector is seen together with the main window: both take the value
  // (one made later takes it when it is made).
  ApplyOpacity(hwnd(), percent);
  if (inspector_) ApplyOpacity(inspector_->hwnd(), percent);
}

// ApplyOption receives only the option, so the stored value is flipped first for it to act on.
void TfrmQuilbo::ToggleOption(ViewOption option) {
  state_.SetOption(option, !state_.Option(option));
  ApplyOption(option);
}

}  // namespace quilbo
