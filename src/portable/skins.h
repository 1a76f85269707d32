#pragma once
// The built-in colour schemes every window of the program draws with. Index 0
// is the standard look; the rest follow it in the Skin menu.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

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
