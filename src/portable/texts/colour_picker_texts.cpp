// The colour picker's texts (window TfrmColorPicker). Most are the same in
// both languages.
#include "portable/texts/texts.h"

namespace quilbo::texts {

namespace {

// Each entry is a key, its German text and its English text. LabelDarker, LabelLighter and
// Brightnessbar.Hint hold the German words in the English column too, so both languages show them.
// A key ending in .Hint sits next to the control key it belongs to, as ForegroundButton and
// ForegroundButton.Hint. The contrast entries name the AA and AAA levels for normal and large
// text, and the words for pass and fail.
constexpr TranslationEntry kEntries[] = {
    // key                    German                                   English
    {"TfrmColorPicker",       "Color Picker",                          "Color Picker"},
    {"LabelHex",              "Hex:",                                  "Hex:"},
    {"LabelDelphi",           "Delphi:",                               "Delphi:"},
    {"LabelDarker",           "dunkler",                               "dunkler"},
    {"LabelLighter",          "heller",                                "heller"},
    {"Brightnessbar.Hint",    "Helligkeit verändern",                  "Helligkeit verändern"},
    {"ZoomInButton.Hint",     "Zoom in",                               "Zoom in"},
    {"ZoomOutButton.Hint",    "Zoom out",                              "Zoom out"},
    {"PickButton.Hint",          "Maustaste drücken und über den Bildschirm ziehen",
                              "Press the mouse button and drag across the screen"},
    {"CopyButton.Hint",       "In die Zwischenablage kopieren",        "Copy to Clipboard"},
    // Shown in the fields where the screen gives no colour for the point.
    {"PixelUnreadable",       "nicht lesbar",                          "unreadable"},
    // The contrast check of two colours.
    {"ForegroundButton",      "Als Vordergrund",                       "As Foreground"},
    {"BackgroundButton",      "Als Hintergrund",                       "As Background"},
    {"ForegroundButton.Hint", "Die gezeigte Farbe als Textfarbe nehmen",
                              "Take the colour shown as the text colour"},
    {"BackgroundButton.Hint", "Die gezeigte Farbe als Hintergrund nehmen",
                              "Take the colour shown as the background"},
    {"PreviewText",           "Beispieltext",                          "Sample text"},
    {"LabelContrast",         "Kontrast",                              "Contrast"},
    {"ContrastAA",            "AA normal",                             "AA normal"},
    {"ContrastAALarge",       "AA groß",                               "AA large"},
    {"ContrastAAA",           "AAA normal",                            "AAA normal"},
    {"ContrastAAALarge",      "AAA groß",                              "AAA large"},
    {"ContrastPass",          "bestanden",                             "pass"},
    {"ContrastFail",          "nicht bestanden",                       "fail"},
};

}  // namespace

// Named TfrmColorPicker, like its first entry, the window's title. AllTranslationTables reaches it
// as kColorPicker.
const TranslationTable kColorPicker("TfrmColorPicker", kEntries);

}  // namespace quilbo::texts
