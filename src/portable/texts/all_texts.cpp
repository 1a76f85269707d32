// The list of every window's translation table. A new window adds its table here.
#include "portable/texts/texts.h"

namespace quilbo {

std::span<const TranslationTable* const> AllTranslationTables() {
  static const TranslationTable* const tables[] = {
      &texts::kMainWindow,
      &texts::kObjectInspector,
      &texts::kScriptEditor,
      &texts::kControlReaders,
      &texts::kContentViewer,
      &texts::kWindowSearch,
      &texts::kAboutBox,
      &texts::kColorPicker,
      &texts::kMessageLog,
      &texts::kSendMessage,
      &texts::kFindDialog,
  };
  return tables;
}

}  // namespace quilbo
