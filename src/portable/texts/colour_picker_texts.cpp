// The colour picker's texts (window TfrmColorPicker). Most are the same in
// both languages.
#include "portable/texts/texts.h"

namespace quilbo::texts {

namespace {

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
};

}  // namespace

const TranslationTable kColorPicker("TfrmColorPicker", kEntries);

}  // namespace quilbo::texts
