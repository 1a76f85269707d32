// The window search dialog's texts (window TfrmSearch). Where the English
// column would be empty the German text stays.
#include "portable/texts/texts.h"

namespace quilbo::texts {

namespace {

constexpr TranslationEntry kEntries[] = {
    // key                   German                      English
    {"TfrmSearch",           "Fenster Suchen",           "Search Window"},
    {"lblTitleText",         "Titel/ Text:",             "Title/ Text:"},
    {"lblTitleText.Hint",    "Titel/ Text ändern",       "change Title/Text"},
    {"lblKlasse",            "Klasse:",                  "Classname:"},
    {"lblHandle",            "Handle:",                  "Handle:"},
    {"lblID",                "Control ID:",              "Control ID:"},
    {"lblKoordinaten",       "Koordinaten:",             "Coordinates:"},
    {"lblProzessName",       "Prozess Pfad:",            "Process Path:"},
    {"LocateFileButton.Hint", "Datei lokalisieren...",   "Locate file..."},
    {"ClearButton",          "Eingaben löschen",         "Clear entries"},
    {"btnClose",             "&Schließen",               "Close"},
    {"btnSearch",            "Suchen",                   "Search"},
    // The coordinates field when the window system gives no rectangle.
    {"strNoRect",            "(nicht ermittelbar)",      "(not available)"},
};

}  // namespace

const TranslationTable kWindowSearch{"TfrmSearch", kEntries};

}  // namespace quilbo::texts
