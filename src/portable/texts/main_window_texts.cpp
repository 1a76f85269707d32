// The main window's texts (window TfrmQuilbo): menus, buttons, hints, check boxes.
#include "portable/texts/texts.h"

namespace quilbo::texts {

namespace {

// Each entry is a key, its German text and its English text. In captions, "&" marks the access
// letter and "&&" shows a single ampersand, as in "Fenster && &Controls". Spaces at either end, as
// in " Quilbo 2008" or "   Fokus folgen  ", belong to the text. Several entries are pieces that
// other code joins with a path, a name or a search text, as their comments say, so a lone quote or
// parenthesis in them is closed by the joined text. IDS_172 and IDS_173 share one English text.
constexpr TranslationEntry kEntries[] = {
    // key                        German                                              English
    {"TfrmQuilbo",                " Quilbo 2008",                                     " Quilbo 2008"},
    // Main menu
    {"FileMenu",                  "&Datei",                                           "&File"},
    {"LanguageMenu",              "Sprache",                                          "Language"},
    {"GermanCommand",             "Deutsch",                                          "German"},
    {"EnglishCommand",            "Englisch (not yet finished)",                      "English (not yet finished)"},
    {"SaveSettingsMenu",          "Einstellungen Speichern",                          "Save Settings"},
    {"SettingsNotSavedCommand",   "Einstellungen nicht speichern / entfernen",        "Don't save Settings / Remove Settings"},
    {"IniFileSameDir",            "INI-Datei (Im Quilbo Verzeichnis)",                "INI-File (Quilbo Directory)"},
    {"MnuIniFileAppData",         "INI-Datei (Anwendungsdaten Verzeichnis)",          "INI-File (Application Data Directory)"},
    {"QuitCommand",               "&Beenden",                                         "&Quit"},
    {"EditMenu",                  "&Bearbeiten",                                      "&Edit"},
    {"FindCommand",               "&Suchen...",                                       "&Search..."},
    {"FindWindowCommand",         "Fenster suchen...",                                "Find Window..."},
    {"ShowMenu",                  "&Anzeigen",                                        "&Show"},
    {"WindowListCommand",         "Fenster",                                          "Windows"},
    {"WindowTreeCommand",         "Fenster && &Controls",                             "Windows && &Controls"},
    {"ProcessTreeCommand",        "Nach Prozessen",                                   "By Process"},
    {"ProcessNodeCaption",        "Prozess-ID",                                       "Process ID"},
    {"ThreadNodeCaption",         "Thread-ID",                                        "Thread ID"},
    {"mnuProcesses",              "&Prozesse",                                        "&Processes"},
    {"mnuDrivers",                "&Treiber",                                         "&Drivers"},
    {"mnuServices",               "&Dienste",                                         "&Services"},
    {"TrayIconsCommand",          "&TrayIcons",                                       "&TrayIcons"},
    {"ToolsMenu",                 "&Tools",                                           "&Tools"},
    {"tlbGenCode",                "Code Generator...",                                "Code Generator..."},
    {"ColorPickerCommand",        "Color Picker...",                                  "Color Picker..."},
    {"MessageLogCommand",         "Nachrichten protokollieren",                       "Log Messages"},
    {"MessageLogCommand.Hint",    "Die Nachrichten des Fensters protokollieren",      "Log the window's messages"},
    {"SendMessageCommand",        "Nachricht senden...",                              "Send Message..."},
    {"SystemInformationCommand",  "System Informationen...",                          "System Information..."},
    {"ActionsMenu",               "&Aktionen",                                        "&Actions"},
    {"MenFensterSchliessen",      "Fenster schließen",                                "Close Window"},
    {"MenProzessbeenden",         "Prozess beenden",                                  "Terminate Process"},
    {"ViewMenu",                  "Ansicht",                                          "&View"},
    {"ObjectInspectorCommand",    "Objekt Inspector",                                 "Object Inspector"},
    {"SkinMenu",                  "Skin",                                             "Skin"},
    {"NoSkinCommand",             "Standard",                                         "Standard"},
    {"TransparencyMenu",          "Transparenz",                                      "Transparency"},
    {"OpaqueCommand",             "Aus",                                              "Off"},
    {"ToolbarsMenu",              "Symbolleisten",                                    "Toolbars"},
    {"mnuToolbarStandard",        "Standardschaltflächen",                            "Standard Toolbar"},
    {"ListToolbarCommand",        "Toolbar \"Anzeigen\"",                             "Toolbar \"Show\""},
    {"mnuWinIconsBar",            "Fenster Icons Bar",                                "Window Icon Bar"},
    {"mnuTreeInColumns",          "Baumstruktur in Spalten",                          "Treestructure in Columns"},
    {"StatusBarCommand",          "Statusbar",                                        "Statusbar"},
    {"MouseCoordinatesCommand",   "Maus Koordination",                                "Mouse Coordinates"},
    {"mnuSmallToolbarIcons",      "Kleine Toolbar-Icons",                             "Small Tooblar-Icons"},
    {"mnuMiniInfo",               "Info in Titelleiste beim Fenster auswählen",       "Infos in Titlebar while picking a Window"},
    {"LiveDesktopCommand",        "Live",                                             "Live"},
    {"HelpMenu",                  "?",                                                "?"},
    {"AboutCommand",              "Info",                                             "Information..."},
    // Tree and window list context menus
    {"CopyMenu",                  "&Kopieren",                                        "&Copy"},
    {"CopyTitleCommand",          "Fenster Titel / Text",                             "Window Title / Text"},
    {"CopyClassCommand",          "Fenster Klasse",                                   "Window Class"},
    {"CopyHandleCommand",         "Fenster Handle",                                   "Window Handle"},
    {"FlashControlCommand",       "&Control Position anzeigen (Flash)",               "Show &Control Position (Flash)"},
    {"ToggleEnabledCommand",      "&Control aktivieren / deaktivieren",               "&Enable / Disable Control"},
    {"ToggleVisibleCommand",      "Control verstecken / anzeigen",                    "Hide / Show Control"},
    {"CloseControlCommand",       "Control schließen",                                "Close Control"},
    {"ReadControlTextMenu",       "Control &Text auslesen",                           "Get Control &Text..."},
    {"ReadTextAutoCommand",       "Automatische Klassenerkennung",                    "Automatic Class Recognition"},
    {"ReadAsMemoCommand",         "Memo Klasse",                                      "Memo Class"},
    {"ReadAsListBoxCommand",      "Listbox Klasse",                                   "Listbox Class"},
    {"ReadAsListViewCommand",     "ListView Klasse",                                  "ListView Class"},
    {"ReadAsTreeViewCommand",     "TreeView Klasse",                                  "TreeView Class"},
    {"ShowWindowCommand",         "&Fenster anzeigen",                                "&Show Window"},
    {"ShowChildWindowsCommand",   "Fenster Controls anzeigen",                        "Show Window Controls"},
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
    {"tbProcesses",               " &Prozesse",                                       "&Processes"},
    {"tbProcesses.Hint",          "Prozess Liste",                                    "Processes List"},
    {"tbDrivers",                 "&Treiber",                                         "&Drivers"},
    {"tbDrivers.Hint",            "Treiber Liste",                                    "Drivers List"},
    {"TbServices",                " Dien&ste",                                        "&Services"},
    {"tbTrayIcons",               "Tray &Icons",                                      "Tray &Icons"},
    {"TbServices.Hint",           "Liste der Dienste",                                "Services List"},
    // Status bar
    {"chkInvisible",              "unsichtbare Fenster",                              "Invisible Windows"},
    {"chkExpandAll",              "alles ausklappen",                                 "Expand All"},
    // Tray menu
    {"TrayShow",                  " Quilbo &anzeigen",                                "&Show Quilbo"},
    {"TrayQuit",                  " Quilbo &beenden",                                 "&Quit Quilbo"},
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
    {"ScreenshotToClipboardCommand", "Screenshot && in Zwischenablage kopieren",      "Screenshot && Copy To Clipboard"},
    {"ScreenshotViewCommand",     "Screenshot && betrachten...",                      "Screenshot && View"},
    {"IDS_99",                    "Screenshot kann nicht erstellt werden.",           "Screenshot cannot be taken"},
    {"IDS_100",                   "Dieses Fenster existiert nicht mehr.",             "This window doesn't exist anymore"},
    {"IDS_101",                   "Screenshot",                                       "Screenshot"},
    {"ScreenshotNotInFront",      "Das Fenster konnte nicht in den Vordergrund gebracht werden: das Bild zeigt, was der Bildschirm zeigt.",
                                  "The window could not be brought to the front: the picture shows what the screen shows."},
    // "Fenster anzeigen" on a window that stays behind or does not answer
    {"ShowNotInFront",            "Das Fenster konnte nicht in den Vordergrund gebracht werden.", "The window could not be brought to the front."},
    {"ShowNotAnswering",          "Das Programm des Fensters antwortet nicht.",       "The window's program does not answer."},
    // The row of the window list whose handle column holds no number
    {"ScreenshotNoHandle",        "Die Zeile enthält kein Fenster-Handle.",           "The row holds no window handle."},
    // Icon bar: the pictures' context menu, the save dialog and the close button
    {"CopyIconCommand",           "Icon Kopieren",                                    "Copy Icon"},
    {"SaveIconCommand",           "Icon Speichern...",                                "Save Image..."},
    {"SaveIconDialog",            "Datei speichern",                                  "Save File"},
    {"SaveIconDialog.Filter",     "Bitmaps (*.bmp)|*.bmp|Icons (*.ico)|*.ico",        "Bitmaps (*.bmp)|*.bmp|Icons (*.ico)|*.ico"},
    {"SaveIconDialog.FileName",   "Speichern",                                        "Speichern"},
    {"IconBarCloseButton",        "x",                                                "x"},
    // A save of an icon or picture that failed
    {"IconNotSaved",              "Das Bild konnte nicht gespeichert werden.",        "The picture could not be saved."},
    // Find in the tree and the lists: '"' + the text + IDS_102
    {"IDS_102",                   "\" wurde nicht gefunden.",                         "\" not found"},
    // "Prozess beenden": IDS_87 + the path + IDS_88
    {"IDS_87",                    "Der Prozess \"",                                   "The Process \""},
    {"IDS_88",                    "\" wurde erfogreich beendet.",                     "\" has been terminated"},
    // "Fenster schließen" on a child control
    {"CloseControlQuestion",      "Das gewählte Fenster ist ein Control. Schließt es nicht innerhalb einer Sekunde, wird sein ganzes Programm beendet. Trotzdem schließen?", "The chosen window is a control. If it does not close within a second, its whole program is ended. Close it anyway?"},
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
    {"TerminateListedProcessCommand", "Prozess beenden",                              "Terminate Process"},
    {"LocateProcessFileCommand",  "Datei lokalisieren...",                            "Localize File..."},
    {"LocateDriverFileCommand",   "Datei lokalisieren...",                            "Localize File..."},
    {"StopServiceCommand",        "Stop Service",                                     "Stop Service"},
    {"StartServiceCommand",       "Service starten",                                  "Start Service"},
    // A service that did not stop: IDS_131 + the reason + ")"; did not start: IDS_132 + "(" + the reason + ")"
    {"IDS_131",                   "Der Dienst konnte nicht gestoppt werden (",        "Unable to Stop this Service ("},
    {"IDS_132",                   "Der Dienst konnte nicht gestartet werden",         "Unable to Start this Service"},
};

}  // namespace

// Named TfrmQuilbo, the key of the first entry, which holds the window's title.
// AllTranslationTables lists it first, as kMainWindow. The ListView.* captions and the IDS_131 and
// IDS_132 texts that system_lists.h refers to are entries of this table.
const TranslationTable kMainWindow{"TfrmQuilbo", kEntries};

}  // namespace quilbo::texts
