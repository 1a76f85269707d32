/*
 * Holds the interface language in one atomic global that starts as German, and converts it to and
 * from the names stored in the settings file.
 */
#include "portable/language.h"

#include <atomic>

namespace quilbo {

namespace {
std::atomic<Language> g_language{Language::German};
}

Language CurrentLanguage() { return g_language.load(); }
void SetCurrentLanguage(Language language) { g_language.store(language); }

std::string_view LanguageName(Language language) {
  return language == Language::German ? "German" : "English";
}

bool ParseLanguageName(std::string_view name, Language& language) {
  if (name == "German") language = Language::German;
  else if (name == "English") language = Language::English;
  else return false;
  return true;
}

}  // namespace quilbo
