// Any bytes as a settings file: parsing never fails, what it keeps survives a
// write and a second read unchanged, and the settings and placement read from
// it are usable.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "portable/ini_file.h"
#include "portable/settings_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quilbo;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  IniFile ini = IniFile::Parse(text);
  const std::string once = ini.Serialize();
  if (IniFile::Parse(once).Serialize() != once) std::abort();

  Settings settings = ReadSettings(ini);
  IniFile rewritten;
  WriteSettings(settings, rewritten);
  if (ReadSettings(IniFile::Parse(rewritten.Serialize())) != settings) std::abort();

  if (auto placement = ReadPlacement(ini)) {
    const Rect monitors[] = {{0, 0, 1024, 768}, {1024, 0, 2048, 768}};
    PlacementToApply start = PlacementForStart(*placement, placement->pixelsPerInch, monitors);
    if (start.normal && !IsReachableOnMonitors(*start.normal, monitors)) std::abort();
  }
  return 0;
}
