#pragma once
// An icon file beside the program (its name with ".ICO") replaces the built-in
// application icon.
#include <string>

#include "win/handles.h"

namespace quilbo::settings {

struct AppIcons {
  win::Unique<win::IconTraits> large;
  win::Unique<win::IconTraits> small;
};

// The icons from "<folder>\<name>.ICO" for the executable's path, in the
// system's large and small sizes; empty when the file is missing, larger than
// any icon file needs to be, or not an icon. The caller then keeps its own.
AppIcons LoadCustomAppIcon(const std::wstring& exePath);

}  // namespace quilbo::settings
