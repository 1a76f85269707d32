// The control readers' own texts: their errors and what they write in place
// of a text the control does not have. Not a window's table; the readers
// report through the viewer and the standard error box.
#include "portable/texts/texts.h"

namespace quilbo::texts {

namespace {

constexpr TranslationEntry kEntries[] = {
    // key               German                                          English
    {"strCONTROL_TEXT",  "Control Text - ",                              "Control Text - "},
    {"strOS_ERROR",      "Systemfehler. Code: %d.\n%s",                  "System Error. Code: %d.\n%s"},
    {"strTARGET_GONE",   "Das Programm des Fensters wurde während des Auslesens beendet.",
                         "The window's program ended while it was being read."},
    {"strNOT_ANSWERING", "Das Fenster antwortet nicht.",                 "The window does not answer."},
    {"strTOO_WIDE",      "Ein 64-Bit-Programm kann nur die 64-Bit-Ausgabe von Quilbo auslesen.",
                         "Only the 64-bit edition of Quilbo can read a 64-bit program."},
    {"strPROPERTY",      "Property",                                     "Property"},
    {"strVALUE",         "Value",                                        "Value"},
    {"strNO_TEXT",       "(kein Text)",                                  "(no text)"},
    {"strREAD_CUT_SHORT", "Auslesen vorzeitig beendet: nur der Anfang wird angezeigt.",
                         "Read cut short: only the beginning is shown."},
    {"strREAD_STALLED",  "Das Fenster kam %s s lang nicht weiter.",      "The window got no further for %s s."},
    {"strREAD_TIME_LIMIT", "Die Zeitgrenze von %s s war erreicht.",      "The time limit of %s s was reached."},
    // The window of a long read.
    {"strREADING",       "Lese das Fenster aus... %d Einträge",          "Reading the window... %d items"},
    {"strCANCEL",        "Abbrechen",                                    "Cancel"},
    // German only.
    {"strHANDLE_NOT_FOUND", "Handle nicht gefunden...",                  "Handle nicht gefunden..."},
    {"strRTF_ERROR",     "Fehler beim Auslesen des Rtf-Textes.",         "Fehler beim Auslesen des Rtf-Textes."},
};

}  // namespace

const TranslationTable kControlReaders{"ControlReaders", kEntries};

}  // namespace quilbo::texts
