// The main window's texts (window TfrmQuilbo): menus, buttons, hints, check boxes.
#include "portable/texts/texts.h"

namespace quilbo::texts {

namespace {

constexpr TranslationEntry kEntries[] = {
    // key                        German                                              English
    {"TfrmQuilbo",                " Quilbo 2008",                                     " Quilbo 2008"},
    // Main menu
    {"Datei1",                    "&Datei",                                           "File"},
    {"Sprache1",                  "Sprache",                                          "Language"},
    {"Deutsch1",                  "Deutsch",                                          "German"},
    {"English1",                  "Englisch (not yet finished)",                      "English (not yet finished)"},
    {"EinstellungenSpeichern1",   "Einstellungen Speichern",                          "Save Settings"},
    {"aus2",                      "Einstellungen nicht speichern / entfernen",        "Don't save Settings / Remove Settings"},
    {"IniFileSameDir",            "INI-Datei (Im Quilbo Verzeichnis)",                "INI-File (Quilbo Directory)"},
    {"MnuIniFileAppData",         "INI-Datei (Anwendungsdaten Verzeichnis)",          "INI-File (Application Data Directory)"},
    {"Beenden1",                  "&Beenden",                                         "Quit"},
    {"Suchen1",                   "&Bearbeiten",                                      "Edit"},
    {"Listedurchsuchen1",         "&Suchen...",                                       "Search..."},
    {"Fenstersuchen1",            "Fenster suchen...",                                "Find Window..."},
    {"Anzeigen1",                 "&Anzeigen",                                        "Show"},
    {"Fenster1",                  "Fenster",                                          "Windows"},
    {"FensterControls1",          "Fenster && &Controls",                             "Windows && Controls"},
    {"mnuProcesses",              "&Prozesse",                                        "Processes"},
    {"mnuDrivers",                "&Treiber",                                         "Drivers"},
    {"mnuServices",               "&Dienste",                                         "Services"},
    {"TrayIcons1",                "&TrayIcons",                                       "&TrayIcons"},
    {"ools1",                     "&Tools",                                           "Tools"},
    {"tlbGenCode",                "Code Generator...",                                "Code Generator..."},
    {"ColorPicker1",              "Color Picker...",                                  "Color Picker..."},
    {"SystemInformationSpy1",     "System Informationen...",                          "System Information..."},
    {"Aktionen1",                 "&Aktionen",                                        "Actions"},
    {"MenFensterSchliessen",      "Fenster schließen",                                "Close Window"},
    {"MenProzessbeenden",         "Prozess beenden",                                  "Terminate Process"},
    {"Ansicht1",                  "Ansicht",                                          "View"},
    {"ObjektInfos1",              "Objekt Inspector",                                 "Object Inspector"},
    {"SkinItem1",                 "Skin",                                             "Skin"},
    {"keinSkin1",                 "Standard",                                         "Standard"},
    {"ranspparenz1",              "Transparenz",                                      "Transparency"},
    {"aus1",                      "Aus",                                              "Off"},
    {"Symbolleisten1",            "Symbolleisten",                                    "Toolbars"},
    {"mnuToolbarStandard",        "Standardschaltflächen",                            "Standard Toolbar"},
    {"ListenToolbar1",            "Toolbar \"Anzeigen\"",                             "Toolbar \"Show\""},
    {"mnuWinIconsBar",            "Fenster Icons Bar",                                "Window Icon Bar"},
    {"mnuTreeInColumns",          "Baumstruktur in Spalten",                          "Treestructure in Columns"},
    {"Statusbar1",                "Statusbar",                                        "Statusbar"},
    {"Mauspostionanzeigen1",      "Maus Koordination",                                "Mouse Coordinates"},
    {"mnuSmallToolbarIcons",      "Kleine Toolbar-Icons",                             "Small Tooblar-Icons"},
    {"mnuMiniInfo",               "Info in Titelleiste beim Fenster auswählen",       "Infos in Titlebar while picking a Window"},
    {"N4",                        "?",                                                "?"},
    {"ber1",                      "Info",                                             "Information..."},
    // Tree and window list context menus
    {"Kopieren1",                 "&Kopieren",                                        "Copy"},
    {"itleCaption1",              "Fenster Titel / Text",                             "Window Title / Text"},
    {"Klassenname1",              "Fenster Klasse",                                   "Window Class"},
    {"Handle1",                   "Fenster Handle",                                   "Window Handle"},
    {"selektieren1",              "&Control Position anzeigen (Flash)",               "Show Control Position (Flash)"},
    {"ControlEnabled1",           "&Control aktivieren / deaktivieren",               "Enable / Disable Control"},
    {"Controlversteckenanzeigen1", "Control verstecken / anzeigen",                   "Hide / Show Control"},
    {"Controlschliessen1",        "Control schließen",                                "Close Control"},
    {"ControlText1",              "Control &Text auslesen",                           "Get Control Text..."},
    {"automatisch1",              "Automatische Klassenerkennung",                    "Automatic Class Recognition"},
    {"MemoClass1",                "Memo Klasse",                                      "Memo Class"},
    {"ListboxClass1",             "Listbox Klasse",                                   "Listbox Class"},
    {"ListViewClass1",            "ListView Klasse",                                  "ListView Class"},
    {"reeViewClass1",             "TreeView Klasse",                                  "TreeView Class"},
    {"Fensteranzeigen1",          "&Fenster anzeigen",                                "Show Window"},
    {"ChildFensteranzeigen1",     "Fenster Controls anzeigen",                        "Show Window Controls"},
    // Actions
    {"acCodeGenerator.Hint",      "Code generieren...",                               "Generate Code..."},
    {"acRefresh",                 "Aktualisieren",                                    "Refresh"},
    {"acSave",                    "Speichern",                                        "Save"},
    {"acSave.Hint",               "Speichern...",                                     "Save..."},
    // Pick-mode bar
    {"btnPickWin",                "Fenster auswählen",                                "Select Window"},
    {"btnPickWin.Hint",           "Fenster auswählen",                                "Select Window"},
    {"btnVordergrund",            "Vordergrund Fenster",                              "Foreground Window"},
    {"btnVordergrund.Hint",       "Vordergrund Fenster",                              "Foreground Windows"},
    {"btnFollowFocus",            "   Fokus folgen  ",                                " Follow Focus"},
    {"btnFollowFocus.Hint",       "Fokus folgen",                                     "Follow the Focus"},
    {"btnUnterMaus",              "Unter der Maus",                                   "Under the Mouse"},
    {"btnUnterMaus.Hint",         "Control unter der Maus",                           "Control under the Mouse"},
    // Standard toolbar hints
    {"tbMenuCopyToClipBoard.Hint", "In die Zwischenablage kopieren",                  "Copy to Clipboard"},
    {"tbMenuSearch.Hint",         "Durchsuchen...",                                   "Search..."},
    {"tbScreenShot.Hint",         "Screenshot vom ausgewählten Control erstellen",    "Screenshot from selected Control"},
    {"tbShowObjInsp.Hint",        "Objekt Inspector anzeigen",                        "Show Object Inspector"},
    {"tbTopMost.Hint",            "Immer im Vordergrund",                             "Always on Top"},
    // List toolbar
    {"tbWindows",                 "Fenster",                                          "Windows"},
    {"tbWindows.Hint",            "Top-Level Fenster Liste",                          "Top-Level Window List"},
    {"tbProcesses",               " &Prozesse",                                       "Processes"},
    {"tbProcesses.Hint",          "Prozess Liste",                                    "Processes List"},
    {"tbDrivers",                 "&Treiber",                                         "Drivers"},
    {"tbDrivers.Hint",            "Treiber Liste",                                    "Drivers List"},
    {"TbServices",                " Dien&ste",                                        "Services"},
    {"tbTrayIcons",               "Tray &Icons",                                      "Tray &Icons"},
    {"TbServices.Hint",           "Liste der Dienste",                                "Services List"},
    // Status bar
    {"chkInvisible",              "unsichtbare Fenster",                              "Invisible Windows"},
    {"chkExpandAll",              "alles ausklappen",                                 "Expand All"},
    // Tray menu
    {"TrayShow",                  " Quilbo &anzeigen",                                "Show Quilbo"},
    {"TrayQuit",                  " Quilbo &beenden",                                 "Quit Quilbo"},
    // Settings location messages
    {"IDS_172",                   "Die Einstellungen wurden aus dem Quilbo Verzeichnis entfernt.", "Settings removed"},
    {"IDS_173",                   "Die Einstellungen wurden aus dem Anwendungsdaten Verzeichnis entfernt.", "Settings removed"},
    // A settings file that cannot be written: the text + the file's path
    {"strSettingsNotWritten",     "Die Einstellungen konnten nicht geschrieben werden: ", "Unable to write to "},
    // Tree column titles (column mode)
    {"IDS_174",                   "Klassenname",                                      "Classname"},
    {"IDS_175",                   "Text / Titel",                                     "Text / Title"},
    {"IDS_176",                   "Handle",                                           "Handle"},
    // Screenshot: the tool button's drop-down and the message for a window gone
    {"ScreenshotinZwischenablagekopieren1", "Screenshot && in Zwischenablage kopieren", "Screenshot & Copy To Clipboard"},
    {"ScreenshotBetrachten1",     "Screenshot && betrachten...",                      "Screenshot & View"},
    {"IDS_99",                    "Screenshot kann nicht erstellt werden.",           "Screenshot cannot be taken"},
    {"IDS_100",                   "Dieses Fenster existiert nicht mehr.",             "This window doesn't exist anymore"},
    {"IDS_101",                   "Screenshot",                                       "Screenshot"},
    // The row of the window list whose handle column holds no number
    {"ScreenshotNoHandle",        "Die Zeile enthält kein Fenster-Handle.",           "The row holds no window handle."},
    // Icon bar: the pictures' context menu, the save dialog and the close button
    {"Bildkopieren1",             "Icon Kopieren",                                    "Copy Icon"},
    {"Speichern1",                "Icon Speichern...",                                "Save Image..."},
    {"SavePictureDialog1",        "Datei speichern",                                  "Save File"},
    {"SavePictureDialog1.Filter", "Bitmaps (*.bmp)|*.bmp|Icons (*.ico)|*.ico",        "Bitmaps (*.bmp)|*.bmp|Icons (*.ico)|*.ico"},
    {"SavePictureDialog1.FileName", "Speichern",                                      "Speichern"},
    {"spSkinButton1",             "x",                                                "x"},
    // A save of an icon or picture that failed
    {"IconNotSaved",              "Das Bild konnte nicht gespeichert werden.",        "The picture could not be saved."},
    // Find in the tree and the lists: '"' + the text + IDS_102
    {"IDS_102",                   "\" wurde nicht gefunden.",                         "\" not found"},
    // "Prozess beenden": IDS_87 + the path + IDS_88
    {"IDS_87",                    "Der Prozess \"",                                   "The Process \""},
    {"IDS_88",                    "\" wurde erfogreich beendet.",                     "\" has been terminated"},
    // Matches of that name that stay running, after the message: the text + "name (id)", ...
    {"ProcessesLeftAlone",        "Nicht beendet, weil Windows oder Quilbo sie braucht: ", "Left running, as Windows or Quilbo needs them: "},
    // Top-level window list columns
    {"LVWindows.Title",           "Fenster Titel",                                    "Title"},
    {"LVWindows.Class",           "Fenster Klasse",                                   "Class Name"},
    {"LVWindows.Handle",          "Handle",                                           "Handle"},
    // Process, driver and service lists: columns of the general list
    {"ListView.Name",             "Name",                                             "Name"},
    {"ListView.Priority",         "Priorität",                                        "Priority"},
    {"ListView.Address",          "Adresse",                                          "Address"},
    {"ListView.DisplayName",      "Anzeigename",                                      "Displayname"},
    {"ListView.ServiceName",      "Servicename",                                      "Servicename"},
    {"ListView.State",            "Status",                                           "State"},
    // Their context menus
    {"Prozessbeenden1",           "Prozess beenden",                                  "Terminate Process"},
    {"Dateilokalisieren1",        "Datei lokalisieren...",                            "Localize File..."},
    {"Dateilokalisieren2",        "Datei lokalisieren...",                            "Localize File..."},
    {"StopService1",              "Stop Service",                                     "Stop Service"},
    {"StartService1",             "Service starten",                                  "Start Service"},
    // A service that did not stop: IDS_131 + the reason + ")"; did not start: IDS_132 + "(" + the reason + ")"
    {"IDS_131",                   "Der Dienst konnte nicht gestoppt werden (",        "Unable to Stop this Service ("},
    {"IDS_132",                   "Der Dienst konnte nicht gestartet werden",         "Unable to Start this Service"},
};

}  // namespace

const TranslationTable kMainWindow{"TfrmQuilbo", kEntries};

}  // namespace quilbo::texts
