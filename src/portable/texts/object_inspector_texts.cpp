// The object inspector's texts (window TfrmOI).
#include "portable/texts/texts.h"

namespace quilbo::texts {

namespace {

constexpr TranslationEntry kEntries[] = {
    // key                  German                                English
    {"TfrmOI",              "Fenster Objekt Inspector",           "Windows Object Inspector"},
    {"tsGeneral",           "Allgemein",                          "General"},
    {"tsStyles",            "Styles",                             "Styles"},
    {"tsClass",             "Klasse",                             "Class"},
    {"tsProcess",           "Prozess",                            "Process"},
    {"lblNotImplemented",   "noch nicht implementiert",           "not yet implemented"},
    {"chkSticky",           "\"Sticky\" Fenster",                 "Sticky Window"},
    {"colName",             "    Name",                           "    Name"},
    {"colValue",            " Wert",                              " Value"},
    {"mnuCopyValue",        "Wert kopieren",                      "Copy Value"},
    {"mnuViewText",         "Text im Editor betrachten...",       "View Text in the Editor..."},
    {"mnuFontInfo",         "Schrift Informationen...",           "Font Information"},
    {"spSkinEdit1Button",   "...",                                "..."},
    // Row names; some are the same in both languages.
    {"strsCAPTION",         "Caption / Text",                     "Caption / Text"},
    {"strsCLASS_NAME",      "Klassenname",                        "Classname"},
    {"strCOORDINATES",      "Koordinaten",                        "Coordinates"},
    {"strsWIDTH_HEIGHT",    "Breite x H\u00f6he",                 "Width x Height"},
    {"strPROCESSPATH",      "Prozess Pfad",                       "Process Path"},
    {"strPROCESSID",        "Prozess ID",                         "Process ID"},
    {"strHANDLE",           "Handle",                             "Handle"},
    {"strPARENT_HANDLE",    "Parent Handle",                      "Parent Handle"},
    {"strCONTROL_ID",       "Control ID",                         "Control ID"},
    {"strCLIENT_XY",        "Client (x,y)",                       "Client (x,y)"},
    {"strVISIBLE",          "Visible",                            "Visible"},
    {"strENABLED",          "Enabled",                            "Enabled"},
    {"strUNICODE",          "Unicode",                            "Unicode"},
    {"strTHREAD_ID",        "Thread ID",                          "Thread ID"},
};

}  // namespace

// The window name "TfrmOI" is also the first key, so it yields the caption "Windows Object
// Inspector" in English. Because the array has internal linkage, other files reach these rows only
// through this table.
const TranslationTable kObjectInspector{"TfrmOI", kEntries};

}  // namespace quilbo::texts
