// The About box's texts (window TfrmAbout). Most of its lines are English in
// both languages, as the box has always shown them.
#include "portable/texts/texts.h"

namespace quilbo::texts {

namespace {

constexpr TranslationEntry kEntries[] = {
    // key          German                                                English
    {"TfrmAbout",   "About Quilbo",                                       "About Quilbo"},
    {"TitleLabel",  "Version %u.%u.%u.%u",                                "Version %u.%u.%u.%u"},
    {"Label6",      "Freeware",                                           "Freeware"},
    {"lblPurpose",  "Fenster, Controls und Prozesse untersuchen",         "Inspect windows, controls and processes"},
    {"WinVer",      "OS Version: ",                                       "OS Version: "},
    {"FreeMem",     "Physical Memory: %s KB",                             "Physical Memory: %s KB"},
    {"btnOK",       "OK",                                                 "OK"},
    {"lstHeading",  "Components/units used in Quilbo:",                   "Components/units used in Quilbo:"},
};

}  // namespace

const TranslationTable kAboutBox{"TfrmAbout", kEntries};

}  // namespace quilbo::texts
