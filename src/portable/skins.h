#pragma once
// The built-in colour schemes every window of the program draws with. Index 0
// is the standard look; the skins of the list follow it in the Skin menu,
// after a separator.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quilbo {

// 0xRRGGBB.
using SkinColor = uint32_t;

struct SkinColors {
  SkinColor window;  // lists, trees, text areas
  SkinColor text;
  SkinColor face;  // dialog and bar backgrounds, buttons
  SkinColor faceText;
  SkinColor field;  // edit fields
  SkinColor fieldText;
  SkinColor panel;  // the rows that hold a label and a field
  SkinColor selection;
  SkinColor selectionText;
  SkinColor border;
};

struct Skin {
  const char* description;  // "<Name> skin"; the menu shows the first word
  bool dark;                // asks the system for a dark title bar and dark controls
  SkinColors colors;
};

std::span<const Skin> BuiltInSkins();
inline constexpr int kStandardSkin = 0;

// The skins after the standard look (the menu's entries after the separator).
int ListedSkinCount();
// The skin `\SKIN k` chooses: the k-th skin after the standard look (k from 1
// to ListedSkinCount()), the last valid pair winning; nothing without one.
std::optional<int> CommandLineSkin(const std::vector<std::string>& arguments);

// The first word of a skin's description: "Ocean skin" gives "Ocean".
std::string SkinMenuCaption(std::string_view description);

// The skin whose caption equals the name, trimmed and ignoring ASCII case, as
// the settings file's key "Skin" names it; nothing for an unknown name.
std::optional<int> FindSkinByName(std::string_view name);

// The skin at start. The command line picked one (or not); the settings file
// then decides: a name it knows wins; an empty value or no settings keep the
// command line's choice, or the standard look; an unknown name changes nothing.
int StartSkin(std::optional<int> commandLineSkin, bool settingsKept, std::string_view settingsSkin);

// The name the settings file keeps: empty for the standard look.
std::string SkinSettingName(int skin);

}  // namespace quilbo
