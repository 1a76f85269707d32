#include "portable/translation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "portable/texts/texts.h"
#include "portable/utf.h"

namespace quilbo {
namespace {

TEST(Translations, EveryKeyOfEveryWindowHasBothLanguages) {
  ASSERT_FALSE(AllTranslationTables().empty());
  for (const TranslationTable* table : AllTranslationTables()) {
    std::set<std::string> keys;
    for (const auto& e : table->Entries()) {
      SCOPED_TRACE(std::string(table->WindowName()) + "." + e.key);
      EXPECT_TRUE(keys.insert(e.key).second) << "key twice in one table";
      ASSERT_NE(e.german, nullptr);
      ASSERT_NE(e.english, nullptr);
      EXPECT_NE(std::string(e.german), "");
      EXPECT_NE(std::string(e.english), "");
      // Texts are UTF-8: a stray Latin-1 byte would show as garbage on screen.
      for (const char* text : {e.german, e.english})
        EXPECT_EQ(FromUtf8(text).find(u'\uFFFD'), std::u16string::npos) << text;
    }
  }
}

// Looking a key up where the sources write it literally: Text("key") and the
// hint choices `key = ... "key"`. A key no table has would show itself on screen.
TEST(Translations, EveryKeyTheSourcesLookUpIsInATable) {
  std::set<std::string> known;
  for (const TranslationTable* table : AllTranslationTables())
    for (const auto& e : table->Entries()) known.insert(e.key);
  const std::regex lookUp(R"re((?:Text\(|key = [^;]*?)"([A-Za-z_][A-Za-z0-9_.]*)")re");
  size_t files = 0;
  for (const char* folder : {"/src", "/cli"})
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(std::string(QUILBO_SOURCE_DIR) + folder)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      ++files;
      std::ifstream in(entry.path());
      std::stringstream source;
      source << in.rdbuf();
      const std::string text = source.str();
      for (std::sregex_iterator it(text.begin(), text.end(), lookUp), end; it != end; ++it)
        EXPECT_TRUE(known.count((*it)[1].str())) << entry.path().string() << ": " << (*it)[1];
    }
  EXPECT_GT(files, 0u) << "the sources were found";
}

TEST(Translations, LookUpFollowsTheCurrentLanguage) {
  const auto& t = texts::kObjectInspector;
  EXPECT_EQ(t.Text("strsCLASS_NAME", Language::German), "Klassenname");
  EXPECT_EQ(t.Text("strsCLASS_NAME", Language::English), "Classname");
  EXPECT_EQ(t.Text("strsWIDTH_HEIGHT", Language::German), "Breite x H\xC3\xB6he");
  // Written as it reads in the table, it arrives as these code points.
  EXPECT_EQ(FromUtf8(texts::kMainWindow.Text("MenFensterSchliessen", Language::German)),
            u"Fenster schlie\u00dfen");

  Language saved = CurrentLanguage();
  SetCurrentLanguage(Language::English);
  EXPECT_EQ(texts::kMainWindow.Text("FileMenu"), "&File");
  SetCurrentLanguage(Language::German);
  EXPECT_EQ(texts::kMainWindow.Text("FileMenu"), "&Datei");
  SetCurrentLanguage(saved);

  // A key nobody wrote shows itself, so the gap is seen on screen.
  EXPECT_FALSE(t.Has("noSuchKey"));
  EXPECT_EQ(t.Text("noSuchKey", Language::German), "noSuchKey");
}

TEST(Translations, LanguageNamesAsTheSettingsWriteThem) {
  Language l = Language::German;
  EXPECT_TRUE(ParseLanguageName("English", l));
  EXPECT_EQ(l, Language::English);
  EXPECT_EQ(LanguageName(l), "English");
  EXPECT_FALSE(ParseLanguageName("english", l));
  EXPECT_EQ(l, Language::English);  // unchanged on failure
}

}  // namespace
}  // namespace quilbo
