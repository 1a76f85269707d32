/*
 * Holds the fixed table of skins and maps between skin indexes, command-line choices and the name
 * the settings file keeps. Index 0 is the standard look. SkinSettingName and FindSkinByName
 * round-trip a skin through the first word of its description, and StartSkin combines the command
 * line's pick with the settings file's name.
 */
#include "portable/skins.h"

#include "portable/command_line.h"
#include "portable/ini_file.h"

namespace quilbo {

namespace {

//                                 window    text      face      faceText  field     fieldText panel     selection selText   border
constexpr Skin kSkins[] = {
    {"Standard", false, {0xFFFFFF, 0x000000, 0xF0F0F0, 0x000000, 0xF2F8FF, 0x000000, 0xE6F1FF, 0x6893D9, 0xFFFFFF, 0xA0A0A0}},
    {"Ocean skin", false, {0xF4F8FC, 0x10243C, 0xDCE8F4, 0x10243C, 0xFFFFFF, 0x10243C, 0xC8DCF0, 0x2E6DB4, 0xFFFFFF, 0x7A9CC0}},
    {"Sand skin", false, {0xFFFBF2, 0x3A2E1E, 0xF0E6D2, 0x3A2E1E, 0xFFFFF8, 0x3A2E1E, 0xE6D8BC, 0xB07A30, 0xFFFFFF, 0xB8A482}},
    {"Forest skin", false, {0xF5FAF3, 0x1E3320, 0xDDEBD8, 0x1E3320, 0xFFFFFF, 0x1E3320, 0xC9E0C1, 0x3F7F46, 0xFFFFFF, 0x8CB08A}},
    {"Graphite skin", true, {0x2B2B2B, 0xE6E6E6, 0x383838, 0xE6E6E6, 0x1F1F1F, 0xE6E6E6, 0x454545, 0x3D6FA8, 0xFFFFFF, 0x5A5A5A}},
    {"Midnight skin", true, {0x1B2230, 0xD8E2F0, 0x243047, 0xD8E2F0, 0x141A26, 0xD8E2F0, 0x2E3C57, 0x5A7FD0, 0xFFFFFF, 0x3E4E6E}},
    {"Ember skin", true, {0x2A211C, 0xF0E2D6, 0x362A22, 0xF0E2D6, 0x1F1814, 0xF0E2D6, 0x46362B, 0xB85A26, 0xFFFFFF, 0x5E4A3C}},
};

// Upper-cases only a to z and ignores locale, so names compare the same on every system.
char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::span<const Skin> BuiltInSkins() { return kSkins; }

// The count leaves out entry 0, so with the seven entries above it is 6.
int ListedSkinCount() { return static_cast<int>(std::size(kSkins)) - 1; }

std::optional<int> CommandLineSkin(const std::vector<std::string>& arguments) {
  // `\SKIN k` counts the skins after "Standard", from 1: never the standard look.
  const std::optional<int> listed = SkinFromCommandLine(arguments, ListedSkinCount());
  if (!listed) return std::nullopt;
  return *listed + 1;
}

std::string SkinMenuCaption(std::string_view description) {
  size_t blank = description.find(' ');
  // Without a blank, the whole description is the caption, as for "Standard".
  return std::string(description.substr(0, blank));
}

std::optional<int> FindSkinByName(std::string_view name) {
  const std::string wanted = TrimIniText(name);
  if (wanted.empty()) return std::nullopt;
  for (size_t i = 0; i < std::size(kSkins); ++i) {
    const std::string caption = SkinMenuCaption(kSkins[i].description);
    bool same = caption.size() == wanted.size();
    // Whole captions are compared, so "oc" matches nothing, while " ocean " matches entry 1 and
    // "standard" finds entry 0.
    for (size_t c = 0; same && c < caption.size(); ++c) same = AsciiUpper(caption[c]) == AsciiUpper(wanted[c]);
    if (same) return static_cast<int>(i);
  }
  return std::nullopt;
}

int StartSkin(std::optional<int> commandLineSkin, bool settingsKept, std::string_view settingsSkin) {
  const int fromCommandLine = commandLineSkin.value_or(kStandardSkin);
  if (!settingsKept) return fromCommandLine;
  // With command-line skin 3 and a kept name "Ocean", the start skin is 1; with an empty or
  // unknown name it stays 3.
  return FindSkinByName(settingsSkin).value_or(fromCommandLine);
}

std::string SkinSettingName(int skin) {
  // The standard look and out-of-range indexes give an empty name. FindSkinByName later maps that
  // to nothing, so StartSkin keeps the command line's choice.
  if (skin <= kStandardSkin || skin >= static_cast<int>(std::size(kSkins))) return {};
  return SkinMenuCaption(kSkins[skin].description);
}

}  // namespace quilbo
