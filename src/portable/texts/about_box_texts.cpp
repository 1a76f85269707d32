// The About box's texts (window TfrmAbout), in both languages.
#include "portable/texts/texts.h"

namespace quilbo::texts {

namespace {

// Each entry is a key, its German text and its English text. TitleLabel carries four printf-style
// unsigned fields and FreeMem one text field, so whoever fills them must pass four numbers and an
// already formatted figure respectively.
constexpr TranslationEntry kEntries[] = {
    // key          German                                                English
    {"TfrmAbout",   "Über Quilbo",                                        "About Quilbo"},
    {"TitleLabel",  "Version %u.%u.%u.%u",                                "Version %u.%u.%u.%u"},
    {"FreewareLabel", "Freeware",                                         "Freeware"},
    {"lblPurpose",  "Fenster, Controls und Prozesse untersuchen",         "Inspect windows, controls and processes"},
    {"WinVer",      "Betriebssystem: ",                                   "OS Version: "},
    {"FreeMem",     "Arbeitsspeicher: %s KB",                             "Physical Memory: %s KB"},
    {"btnOK",       "OK",                                                 "OK"},
    {"lstHeading",  "In Quilbo verwendete Komponenten:",                   "Components/units used in Quilbo:"},
    // The scrolling list: what the program is built from, and by whom.
    {"lstLine1",    "Win32 API, GDI und Common Controls von Microsoft",   "Win32 API, GDI and Common Controls by Microsoft"},
    {"lstLine2",    "MinGW-w64-Laufzeit vom MinGW-w64-Projekt",           "MinGW-w64 runtime by the MinGW-w64 project"},
    {"lstLine3",    "GNU-C++-Bibliothek von der Free Software Foundation", "GNU C++ library by the Free Software Foundation"},
    {"lstLine4",    "Fensterbaum und Skins von den Quilbo-Entwicklern",   "Window tree and skins by the Quilbo developers"},
    {"lstLine5",    "Pascal-Script-Engine von den Quilbo-Entwicklern",    "Pascal script engine by the Quilbo developers"},
};

}  // namespace

// The table's name matches its first key, the window's title entry, and AllTranslationTables lists
// it as kAboutBox alongside the other windows' tables.
const TranslationTable kAboutBox{"TfrmAbout", kEntries};

}  // namespace quilbo::texts
