#pragma once
// The document the running word processor shows, as its rich-text source,
// through the word processor's automation object.
#include <string>

struct IUnknown;

namespace quilbo::readers {

struct WordRtf {
  std::string Rtf;      // the rich-text source, not rendered; empty when none
  bool Failed = false;  // the user is told "Fehler beim Auslesen des Rtf-Textes."
};

// No running word processor, or an error while asking its document, fails;
// an object without the application interface, or a document that offers no
// rich text, gives an empty text without failing.
WordRtf ReadWordRtf();
// The same for an automation object already found.
WordRtf ReadRtfFromWord(IUnknown* running);

}  // namespace quilbo::readers
