#include "portable/translation.h"

#include <gtest/gtest.h>

#include <set>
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
  EXPECT_EQ(texts::kMainWindow.Text("FileMenu"), "File");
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
