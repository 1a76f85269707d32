/*
 * Reads and writes settings text made of bracketed section headers and key=value lines, keeping
 * sections and their entries in vectors in the order first seen. Parse walks the text line by line
 * while tracking the current section, filling the same structures that Write fills, and Serialize
 * turns them back into CR LF text. Every lookup goes through FindSection and SameName, so names
 * match regardless of ASCII case. Parse and Write both pass names through CleanName, so a name
 * that is written is read back unchanged.
 */
#include "portable/ini_file.h"

#include <algorithm>

namespace quilbo {

namespace {

// Only A to Z are folded; bytes of UTF-8 sequences are compared as they are, so "Ä" and "ä" are
// different names.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  // The size test comes first, so std::equal never reads past the end of b.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return AsciiLower(x) == AsciiLower(y);
         });
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A name keeps what a line-oriented file can hold without changing its meaning.
std::string CleanName(std::string_view name, bool inSection) {
  std::string out;
  for (char c : name) {
    unsigned char u = static_cast<unsigned char>(c);
    // Bytes below 32, tabs included, are dropped rather than replaced, so "a\tb" becomes "ab". A
    // '=' would end a key early when read back, and a ']' would end a header early, so ']' is
    // dropped only from section names. Bytes of 128 and above are kept.
    if (u < 32 || c == '=' || (inSection && c == ']')) continue;
    out += c;
  }
  // Trimming runs after filtering, so blanks left at either end by removed characters are removed
  // too.
  return TrimIniText(out);
}

std::string CleanValue(std::string_view value) {
  std::string out(value);
  for (char& c : out)
    if (c == '\r' || c == '\n' || c == '\0') c = ' ';
  return out;
}

}  // namespace

std::string TrimIniText(std::string_view text) {
  size_t first = 0;
  while (first < text.size() && IsBlank(text[first])) ++first;
  size_t last = text.size();
  while (last > first && IsBlank(text[last - 1])) --last;
  return std::string(text.substr(first, last - first));
}

bool IniStrIsTrue(std::string_view value) { return TrimIniText(value) == "1"; }

std::string BoolToIniStr(bool value) { return value ? "1" : "0"; }

IniFile IniFile::Parse(std::string_view text) {
  IniFile ini;
  // Anything past kMaxIniFileBytes is ignored, so a line that crosses the limit is parsed in its
  // cut form.
  text = text.substr(0, std::min(text.size(), kMaxIniFileBytes));
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  Section* current = nullptr;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    // pos moves past the newline before any continue below, so skipped lines still advance. On the
    // last line pos becomes text.size() + 1, which ends the loop.
    pos = end + 1;
    // The length test runs before the CR is removed, so the limit counts the CR of a CR LF line.
    if (line.size() > kMaxIniLineBytes) continue;
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.find('\0') != std::string_view::npos) continue;
    std::string trimmed = TrimIniText(line);
    if (trimmed.empty() || trimmed[0] == ';' || trimmed[0] == '#') continue;
    if (trimmed[0] == '[') {
      size_t close = trimmed.find(']');
      if (close == std::string::npos) {
        current = nullptr;  // a broken header: its keys belong nowhere
        continue;
      }
      // Text after the first ']' is ignored, so "[a]b" opens section "a". "[]" gives an empty
      // name, which is still a section.
      std::string name = CleanName(std::string_view(trimmed).substr(1, close - 1), true);
      // A header seen again reopens the earlier section, so its keys merge into the first
      // occurrence instead of adding a duplicate section.
      current = ini.FindSection(name);
      if (!current) {
        ini.sections_.push_back({name, {}});
        // current points into sections_. Between headers only the current section's entries grow,
        // so the pointer stays valid until the next header reassigns it.
        current = &ini.sections_.back();
      }
      continue;
    }
    size_t equals = trimmed.find('=');
    // Key lines before any header, or after a broken one, are dropped.
    if (!current || equals == std::string::npos) continue;
    std::string key = CleanName(std::string_view(trimmed).substr(0, equals), false);
    // Control characters hid what the line starts with; cleaned, a key that
    // would read back as a section header or a comment is garbage too.
    if (key.empty() || key[0] == '[' || key[0] == ';' || key[0] == '#') continue;
    // Like Windows, the first of two equal keys is the one read.
    auto& entries = current->entries;
    // For example, "a=1" then "A=2" in one section keeps only a=1.
    if (std::none_of(entries.begin(), entries.end(),
                     [&](const Entry& e) { return SameName(e.key, key); }))
      entries.push_back(
          {key, TrimIniText(CleanValue(std::string_view(trimmed).substr(equals + 1)))});
  }
  return ini;
}

std::string IniFile::Serialize() const {
  std::string out;
  for (const Section& section : sections_) {
    // A blank line separates sections, but none goes before the first one.
    if (!out.empty()) out += "\r\n";
    out += "[" + section.name + "]\r\n";
    for (const Entry& entry : section.entries) out += entry.key + "=" + entry.value + "\r\n";
  }
  return out;
}

IniFile::Section* IniFile::FindSection(std::string_view name) {
  for (Section& s : sections_)
    if (SameName(s.name, name)) return &s;
  return nullptr;
}

const IniFile::Section* IniFile::FindSection(std::string_view name) const {
  for (const Section& s : sections_)
    if (SameName(s.name, name)) return &s;
  return nullptr;
}

std::optional<std::string> IniFile::Value(std::string_view section, std::string_view key) const {
  const Section* s = FindSection(section);
  if (!s) return std::nullopt;
  for (const Entry& e : s->entries)
    if (SameName(e.key, key)) return e.value;
  return std::nullopt;
}

std::string IniFile::Read(std::string_view section, std::string_view key,
                          std::string_view defaultValue) const {
  std::optional<std::string> value = Value(section, key);
  // Values from Parse are already trimmed, but Write stores values untrimmed, so Read trims them
  // again.
  return value ? TrimIniText(*value) : std::string(defaultValue);
}

bool IniFile::HasSection(std::string_view section) const { return FindSection(section) != nullptr; }

void IniFile::Write(std::string_view section, std::string_view key, std::string_view value) {
  std::string sectionName = CleanName(section, true);
  std::string keyName = CleanName(key, false);
  // A key that is empty after cleaning could not be read back, so the call does nothing. An empty
  // section name is still allowed.
  if (keyName.empty()) return;
  Section* s = FindSection(sectionName);
  if (!s) {
    sections_.push_back({sectionName, {}});
    s = &sections_.back();
  }
  for (Entry& e : s->entries) {
    if (SameName(e.key, keyName)) {
      // The stored key keeps its first spelling; only the value is replaced.
      e.value = CleanValue(value);
      return;
    }
  }
  s->entries.push_back({keyName, CleanValue(value)});
}

void IniFile::EraseSection(std::string_view section) {
  // Parse and Write keep one section per name, so this removes at most one.
  std::erase_if(sections_, [&](const Section& s) { return SameName(s.name, section); });
}

}  // namespace quilbo
