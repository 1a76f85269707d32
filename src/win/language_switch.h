#pragma once
// Switching the language re-labels every open window at once: each window that
// shows translated texts derives from LanguageAware and is told on a switch.
#include "portable/language.h"

namespace quilbo::win {

class LanguageAware {
 public:
  LanguageAware(const LanguageAware&) = delete;
  LanguageAware& operator=(const LanguageAware&) = delete;
  // Sets every translated text of the window from its table in CurrentLanguage().
  virtual void ApplyLanguage() = 0;

 protected:
  LanguageAware();
  virtual ~LanguageAware();
};

// Sets the current language and re-labels every live LanguageAware window.
// Nothing happens when the language already is the one asked for.
void SwitchLanguage(Language language);

}  // namespace quilbo::win
