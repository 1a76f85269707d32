/*
 * Looks up a key by linear search over a window's entries; the first entry with an equal key wins.
 */
#include "portable/translation.h"

namespace quilbo {

const TranslationEntry* TranslationTable::Find(std::string_view key) const {
  for (const auto& e : entries_)
    if (key == e.key) return &e;
  return nullptr;
}

bool TranslationTable::Has(std::string_view key) const { return Find(key) != nullptr; }

std::string TranslationTable::Text(std::string_view key, Language language) const {
  const TranslationEntry* e = Find(key);
  // Copies the key into the result, so an unknown "btnFoo" shows as "btnFoo".
  if (!e) return std::string(key);
  return language == Language::German ? e->german : e->english;
}

}  // namespace quilbo
