#pragma once
// The translation tables of the program's windows, one file per window in this folder.
#include "portable/translation.h"

namespace quilbo::texts {

extern const TranslationTable kMainWindow;       // main_window_texts.cpp
extern const TranslationTable kObjectInspector;  // object_inspector_texts.cpp
extern const TranslationTable kScriptEditor;     // script_editor_texts.cpp
extern const TranslationTable kControlReaders;   // control_readers_texts.cpp
extern const TranslationTable kContentViewer;    // content_viewer_texts.cpp
extern const TranslationTable kWindowSearch;     // window_search_texts.cpp
extern const TranslationTable kAboutBox;         // about_box_texts.cpp
extern const TranslationTable kColorPicker;      // colour_picker_texts.cpp
extern const TranslationTable kMessageLog;       // message_log_texts.cpp
extern const TranslationTable kSendMessage;      // message_log_texts.cpp
extern const TranslationTable kFindDialog;       // find_dialog_texts.cpp

}  // namespace quilbo::texts
