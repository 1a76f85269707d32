#pragma once
// Names the Windows version from the numbers the system reports. Kept apart
// from the call that reads them so every row of the table can be tested anywhere.
#include <cstdint>
#include <string>

namespace quilbo {

enum class OsPlatform { Win9x, WinNT, Other };

struct OsVersion {
  OsPlatform platform = OsPlatform::Other;
  uint32_t major = 0;
  uint32_t minor = 0;
  uint32_t build = 0;
  std::string servicePack;  // the CSD text, e.g. " A" on Windows 98 SE
};

struct OsVersionName {
  int code = 255;
  std::string name = "Unknown OS";
};

// Codes 0-7 name the versions up to Vista; later versions get codes from 8 on.
OsVersionName NameOsVersion(const OsVersion& v);

}  // namespace quilbo
