// The About box's texts (window TfrmAbout). Most of its lines are English in
// both languages, as the box has always shown them.
#include "portable/texts/texts.h"

namespace quilbo::texts {

namespace {

constexpr TranslationEntry kEntries[] = {
    // key          German                                                English
    {"TfrmAbout",   "About Quilbo",                                       "About Quilbo"},
    {"TitleLabel",  "Version %u.%u.%u.%u",                                "Version %u.%u.%u.%u"},
    {"FreewareLabel", "Freeware",                                         "Freeware"},
    {"lblPurpose",  "Fenster, Controls und Prozesse untersuchen",         "Inspect windows, controls and processes"},
    {"WinVer",      "OS Version: ",                                       "OS Version: "},
    {"FreeMem",     "Physical Memory: %s KB",                             "Physical Memory: %s KB"},
    {"btnOK",       "OK",                                                 "OK"},
    {"lstHeading",  "Components/units used in Quilbo:",                   "Components/units used in Quilbo:"},
    // The scrolling list: what the program is built from, and by whom.
    {"lstLine1",    "Win32 API, GDI and Common Controls by Microsoft",    "Win32 API, GDI and Common Controls by Microsoft"},
    {"lstLine2",    "MinGW-w64 runtime by the MinGW-w64 project",         "MinGW-w64 runtime by the MinGW-w64 project"},
    {"lstLine3",    "GNU C++ library by the Free Software Foundation",    "GNU C++ library by the Free Software Foundation"},
    {"lstLine4",    "Window tree and skins by the Quilbo developers",     "Window tree and skins by the Quilbo developers"},
    {"lstLine5",    "Pascal script engine by the Quilbo developers",      "Pascal script engine by the Quilbo developers"},
};

}  // namespace

const TranslationTable kAboutBox{"TfrmAbout", kEntries};

}  // namespace quilbo::texts
