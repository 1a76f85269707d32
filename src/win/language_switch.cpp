#include "win/language_switch.h"

#include <algorithm>
#include <vector>

namespace quilbo::win {

namespace {
// Windows live on the one user-interface thread, so a plain list will do.
std::vector<LanguageAware*>& Listeners() {
  static std::vector<LanguageAware*> listeners;
  return listeners;
}
}  // namespace

LanguageAware::LanguageAware() { Listeners().push_back(this); }

LanguageAware::~LanguageAware() {
  auto& l = Listeners();
  l.erase(std::remove(l.begin(), l.end(), this), l.end());
}

void SwitchLanguage(Language language) {
  if (CurrentLanguage() == language) return;
  SetCurrentLanguage(language);
  // A copy: a window may open or close another while it re-labels itself.
  auto listeners = Listeners();
  for (LanguageAware* window : listeners) window->ApplyLanguage();
}

}  // namespace quilbo::win
