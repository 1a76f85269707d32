// The content viewer's texts (window TfrmInfo2).
#include "portable/texts/texts.h"

namespace quilbo::texts {

namespace {

// The four Filter entries alternate a description and a file pattern, split by "|". FilterImage,
// for example, holds three such pairs: bitmap, JPG and PNG. These entries and MSG_MENU_EXITLOOP
// are identical in both columns, so the language choice does not change them.
constexpr TranslationEntry kEntries[] = {
    // key                     German                              English
    {"TfrmInfo2",              "Eigenschaften",                    "Properties"},
    {"tlbCopy",                "Kopieren",                         "Copy"},
    {"tlbCopy.Hint",           "In die Zwischenablage kopieren",   "Copy to Clipboard"},
    {"SaveButton",             "Speichern",                        "Save"},
    {"SaveButton.Hint",        "Speichern...",                     "Save..."},
    {"btnCropImage",           "Bild zuschneiden",                 "Crop Image"},
    {"btnCropImage.Hint",      "Bild zuschneiden",                 "Crop Image"},
    {"CropColourLabel",        "Zuschneider Farbe:",               "Cropper Color:"},
    {"TabInspector",           "System Informationen",             "System Information"},
    // The save dialog's filters exist in German only.
    {"FilterList",             "Text Datei (*.txt)|*.txt",         "Text Datei (*.txt)|*.txt"},
    {"FilterImage",            "Bitmap (*.bmp)|*.bmp|JPG (*.jpg)|*.jpg|PNG (*.png)|*.png",
                               "Bitmap (*.bmp)|*.bmp|JPG (*.jpg)|*.jpg|PNG (*.png)|*.png"},
    {"FilterSystemInfo",       "Text Datei (*.txt)|*.txt|Html Datei (*.html)|*.html",
                               "Text Datei (*.txt)|*.txt|Html Datei (*.html)|*.html"},
    {"FilterText",             "Text Datei (*.txt)|*.txt|MS Excel Datei (*.xls)|*.xls",
                               "Text Datei (*.txt)|*.txt|MS Excel Datei (*.xls)|*.xls"},
    {"MSG_MENU_EXITLOOP",      "PopMenu exited",                   "PopMenu exited"},
};

}  // namespace

// Named TfrmInfo2, like its first entry, the window's title. AllTranslationTables lists it as
// kContentViewer.
const TranslationTable kContentViewer("TfrmInfo2", kEntries);

}  // namespace quilbo::texts
