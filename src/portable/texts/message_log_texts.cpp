// The message log window's texts (TfrmMessageLog) and the send dialog's
// (TfrmSendMessage).
#include "portable/texts/texts.h"

namespace quilbo::texts {

namespace {

// Each row maps one key to its German and English text. Lookup scans the rows in order and returns
// the first equal key, so a repeated key would hide every later copy. Keys name controls (btn,
// chk, tab, col) or status and error texts (str). Both columns of strRunning and strPaused keep
// the same %1 and %2 markers, so whatever fills them passes the row count and the dropped count
// the same way in either language.
constexpr TranslationEntry kLogEntries[] = {
    // key                  German                                English
    {"TfrmMessageLog",      "Nachrichten protokollieren",         "Log Messages"},
    {"btnStart",            "Start",                              "Start"},
    {"btnPause",            "Pause",                              "Pause"},
    {"btnClear",            "Leeren",                             "Clear"},
    {"btnCopy",             "Kopieren",                           "Copy"},
    {"btnSave",             "Speichern...",                       "Save..."},
    {"btnFind",             "Suchen",                             "Find"},
    {"chkQuiet",            "Häufige ausblenden",                 "Hide the noisy ones"},
    {"tabMessages",         "Nachrichten",                        "Messages"},
    {"tabCounts",           "Anzahl",                             "Counts"},
    {"colNumber",           "Nr.",                                "No."},
    {"colTime",             "Zeit (µs)",                          "Time (µs)"},
    {"colWindow",           "Fenster",                            "Window"},
    {"colMessage",          "Nachricht",                          "Message"},
    {"colKind",             "Art",                                "Kind"},
    {"colWParam",           "wParam",                             "wParam"},
    {"colLParam",           "lParam",                             "lParam"},
    {"colDecoded",          "Bedeutung",                          "Decoded"},
    {"colResult",           "Ergebnis",                           "Result"},
    {"colName",             "Name",                               "Name"},
    {"colCount",            "Anzahl",                             "Count"},
    {"strRunning",          "Protokolliert: %1 Zeilen, %2 verworfen", "Logging: %1 rows, %2 dropped"},
    {"strPaused",           "Angehalten: %1 Zeilen, %2 verworfen", "Paused: %1 rows, %2 dropped"},
    {"strTargetEnded",      "Das Fenster ist beendet.",           "The window has ended."},
    {"strLibraryRefused",   "Im Zielprogramm ist noch eine andere Hook-Bibliothek (Version %1) geladen; bitte das Programm neu starten.",
                            "The target still holds a hook library of another build (version %1); start the program again."},
    {"strNoWindow",         "Das Fenster gibt es nicht mehr.",    "The window is gone."},
    {"strOwnWindow",        "Quilbos eigene Fenster werden nicht protokolliert.", "Quilbo's own windows are not logged."},
    {"strOtherBitness",     "Das Fenster gehört zu einem Programm anderer Bitbreite.", "The window belongs to a program of the other bitness."},
    {"strNoLibrary",        "quilbo-hook.dll fehlt neben dem Programm.", "quilbo-hook.dll is missing beside the program."},
    {"strBusy",             "Ein anderes Quilbo protokolliert dieses Programm bereits.", "Another Quilbo logs this program already."},
    {"strSystemRefused",    "Das System hat den Hook abgelehnt.", "The system refused the hook."},
    {"strNotFound",         "Nicht gefunden.",                    "Not found."},
    {"strSaveFailed",       "Die Datei konnte nicht geschrieben werden.", "The file could not be written."},
    {"strTextFiles",        "Textdateien",                        "Text files"},
};

// A separate table for the send dialog, so a key here is matched only against these rows and may
// repeat a key of the log window without clash. strResult ends in a space in both languages, so
// appending a value gives "Result: 0" rather than "Result:0".
constexpr TranslationEntry kSendEntries[] = {
    {"TfrmSendMessage",     "Nachricht senden",                   "Send Message"},
    {"lblMessage",          "Nachricht:",                         "Message:"},
    {"lblWParam",           "wParam:",                            "wParam:"},
    {"lblLParam",           "lParam:",                            "lParam:"},
    {"chkPost",             "Nur einreihen (Post)",               "Post only"},
    {"btnSend",             "Senden",                             "Send"},
    {"strResult",           "Ergebnis: ",                         "Result: "},
    {"strPosted",           "Eingereiht.",                        "Posted."},
    {"strNotAnswering",     "antwortet nicht",                    "not answering"},
    {"strBadInput",         "Unbekannte Nachricht oder keine Zahl.", "Unknown message or not a number."},
};

}  // namespace

// The window name equals the first entry's key, whose text is the window caption: in English,
// Text("TfrmMessageLog") gives "Log Messages". The span covers the whole array. The constexpr
// constructor with constant arguments makes this table constant-initialized, so it is ready before
// any dynamic initialization in other files runs.
const TranslationTable kMessageLog{"TfrmMessageLog", kLogEntries};
// Declared in texts.h next to kMessageLog. Its name "TfrmSendMessage" matches its first key, which
// gives "Send Message" in English.
const TranslationTable kSendMessage{"TfrmSendMessage", kSendEntries};

}  // namespace quilbo::texts
