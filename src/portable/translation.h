#pragma once
// Per-window translation tables: each window keeps its texts in one table,
// keyed by control or command name ("btnPickWin", "FileMenu") or by a text
// key ("IDS_65", "strsCAPTION"), with a German and an English column. Texts
// that exist in German only repeat the German text in the English column.
#include <span>
#include <string>
#include <string_view>

#include "portable/language.h"

namespace quilbo {

struct TranslationEntry {
  const char* key;
  const char* german;   // UTF-8
  const char* english;  // UTF-8
};

class TranslationTable {
 public:
  constexpr TranslationTable(const char* windowName, std::span<const TranslationEntry> entries)
      : windowName_(windowName), entries_(entries) {}

  const char* WindowName() const { return windowName_; }
  std::span<const TranslationEntry> Entries() const { return entries_; }

  // The text for the key in the language; a missing key gives the key itself,
  // so a forgotten entry shows up on screen instead of as an empty label.
  std::string Text(std::string_view key, Language language) const;
  std::string Text(std::string_view key) const { return Text(key, CurrentLanguage()); }
  bool Has(std::string_view key) const;

 private:
  const TranslationEntry* Find(std::string_view key) const;
  const char* windowName_;
  std::span<const TranslationEntry> entries_;
};

// Every window's table, for the checks that every key has both languages.
std::span<const TranslationTable* const> AllTranslationTables();

}  // namespace quilbo
