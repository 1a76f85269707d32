// The script editor frame's texts (TframePScript): tool bar, menu, questions
// and the lines the script host writes into the output pane.
#include "portable/texts/texts.h"

namespace quilbo::texts {

namespace {

// Keys with a suffix, such as btnSave.Hint or btnSave.ViewerHint, are whole keys of their own,
// because lookup compares the full string; btnSave alone never matches them. The English menu
// captions carry & before the letter that a Windows menu underlines as its mnemonic, while the
// German ones carry none. strScriptFilter is one string of three description|pattern pairs, the
// same in both columns. SaveFailed, OpenTooLarge and OpenFailed take a printf-style %s, not the
// numbered %1 markers of the message log table.
constexpr TranslationEntry kEntries[] = {
    // key                         German                                      English
    {"CloseButton.Hint",           "Fenster schließen",                        "Close Window"},
    {"btnRunScript",               "Ausführen",                                "Execute"},
    // The Readln box's buttons
    {"InputBox.OK",                "OK",                                       "OK"},
    {"InputBox.Cancel",            "Abbrechen",                                "Cancel"},
    {"btnRunScript.Hint",          "Code ausführen",                           "Run Code..."},
    {"btnStopScript",              "Stoppen",                                  "Stop"},
    {"btnStopScript.Hint",         "Laufendes Script anhalten (Strg+F2)",      "Stop the running script (Ctrl+F2)"},
    {"TbRefresh",                  "Neu generieren",                           "Regenerate "},
    {"InsertFunction",             "Funktionen",                               "Functions"},
    {"InsertFunction.Hint",        "Funktion einfügen",                        "Insert Function"},
    {"tbCopyClipboard",            "Kopieren",                                 "Copy"},
    {"tbCopyClipboard.Hint",       "Code in die Zwischenablage kopieren",      "Copy Code to Clipboard"},
    {"tbCopyClipboard.ViewerHint", "In die Zwischenablage kopieren",           "Copy to Clipboard"},
    {"btnSave",                    "Speichern",                                "Save"},
    {"btnSave.Hint",               "Code Speichern...",                        "Save Code..."},
    {"btnSave.ViewerHint",         "Speichern...",                             "Save..."},
    {"ChkGetDlgItem",              "GetDlgItem",                               "GetDlgItem"},
    {"ChkGetDlgItem.Hint",         "Falls möglich GetDlgItem verwenden",       "Use GetDlgItem if possible"},
    // The frame's own menu: File and Script.
    {"FileMenu",                   "Datei",                                    "&File"},
    {"NewCommand",                 "Neu",                                      "&New"},
    {"OpenCommand",                "Öffnen",                                   "&Open..."},
    {"SaveCommand",                "Speichern",                                "&Save"},
    {"SaveAsCommand",              "Speichern unter...",                       "Save &As..."},
    {"ExitCommand",                "Schliessen",                               "E&xit"},
    {"ScriptMenu",                 "Script",                                   "&Script"},
    {"CompileRunCommand",          "Complieren und Ausführen",                 "&Compile and Run"},
    {"StopCommand",                "Stoppen",                                  "&Stop"},
    // Lines of the output pane. The German IDS_66 and both IDS_86 end in a space.
    {"IDS_65",                     "Script erfolgreich kompiliert",            "Script successfully compiled."},
    {"IDS_66",                     "[Fehler] : Keine Daten ",                  "[Error] : Could not get data."},
    {"IDS_86",                     "[Laufzeitfehler] : ",                      "[Runtime Error] : "},
    {"IDS_89",                     "Script erfolgreich ausgeführt",            "Script Successfully executed."},
    {"IDS_90",                     "Fehler beim Kompilieren",                  "Failed when compiling"},
    {"strStopped",                 "Script angehalten",                        "Script stopped."},
    // After a runtime error that one of the engine's limits raised.
    {"strLimitMemory",             "Script an der Speichergrenze beendet",     "Script ended at the memory limit."},
    {"strLimitStack",              "Script an der Rekursionsgrenze beendet",   "Script ended at the recursion limit."},
    {"strLimitSteps",              "Script an der Schrittgrenze beendet",      "Script ended at the step limit."},
    // Questions.
    {"IDS_98",                     "Das Script wurde nicht gespeichert. Jetzt speichern?", "File is not saved, save now?"},
    {"IDS_99",                     "Der Code wird neu generiert. Dabei gehen Änderungen verloren. ",
                                   "Code needs to be regenerated. Any Changes will be lost."},
    {"IDS_100",                    "Fortfahren?",                              "Continue?"},
    // %s: the file's name; the reason follows on the next line
    {"SaveFailed",                 "Die Datei \"%s\" kann nicht geschrieben werden.", "Cannot create file \"%s\"."},
    // %s: the file's name
    {"OpenTooLarge",               "Die Datei \"%s\" ist zu groß für ein Script (mehr als 16 MB).", "The file \"%s\" is too large for a script (more than 16 MB)."},
    {"OpenFailed",                 "Die Datei \"%s\" kann nicht gelesen werden.", "Cannot read file \"%s\"."},
    {"strScriptFilter",            "Delphi file (*.pas)|*.pas|Text file (*.txt)|*.txt|All files (*.*)|*.*",
                                   "Delphi file (*.pas)|*.pas|Text file (*.txt)|*.txt|All files (*.*)|*.*"},
};

}  // namespace

// Unlike the other tables in this folder, no entry here uses the window name "TframePScript" as
// its key, so Text("TframePScript") returns "TframePScript" itself. Like its siblings declared in
// texts.h, the table is constant-initialized from the array, and the span covers every row.
const TranslationTable kScriptEditor{"TframePScript", kEntries};

}  // namespace quilbo::texts
