/*
 * Chooses a reader for a window class by testing fixed name groups in order against the ASCII
 * upper-cased name. It also prepares text for a line editor: SplitTextLines breaks text into
 * lines, and DocumentSourceLineBreaks turns a saved document's line feeds into CR LF pairs.
 */
#include "portable/control_classes.h"

#include <initializer_list>
#include <string>

namespace quilbo {

namespace {

std::string UpperAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

// Both sides are upper-cased, so the comparison ignores ASCII case; non-ASCII bytes must match
// exactly.
bool IsOneOf(const std::string& upper, std::initializer_list<std::string_view> names) {
  for (std::string_view name : names)
    if (upper == UpperAscii(name)) return true;
  return false;
}

}  // namespace

ControlReader RecognizeControlClass(std::string_view className) {
  const std::string upper = UpperAscii(className);
  // Tab controls are tested before these substring checks apply, so a tab control is never taken
  // for a list view.
  const bool holds_list_view = upper.find("LISTVIEW") != std::string::npos;
  const bool holds_list_box = upper.find("LISTBOX") != std::string::npos;
  // A tab control shares the list views' row; it is read as what it is.
  if (IsOneOf(upper, {"SysTabControl32"})) return ControlReader::TabControl;
  if (IsOneOf(upper, {"SysListView32", "TListView"}) || holds_list_view)
    return ControlReader::ListView;
  if (IsOneOf(upper, {"SysTreeView32", "TTreeView", "TreeView20WndClass"}))
    return ControlReader::TreeView;
  if (IsOneOf(upper, {"msctls_statusbar32", "TStatusbar"})) return ControlReader::StatusBar;
  // A name holding both LISTVIEW and LISTBOX is read as a list view, since that test comes first.
  if (IsOneOf(upper, {"Listbox", "TListbox", "TDisassemblerView"}) || holds_list_box)
    return ControlReader::ListBox;
  if (IsOneOf(upper, {"ComboBox"})) return ControlReader::ComboBox;
  if (IsOneOf(upper, {"ComboBoxEx32"})) return ControlReader::ComboBoxEx;
  if (IsOneOf(upper, {"Internet Explorer_Server"})) return ControlReader::Browser;
  if (IsOneOf(upper, {"OpusApp", "_WwG"})) return ControlReader::RichText;
  // Any class that matches no group is read as plain text.
  return ControlReader::Text;
}

std::vector<std::string> SplitTextLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.emplace_back(text.substr(start, i - start));
    // CR LF counts as one break but CR CR as two: "a\r\r\nb" gives "a", "", "b".
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // A text ending in a break adds no empty last line: "a\n" gives one line, while "\n" alone gives
  // one empty line.
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

std::string DocumentSourceLineBreaks(std::string_view source) {
  std::string tabsGone;
  for (size_t i = 0; i < source.size(); ++i) {
    // The tab after the line feed is dropped.
    if (source[i] == '\n' && i + 1 < source.size() && source[i + 1] == '\t') {
      tabsGone += "\r\n";
      ++i;
    } else {
      tabsGone += source[i];
    }
  }
  std::string text;
  for (char c : tabsGone) {
    // The CR LF written by the first pass gets another CR here, so LF TAB ends up as CR CR LF; an
    // existing CR LF also becomes CR CR LF.
    if (c == '\n') text += '\r';
    text += c;
  }
  return text;
}

}  // namespace quilbo
