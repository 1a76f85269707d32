#pragma once
// The interface language. German is the first language and the default.
#include <string_view>

namespace quilbo {

enum class Language { German, English };

// The language of the main window's translation table; every window and every
// text the code builds itself follows it.
Language CurrentLanguage();
void SetCurrentLanguage(Language language);

// "German" / "English", as the settings file writes them.
std::string_view LanguageName(Language language);
bool ParseLanguageName(std::string_view name, Language& language);

}  // namespace quilbo
