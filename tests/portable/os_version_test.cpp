/*
 * Checks NameOsVersion on rows of platform, major, minor, build and service-pack text, each paired
 * with the numeric code and display name it must yield. The rows sit on the boundaries: 98 SE
 * needs A as the second character of the service pack text, and 10 turns into 11 at build 22000. A
 * platform other than Win9x or WinNT, or any unlisted version, gives 255 and "Unknown OS".
 */
#include "portable/os_version.h"

#include <gtest/gtest.h>

namespace quilbo {
namespace {

struct VersionCase {
  OsPlatform platform;
  uint32_t major, minor, build;
  const char* servicePack;
  int code;
  const char* name;
};

TEST(OsVersion, NamesEveryRowOfTheTable) {
  const VersionCase cases[] = {
      {OsPlatform::Win9x, 4, 0, 950, "", 0, "Windows 95"},
      {OsPlatform::Win9x, 4, 10, 1998, "", 1, "Windows 98"},
      {OsPlatform::Win9x, 4, 10, 2222, " A", 2, "Windows 98 (SE)"},
      {OsPlatform::Win9x, 4, 10, 2222, "A", 1, "Windows 98"},  // A must be the second character
      {OsPlatform::Win9x, 4, 90, 3000, "", 3, "Windows ME"},
      {OsPlatform::Win9x, 5, 0, 0, "", 255, "Unknown OS"},
      {OsPlatform::WinNT, 3, 51, 1057, "", 4, "Windows NT"},
      {OsPlatform::WinNT, 4, 0, 1381, "Service Pack 6", 4, "Windows NT"},
      {OsPlatform::WinNT, 5, 0, 2195, "", 5, "Windows 2000"},
      {OsPlatform::WinNT, 5, 1, 2600, "", 6, "Windows XP"},
      {OsPlatform::WinNT, 5, 2, 3790, "", 255, "Unknown OS"},
      {OsPlatform::WinNT, 6, 0, 6002, "", 7, "Windows Vista"},
      {OsPlatform::WinNT, 6, 1, 7601, "", 8, "Windows 7"},
      {OsPlatform::WinNT, 6, 2, 9200, "", 9, "Windows 8"},
      {OsPlatform::WinNT, 6, 3, 9600, "", 10, "Windows 8.1"},
      {OsPlatform::WinNT, 10, 0, 19045, "", 11, "Windows 10"},
      {OsPlatform::WinNT, 10, 0, 21999, "", 11, "Windows 10"},
      {OsPlatform::WinNT, 10, 0, 22000, "", 12, "Windows 11"},
      {OsPlatform::WinNT, 11, 0, 30000, "", 255, "Unknown OS"},
      {OsPlatform::Other, 10, 0, 22000, "", 255, "Unknown OS"},
  };
  for (const auto& c : cases) {
    // Each row is built in OsVersion's field order. A failure reports the version and build so the
    // row can be found.
    OsVersion v{c.platform, c.major, c.minor, c.build, c.servicePack};
    auto named = NameOsVersion(v);
    EXPECT_EQ(named.code, c.code) << c.major << "." << c.minor << " build " << c.build;
    EXPECT_EQ(named.name, c.name) << c.major << "." << c.minor << " build " << c.build;
  }
}

}  // namespace
}  // namespace quilbo
