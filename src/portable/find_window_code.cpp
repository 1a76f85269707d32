/*
 * Turns a chain of lookups into the text of a Pascal script. ChooseLookup decides how each level
 * below the top-level window is searched, and LookupLine writes one assignment with a placeholder
 * for the parent. FindWindowScript emits those lines top-down under a FindWindow call. The
 * FindWindowEx2 helper is written only when a level uses it, and without levels the script
 * declares and reports wndMain alone.
 */
#include "portable/find_window_code.h"

#include <cctype>

namespace quilbo {

namespace {

constexpr const char* kNewLine = "\r\n";
constexpr const char* kPlaceholder = "*wndChild*";

// The helper the FindWindowEx2 lines call: the n-th child of a class
// (counted from 1), or the last one there is.
constexpr const char* kHelperLines[] = {
    "function FindWindowEx2(hParent: HWND; ChildClassName: string; ChildNr: Word): HWND;",
    "var",
    "  i: Word;",
    "  hChild: HWND;",
    "begin",
    "  hChild := 0;",
    "  Result := 0;",
    "  Dec(ChildNr);",
    "  for i := 0 to ChildNr do",
    "  begin",
    "    hChild := FindWindowEx(hParent, hChild, PChar(ChildClassName), nil);",
    "    if hChild = 0 then",
    "      Break;",
    "    Result := hChild;",
    "  end;",
    "end;",
};

// A text inside a Pascal string literal: every ' doubled.
std::string Quoted(const std::string& text) {
  std::string quoted;
  for (char c : text) {
    quoted += c;
    // A quote is copied twice, so it's becomes it''s, which Pascal reads back as it's.
    if (c == '\'') quoted += c;
  }
  return quoted;
}

std::string LookupLine(const LookupLevel& level) {
  switch (level.kind) {
    case LookupLevel::Kind::GetDlgItem:
      // The parent stays the placeholder; FindWindowScript replaces it with wndMain or wndChild
      // once it knows the line's depth.
      return std::string("    wndChild := GetDlgItem(") + kPlaceholder + ", " +
             DlgItemIdName(level.id) + ");";
    case LookupLevel::Kind::FindWindowEx2:
      // The helper counts from 1, so a window with no earlier sibling of its class asks for 1, and
      // one with two such siblings asks for 3.
      return std::string("    wndChild := FindWindowEx2(") + kPlaceholder + ",'" +
             Quoted(level.className) + "', " + std::to_string(level.sameClassIndex + 1) + ");";
    case LookupLevel::Kind::FindWindowEx:
      break;
  }
  return std::string("    wndChild := FindWindowEx(") + kPlaceholder + ", 0, '" +
         Quoted(level.className) + "', nil);";
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  // Searching resumes after the inserted text, so a `to` that contains `from` is not replaced
  // again.
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Position of the first occurrence of an ASCII `needle`, ignoring case.
std::size_t FindIgnoringCase(const std::string& text, const std::string& needle) {
  auto lower = [](char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  };
  for (std::size_t at = 0; at + needle.size() <= text.size(); ++at) {
    std::size_t k = 0;
    while (k < needle.size() && lower(text[at + k]) == lower(needle[k])) ++k;
    if (k == needle.size()) return at;
  }
  return std::string::npos;
}

}  // namespace

LookupLevel ChooseLookup(const std::string& className, int sameClassIndex, uint32_t id,
                         uint32_t handleValue, bool useGetDlgItem) {
  LookupLevel level;
  level.className = className;
  level.id = id;
  level.sameClassIndex = sameClassIndex;
  // GetDlgItem needs a usable ID; otherwise the first child of its class is found with plain
  // FindWindowEx, and a later one through the FindWindowEx2 helper.
  if (useGetDlgItem && id != 0 && id != handleValue)
    level.kind = LookupLevel::Kind::GetDlgItem;
  else if (sameClassIndex == 0)
    level.kind = LookupLevel::Kind::FindWindowEx;
  else
    level.kind = LookupLevel::Kind::FindWindowEx2;
  return level;
}

std::string DlgItemIdName(uint32_t id) {
  static const char* const kNames[] = {"ID_OK",     "ID_CANCEL", "ID_ABORT", "ID_RETRY",
                                       "ID_IGNORE", "ID_YES",    "ID_NO"};
  if (id >= 1 && id <= 7) return kNames[id - 1];
  // Read as signed, so 0xFFFFFFFF is written -1 rather than 4294967295.
  if (id & 0x80000000u) return std::to_string(static_cast<int32_t>(id));
  return std::to_string(id);
}

std::string FindWindowScript(const std::string& topClassName, const std::string& topText,
                             const std::vector<LookupLevel>& levels) {
  const bool chain = !levels.empty();
  bool helperUsed = false;
  std::string chainText;
  // Levels run bottom-up, so walking from the back writes the top-level window's child first. Only
  // that line searches wndMain; each later line searches the wndChild that the line before it
  // found.
  for (std::size_t i = levels.size(); i-- > 0;) {
    helperUsed = helperUsed || levels[i].kind == LookupLevel::Kind::FindWindowEx2;
    const bool childOfTop = i + 1 == levels.size();
    chainText +=
        ReplaceAll(LookupLine(levels[i]), kPlaceholder, childOfTop ? "wndMain" : "wndChild");
    chainText += kNewLine;
  }

  std::string text;
  // The helper goes before the var block so it is declared before the main block calls it.
  if (helperUsed) {
    for (const char* line : kHelperLines) text += std::string(line) + kNewLine;
    text += kNewLine;
  }
  std::string variables =
      std::string("var") + kNewLine + "  wndMain, wndChild: HWND;" + kNewLine + "begin" + kNewLine;
  // With no levels wndChild would be unused, so the declaration is narrowed to wndMain.
  if (!chain) {
    const std::string both = "wndMain, wndChild: HWND;";
    variables.replace(FindIgnoringCase(variables, both), both.size(), "wndMain: HWND;");
  }
  text += variables;
  text += "  wndMain := FindWindow('" + Quoted(topClassName) + "','" + Quoted(topText) + "');" +
          kNewLine;
  if (chain) text += std::string("  if wndMain <> 0 then") + kNewLine + "  begin" + kNewLine;
  text += chainText;

  // Chain lines sit one block deeper, inside the if wndMain <> 0 block, so inner and outer pad the
  // closing lines to match. The reported handle is the last one found.
  const std::string inner = chain ? " " : "";
  const std::string outer = chain ? "   " : " ";
  const std::string found = chain ? "wndChild" : "wndMain";
  const std::string closing[] = {
      outer + " if " + found + " <> 0 then",
      outer + " begin",
      inner + "     ShowMessage('Window Handle: ' + IntToStr(" + found + "));",
      inner + "     FlashControl(" + found + "); // internal function",
  };
  for (const std::string& line : closing) text += line + kNewLine;
  // With a chain, this end closes the closing lines' begin and the next one closes the begin under
  // if wndMain <> 0. Without a chain, the next end closes the closing lines' own begin.
  if (chain) text += std::string("    end;") + kNewLine;
  text += std::string("  end;") + kNewLine + "end." + kNewLine;
  return text;
}

}  // namespace quilbo
