// The texts of the main window's find dialog (window TfrmFind).
#include "portable/texts/texts.h"

namespace quilbo::texts {

namespace {

// An "&" marks a caption's access letter, and each language picks its own letter, as in "&Suchen
// nach:" against "Fi&nd what:".
constexpr TranslationEntry kEntries[] = {
    // key            German                              English
    {"TfrmFind",       "Suchen",                           "Search"},
    {"lblFindWhat",    "&Suchen nach:",                    "Fi&nd what:"},
    {"chkMatchCase",   "&Groß-/Kleinschreibung beachten",  "Match &case"},
    {"grpDirection",   "Richtung",                         "Direction"},
    {"rbUp",           "Nach &oben",                       "&Up"},
    {"rbDown",         "Nach &unten",                      "&Down"},
    {"btnFindNext",    "&Weitersuchen",                    "&Find Next"},
    {"btnCancel",      "Abbrechen",                        "Cancel"},
};

}  // namespace

// Named TfrmFind, the key of its title entry, and listed in AllTranslationTables as kFindDialog.
const TranslationTable kFindDialog{"TfrmFind", kEntries};

}  // namespace quilbo::texts
