/*
 * Turns the platform, version numbers and service-pack text into a numbered name, checking the 9x
 * family first and then NT. Anything unmatched gets the default result, code 255 and "Unknown OS".
 */
#include "portable/os_version.h"

namespace quilbo {

OsVersionName NameOsVersion(const OsVersion& v) {
  if (v.platform == OsPlatform::Win9x && v.major == 4) {
    if (v.minor == 0) return {0, "Windows 95"};
    if (v.minor == 10) {
      // Windows 98 SE differs from 98 only by its service-pack text having 'A' as its second
      // character, as in " A".
      if (v.servicePack.size() >= 2 && v.servicePack[1] == 'A') return {2, "Windows 98 (SE)"};
      return {1, "Windows 98"};
    }
    if (v.minor == 90) return {3, "Windows ME"};
  }
  if (v.platform == OsPlatform::WinNT) {
    // Every NT release at major version 4 or below shares code 4.
    if (v.major <= 4) return {4, "Windows NT"};
    if (v.major == 5 && v.minor == 0) return {5, "Windows 2000"};
    if (v.major == 5 && v.minor == 1) return {6, "Windows XP"};
    if (v.major == 6) {
      switch (v.minor) {
        case 1: return {8, "Windows 7"};
        case 2: return {9, "Windows 8"};
        case 3: return {10, "Windows 8.1"};
        // Minor 0 and any other 6.x minor not listed above are named Vista.
        default: return {7, "Windows Vista"};
      }
    }
    if (v.major == 10 && v.minor == 0) {
      // Windows 11 also reports 10.0, so only a build of 22000 or more tells it apart.
      if (v.build >= 22000) return {12, "Windows 11"};
      return {11, "Windows 10"};
    }
  }
  return {};
}

}  // namespace quilbo
