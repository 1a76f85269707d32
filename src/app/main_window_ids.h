#pragma once
// Command and control IDs of the main window. One ID per command, whether a
// menu entry, a tool button or a key starts it; blocks by kind: settings and
// appearance 1000, views 1040, export 1080, tools 1100, actions 1120 (the
// tree's menu from 1140, the window list's from 1160), the menus of the
// process, driver and service lists 1180. Child controls 1300-1399.
namespace quilbo::ids {

enum CommandId : unsigned {
  // Settings and appearance
  GermanCommand = 1000,
  EnglishCommand,
  SettingsNotSavedCommand,
  SettingsBesideProgramCommand,
  SettingsInAppDataCommand,
  QuitCommand,
  ObjectInspectorCommand,
  ObjectInspectorButtonCommand,
  NoSkinCommand,
  OpaqueCommand,
  Opacity90Command,
  Opacity80Command,
  Opacity50Command,
  Opacity40Command,
  StandardToolbarCommand,
  ListToolbarCommand,
  IconBarCommand,
  TreeInColumnsCommand,
  StatusBarCommand,
  MouseCoordinatesCommand,
  SmallToolbarIconsCommand,
  InfoInCaptionCommand,
  AboutCommand,
  // The Skin menu's built-in skins 1-5, after "Standard"
  FirstSkinCommand,
  LastSkinCommand = FirstSkinCommand + 4,
  // Views
  WindowListCommand = 1040,
  WindowTreeCommand,
  ProcessListCommand,
  DriverListCommand,
  ServiceListCommand,
  TrayIconsCommand,
  RefreshCommand,
  PickWindowCommand,
  ForegroundModeCommand,
  FollowFocusCommand,
  UnderMouseCommand,
  NextPickModeCommand,
  RefreshKeyCommand,
  ProcessTreeCommand,
  LiveDesktopCommand,
  // Export
  SaveCommand = 1080,
  CopyCommand,
  FindCommand,
  FindKeyCommand,
  FindNextCommand,
  // Tools
  CodeGeneratorCommand = 1100,
  ColorPickerCommand,
  SystemInformationCommand,
  ScreenshotCommand,
  FindWindowCommand,
  ScreenshotToClipboardCommand,
  ScreenshotViewCommand,
  // Actions
  CloseWindowCommand = 1120,
  TerminateProcessCommand,
  TopMostCommand,
  // The tree's menu
  CopyNodeTitleCommand = 1140,
  CopyNodeClassCommand,
  CopyNodeHandleCommand,
  FlashControlCommand,
  ToggleEnabledCommand,
  ToggleVisibleCommand,
  CloseControlCommand,
  ReadTextAutoCommand,
  ReadAsMemoCommand,
  ReadAsListBoxCommand,
  ReadAsListViewCommand,
  ReadAsTreeViewCommand,
  // The window list's menu
  CopyTitleCommand = 1160,
  CopyClassCommand,
  CopyHandleCommand,
  ShowWindowCommand,
  CloseListedWindowCommand,
  ShowChildWindowsCommand,
  // The menus of the process, driver and service lists
  TerminateListedProcessCommand = 1180,
  LocateProcessFileCommand,
  LocateDriverFileCommand,
  StartServiceCommand,
  StopServiceCommand,
  // Child controls
  RebarControl = 1300,
  StandardBarControl,
  ListBarControl,
  PickBarControl,
  StatusBarControl,
  InvisibleWindowsCheck,
  ExpandAllCheck,
  TreePage,
  ListPage,
  WindowListPage,
};

}  // namespace quilbo::ids
