#pragma once
// The settings file's format: sections of key=value lines. The file comes from
// disk and may be anything, so reading is bounded: at most kMaxIniFileBytes are
// looked at, a line longer than kMaxIniLineBytes is skipped whole, and lines
// that are neither a section header nor key=value are ignored.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quilbo {

inline constexpr size_t kMaxIniFileBytes = 256 * 1024;
inline constexpr size_t kMaxIniLineBytes = 4096;

// Spaces and tabs off both ends (the value rule of the settings file).
std::string TrimIniText(std::string_view text);

// True only for "1" once trimmed; "yes", "true" and "2" are false.
bool IniStrIsTrue(std::string_view value);
std::string BoolToIniStr(bool value);

class IniFile {
 public:
  // Never fails: what cannot be understood is left out.
  static IniFile Parse(std::string_view text);
  // CR LF lines, sections in the order they were first seen or written.
  std::string Serialize() const;

  // Section and key names compare ignoring ASCII case, as Windows INI files do.
  std::optional<std::string> Value(std::string_view section, std::string_view key) const;
  // The trimmed value, or the default when the key is missing.
  std::string Read(std::string_view section, std::string_view key,
                   std::string_view defaultValue) const;
  bool HasSection(std::string_view section) const;

  // Line breaks and NULs in a value would break the file into other keys: they
  // become blanks. Keys and sections keep only their printable characters.
  void Write(std::string_view section, std::string_view key, std::string_view value);
  void EraseSection(std::string_view section);

 private:
  struct Entry {
    std::string key;
    std::string value;
  };
  struct Section {
    std::string name;
    std::vector<Entry> entries;
  };
  Section* FindSection(std::string_view name);
  const Section* FindSection(std::string_view name) const;

  std::vector<Section> sections_;
};

}  // namespace quilbo
