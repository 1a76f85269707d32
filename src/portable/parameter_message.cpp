/*
 * Packs the parameters of a second start into one UTF-8 text and unpacks it again; the parameter
 * count sent with the text decides whether the text is split.
 */
#include "portable/parameter_message.h"

namespace quilbo {

std::string BuildParameterText(const std::vector<std::string>& parameters) {
  // A lone parameter goes without CR LF, so it may hold line breaks of its own and still arrive
  // whole.
  if (parameters.size() == 1) return parameters.front();
  std::string text;
  for (const auto& p : parameters) {
    text += p;
    text += "\r\n";
  }
  return text;
}

std::vector<std::string> SplitParameterText(uint64_t count, const std::string& text) {
  if (count == 1) return {text};
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      // Skips the LF of a CR LF pair so that it does not end a second, empty line.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  // Empty lines between breaks were already pushed, so "a\r\n\r\nb" gives "a", "", "b"; only an
  // unterminated last line is added here.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace quilbo
