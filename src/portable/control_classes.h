#pragma once
// Which reader a control gets under automatic recognition, by its class name.
#include <string>
#include <string_view>
#include <vector>

namespace quilbo {

enum class ControlReader {
  ListView,    // also classes whose name holds "LISTVIEW"
  TabControl,  // its tab captions as one-column rows
  TreeView,
  StatusBar,
  ListBox,  // also classes whose name holds "LISTBOX"
  ComboBox,
  ComboBoxEx,
  Browser,
  RichText,  // the running word processor's document
  Text,      // any other class
};

// The first match in a fixed order; equality ignores letter case, "holds"
// tests the ASCII upper-cased name. `className` is UTF-8.
ControlReader RecognizeControlClass(std::string_view className);

}  // namespace quilbo

namespace quilbo {

// The lines of a text as a line editor holds them: split at CR LF, CR or LF;
// a break at the very end starts no further line, an empty text has none.
std::vector<std::string> SplitTextLines(std::string_view text);

// A browser document's saved source made fit for a line editor: a line feed
// followed by a tab becomes CR LF, then every line feed (also those) CR LF.
std::string DocumentSourceLineBreaks(std::string_view source);

}  // namespace quilbo
