#pragma once
// Command and control IDs of the main window. Menu commands 1000-1199
// (context menus from 1170),
// tool buttons 1200-1299, child controls 1300-1399.
namespace quilbo::ids {

enum Command : unsigned {
  // File
  Deutsch1 = 1000, English1, aus2, IniFileSameDir, MnuIniFileAppData, Beenden1,
  // Edit
  Listedurchsuchen1 = 1020, Fenstersuchen1,
  // Show
  Fenster1 = 1040, FensterControls1, mnuProcesses, mnuDrivers, mnuServices, TrayIcons1,
  // Tools
  tlbGenCode = 1060, ColorPicker1, SystemInformationSpy1,
  // Actions
  MenFensterSchliessen = 1080, MenProzessbeenden,
  // View
  ObjektInfos1 = 1100, keinSkin1, aus1, N901, N801, N501, N401, mnuToolbarStandard, ListenToolbar1,
  mnuWinIconsBar, mnuTreeInColumns, Statusbar1, Mauspostionanzeigen1, mnuSmallToolbarIcons,
  mnuMiniInfo,
  // ?
  ber1 = 1140,
  // Tree context menu
  itleCaption1 = 1170, Klassenname1, Handle1, selektieren1, ControlEnabled1,
  Controlversteckenanzeigen1, Controlschliessen1, automatisch1, MemoClass1, ListboxClass1,
  ListViewClass1, reeViewClass1,
  // Window list context menu
  itleCaption2 = 1190, Klassenname2, Handle2, Fensteranzeigen1, Fensterschliessen1,
  ChildFensteranzeigen1,
  // Keys without a menu entry
  Action1 = 1160, Action2, acRefresh, acSave, acTopMost, NextPickMode,
  // Tool buttons
  btnPickWin = 1200, btnVordergrund, btnFollowFocus, btnUnterMaus,
  tbMenuSave = 1210, tbMenuCopyToClipBoard, tbMenuSearch, TbRefresh, tbScreenShot, tbTopMost,
  tbGenCode, tbShowObjInsp,
  tbWindows = 1230, tbProcesses, tbDrivers, TbServices, tbTrayIcons,
  // Child controls
  Rebar = 1300, ToolbarStandardMenu, ToolbarLists, ToolBar3, StatusBar, chkInvisible,
  chkExpandAll, PageTree, PageList, PageWindows,
};

}  // namespace quilbo::ids
