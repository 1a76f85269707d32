// The fourteen categories of the system information, each a function that
// reads its members from the system at the moment it is asked.
#include "system/computer_info.h"

// winsock2.h must come before windows.h, and the others after it.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>

#include <cpuid.h>
#include <lm.h>
#include <shlobj.h>
#include <wininet.h>

#include <algorithm>
#include <array>
#include <utility>

#include "core/system_facts.h"
#include "portable/list_export.h"
#include "win/unicode.h"

namespace quilbo::system {

namespace {

using Members = std::vector<InfoEntry>;

// Builders for the InfoEntry tree: a leaf holding text, or an object holding only members, with an
// empty value.
InfoEntry Value(std::wstring name, std::wstring value) {
  return {std::move(name), std::move(value), false, {}};
}
InfoEntry Object(std::wstring name, Members members) {
  return {std::move(name), L"", true, std::move(members)};
}
// Booleans are written as the words True and False.
InfoEntry Flag(std::wstring name, bool value) {
  return Value(std::move(name), value ? L"True" : L"False");
}
template <typename Number>
InfoEntry NumberEntry(std::wstring name, Number value) {
  return Value(std::move(name), std::to_wstring(value));
}

// Upper-case hex padded with zeros to the given width, e.g. Hex(0x1A2B, 6) gives "001A2B".
std::wstring Hex(unsigned long long value, int digits) {
  wchar_t buffer[32];
  swprintf(buffer, 32, L"%0*llX", digits, value);
  return buffer;
}

// ---- Registry values --------------------------------------------------------

// A string (or the first string of a multi-string) value; "" when missing.
std::wstring RegistryText(HKEY root, const wchar_t* key, const wchar_t* name) {
  // The first query asks only for the size in bytes, terminator included; a missing or empty value
  // gives "".
  DWORD bytes = 0;
  const DWORD flags = RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_RT_REG_MULTI_SZ;
  if (::RegGetValueW(root, key, name, flags, nullptr, nullptr, &bytes) != ERROR_SUCCESS ||
      bytes == 0)
    return {};
  // One spare character beyond the reported size keeps the text terminated even if the stored data
  // lacks a terminator.
  std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
  if (::RegGetValueW(root, key, name, flags, nullptr, text.data(), &bytes) != ERROR_SUCCESS)
    return {};
  // Cutting at the first null drops everything past the first string, which is how a multi-string
  // yields only its first entry.
  text.resize(wcslen(text.c_str()));
  return text;
}

// value is written only when the read succeeds; on failure the caller's old value stays.
bool RegistryNumber(HKEY root, const wchar_t* key, const wchar_t* name, DWORD& value) {
  DWORD bytes = sizeof value;
  return ::RegGetValueW(root, key, name, RRF_RT_REG_DWORD, nullptr, &value, &bytes) ==
         ERROR_SUCCESS;
}

// Processor names come padded with spaces.
std::wstring Trimmed(const std::wstring& text) {
  // A text of nothing but spaces, or an empty one, gives "". Example: "  abc  " gives "abc".
  const size_t first = text.find_first_not_of(L' ');
  if (first == std::wstring::npos) return {};
  return text.substr(first, text.find_last_not_of(L' ') - first + 1);
}

constexpr wchar_t kCurrentVersionKey[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
constexpr wchar_t kBiosKey[] = L"HARDWARE\\DESCRIPTION\\System\\BIOS";
constexpr wchar_t kSystemKey[] = L"HARDWARE\\DESCRIPTION\\System";
constexpr wchar_t kProcessorKey[] = L"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";

// ---- APM --------------------------------------------------------------------

Members ReadApm() {
  // If the power status cannot be read the category has no members.
  SYSTEM_POWER_STATUS power{};
  if (!::GetSystemPowerStatus(&power)) return {};
  // A value of all ones means the system does not know the time, shown as Unknown.
  auto seconds = [](DWORD value) {
    return value == static_cast<DWORD>(-1) ? std::wstring(L"Unknown") : std::to_wstring(value);
  };
  std::wstring battery;
  // 255 means unknown; otherwise the bits are tested in a fixed order so the first match wins,
  // e.g. a battery that is both charging and low reads Charging.
  const BYTE flag = power.BatteryFlag;
  if (flag == 255)
    battery = L"Unknown";
  else if (flag & 128)
    battery = L"No battery";
  else if (flag & 8)
    battery = L"Charging";
  else if (flag & 4)
    battery = L"Critical";
  else if (flag & 2)
    battery = L"Low";
  else
    battery = L"High";
  return {
      Value(L"ACLineStatus", power.ACLineStatus == 0   ? L"Offline"
                             : power.ACLineStatus == 1 ? L"Online"
                                                       : L"Unknown"),
      Value(L"BatteryFlag", battery),
      Value(L"BatteryLifePercent", power.BatteryLifePercent == 255
                                       ? L"Unknown"
                                       : std::to_wstring(power.BatteryLifePercent)),
      Value(L"BatteryLifeTime", seconds(power.BatteryLifeTime)),
      Value(L"BatteryFullLifeTime", seconds(power.BatteryFullLifeTime)),
  };
}

// ---- BIOS -------------------------------------------------------------------

Members ReadBios() {
  auto bios = [](const wchar_t* name) { return RegistryText(HKEY_LOCAL_MACHINE, kBiosKey, name); };
  // The BIOS key's release date is preferred; the older SystemBiosDate value is used only when
  // that is missing or empty.
  std::wstring date = bios(L"BIOSReleaseDate");
  if (date.empty()) date = RegistryText(HKEY_LOCAL_MACHINE, kSystemKey, L"SystemBiosDate");
  return {
      Value(L"Name", RegistryText(HKEY_LOCAL_MACHINE, kSystemKey, L"SystemBiosVersion")),
      Value(L"Version", bios(L"BIOSVersion")),
      Value(L"Date", date),
      Value(L"Vendor", bios(L"BIOSVendor")),
      Value(L"SystemManufacturer", bios(L"SystemManufacturer")),
      Value(L"SystemProductName", bios(L"SystemProductName")),
      Value(L"BaseBoardManufacturer", bios(L"BaseBoardManufacturer")),
      Value(L"BaseBoardProduct", bios(L"BaseBoardProduct")),
  };
}

// ---- Colors -----------------------------------------------------------------

struct NamedIndex {
  const wchar_t* name;
  int index;
};

// The member names and the system colour indices they are read with, in the order they are listed.
constexpr NamedIndex kSystemColors[] = {
    {L"ScrollBar", COLOR_SCROLLBAR},
    {L"Background", COLOR_BACKGROUND},
    {L"ActiveCaption", COLOR_ACTIVECAPTION},
    {L"InactiveCaption", COLOR_INACTIVECAPTION},
    {L"Menu", COLOR_MENU},
    {L"Window", COLOR_WINDOW},
    {L"WindowFrame", COLOR_WINDOWFRAME},
    {L"MenuText", COLOR_MENUTEXT},
    {L"WindowText", COLOR_WINDOWTEXT},
    {L"CaptionText", COLOR_CAPTIONTEXT},
    {L"ActiveBorder", COLOR_ACTIVEBORDER},
    {L"InactiveBorder", COLOR_INACTIVEBORDER},
    {L"AppWorkSpace", COLOR_APPWORKSPACE},
    {L"Highlight", COLOR_HIGHLIGHT},
    {L"HighlightText", COLOR_HIGHLIGHTTEXT},
    {L"BtnFace", COLOR_BTNFACE},
    {L"BtnShadow", COLOR_BTNSHADOW},
    {L"GrayText", COLOR_GRAYTEXT},
    {L"BtnText", COLOR_BTNTEXT},
    {L"InactiveCaptionText", COLOR_INACTIVECAPTIONTEXT},
    {L"BtnHighlight", COLOR_BTNHIGHLIGHT},
    {L"3DDkShadow", COLOR_3DDKSHADOW},
    {L"3DLight", COLOR_3DLIGHT},
    {L"InfoText", COLOR_INFOTEXT},
    {L"InfoBk", COLOR_INFOBK},
    {L"HotLight", COLOR_HOTLIGHT},
    {L"GradientActiveCaption", COLOR_GRADIENTACTIVECAPTION},
    {L"GradientInactiveCaption", COLOR_GRADIENTINACTIVECAPTION},
    {L"MenuHilight", COLOR_MENUHILIGHT},
    {L"MenuBar", COLOR_MENUBAR},
};

// "#RRGGBB", the way colours are written on the web and in the colour picker.
std::wstring ColorText(COLORREF color) {
  // COLORREF keeps red in its lowest byte, so the channels are reassembled red, green, blue, e.g.
  // red 255, green 128, blue 0 gives "#FF8000".
  return L"#" + Hex((static_cast<unsigned>(GetRValue(color)) << 16) |
                        (static_cast<unsigned>(GetGValue(color)) << 8) | GetBValue(color),
                    6);
}

Members ReadColors() {
  Members members;
  for (const NamedIndex& color : kSystemColors)
    members.push_back(Value(color.name, ColorText(::GetSysColor(color.index))));
  return members;
}

// ---- CPU --------------------------------------------------------------------

struct CpuId {
  unsigned a = 0, b = 0, c = 0, d = 0;
};
CpuId QueryCpuId(unsigned leaf, unsigned subleaf = 0) {
  CpuId r;
  // Runs CPUID with the given leaf and subleaf into the four register fields a to d.
  __cpuid_count(leaf, subleaf, r.a, r.b, r.c, r.d);
  return r;
}

// The twelve vendor characters are spread across the registers in the order b, d, c, low byte
// first; the thirteenth char stays zero as the terminator.
std::wstring CpuVendor() {
  const CpuId id = QueryCpuId(0);
  char vendor[13] = {};
  for (int i = 0; i < 4; ++i) {
    vendor[i] = static_cast<char>(id.b >> (8 * i));
    vendor[4 + i] = static_cast<char>(id.d >> (8 * i));
    vendor[8 + i] = static_cast<char>(id.c >> (8 * i));
  }
  return win::Widen(vendor);
}

std::wstring CpuBrand() {
  // The brand string needs the three extended leaves up to 0x80000004; when the highest extended
  // leaf is lower, there is no brand to read.
  if (QueryCpuId(0x80000000).a < 0x80000004) return {};
  std::array<unsigned, 12> words{};
  for (unsigned i = 0; i < 3; ++i) {
    const CpuId id = QueryCpuId(0x80000002 + i);
    words[i * 4] = id.a;
    words[i * 4 + 1] = id.b;
    words[i * 4 + 2] = id.c;
    words[i * 4 + 3] = id.d;
  }
  // The twelve words hold 48 bytes of text; the string is cut at the first zero byte and then
  // trimmed of its padding spaces.
  std::string brand(reinterpret_cast<const char*>(words.data()), sizeof words);
  brand.resize(brand.find('\0') == std::string::npos ? brand.size() : brand.find('\0'));
  return Trimmed(win::Widen(brand));
}

struct Feature {
  const wchar_t* name;
  unsigned leaf;
  int reg;  // 2 = ecx, 3 = edx, 1 = ebx
  int bit;
};
// Each entry names one feature bit: the leaf to query, the register as numbered in Feature::reg,
// and the bit within it.
constexpr Feature kFeatures[] = {
    {L"FPU", 1, 3, 0},     {L"TSC", 1, 3, 4},  {L"MMX", 1, 3, 23},    {L"SSE", 1, 3, 25},
    {L"SSE2", 1, 3, 26},   {L"HTT", 1, 3, 28}, {L"SSE3", 1, 2, 0},    {L"PCLMULQDQ", 1, 2, 1},
    {L"SSSE3", 1, 2, 9},   {L"FMA", 1, 2, 12}, {L"SSE4.1", 1, 2, 19}, {L"SSE4.2", 1, 2, 20},
    {L"POPCNT", 1, 2, 23}, {L"AES", 1, 2, 25}, {L"AVX", 1, 2, 28},    {L"RDRAND", 1, 2, 30},
    {L"AVX2", 7, 1, 5},    {L"BMI1", 7, 1, 3}, {L"BMI2", 7, 1, 8},    {L"AVX512F", 7, 1, 16},
    {L"SHA", 7, 1, 29},
};

Members CpuFeatures() {
  // Leaf 0 reports the highest basic leaf; features on a leaf above it are reported False rather
  // than read from an unsupported leaf.
  const unsigned maxLeaf = QueryCpuId(0).a;
  Members members;
  for (const Feature& f : kFeatures) {
    bool present = false;
    if (f.leaf <= maxLeaf) {
      const CpuId id = QueryCpuId(f.leaf);
      const unsigned value = f.reg == 1 ? id.b : f.reg == 2 ? id.c : id.d;
      present = (value >> f.bit) & 1u;
    }
    members.push_back(Flag(f.name, present));
  }
  // NX comes from the system rather than CPUID, since it reports whether the feature is enabled.
  members.push_back(Flag(L"NX", ::IsProcessorFeaturePresent(PF_NX_ENABLED)));
  return members;
}

std::vector<SYSTEM_LOGICAL_PROCESSOR_INFORMATION> LogicalProcessorInformation() {
  // The first call, without a buffer, only reports the bytes needed; a zero size leaves the vector
  // empty and the function returns nothing.
  DWORD bytes = 0;
  ::GetLogicalProcessorInformation(nullptr, &bytes);
  std::vector<SYSTEM_LOGICAL_PROCESSOR_INFORMATION> info(
      bytes / sizeof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION));
  if (info.empty() || !::GetLogicalProcessorInformation(info.data(), &bytes)) return {};
  // The second call may report fewer bytes than first asked for, so the vector is cut to what was
  // filled.
  info.resize(bytes / sizeof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION));
  return info;
}

// Builds a name such as "L1 Data" or "L2"; unified caches get no suffix, so all caches of one
// level and type share a name.
std::wstring CacheName(const CACHE_DESCRIPTOR& cache) {
  std::wstring name = L"L" + std::to_wstring(cache.Level);
  if (cache.Type == CacheData)
    name += L" Data";
  else if (cache.Type == CacheInstruction)
    name += L" Instruction";
  else if (cache.Type == CacheTrace)
    name += L" Trace";
  return name;
}

struct CacheFacts {
  std::wstring name;
  unsigned long long size = 0;
  unsigned lineSize = 0;
  unsigned ways = 0;
};

// AMD's older description: L1 in leaf 0x80000005, L2 and L3 in 0x80000006.
std::vector<CacheFacts> LegacyAmdCaches() {
  std::vector<CacheFacts> caches;
  if (QueryCpuId(0x80000000).a < 0x80000006) return caches;
  // The L2 and L3 ways are a code; 0xF means fully associative (given as 0).
  auto ways = [](unsigned code) {
    // The table turns the 4-bit way code into a way count; codes without an entry give 0.
    constexpr unsigned kWays[16] = {0, 1, 2, 0, 4, 0, 8, 0, 16, 0, 32, 48, 64, 96, 128, 0};
    return kWays[code & 0xF];
  };
  const CpuId l1 = QueryCpuId(0x80000005), l23 = QueryCpuId(0x80000006);
  // A size of 0 means the cache is not reported, so it is skipped; sizes arrive in KB and are
  // stored in bytes.
  auto add = [&caches](const wchar_t* name, unsigned long long kb, unsigned line, unsigned w) {
    if (kb != 0) caches.push_back({name, kb * 1024, line, w});
  };
  add(L"L1 Data", l1.c >> 24, l1.c & 0xFF, (l1.c >> 16) & 0xFF);
  add(L"L1 Instruction", l1.d >> 24, l1.d & 0xFF, (l1.d >> 16) & 0xFF);
  add(L"L2", l23.c >> 16, l23.c & 0xFF, ways(l23.c >> 12));
  // This size field counts 512 KB units, e.g. a field of 16 gives 8192 KB.
  add(L"L3", (l23.d >> 18) * 512ull, l23.d & 0xFF, ways(l23.d >> 12));
  return caches;
}

// The caches as the processor describes them (Intel leaf 4, AMD leaf
// 0x8000001D, both in the same layout), for systems whose processor
// information holds no cache entries.
std::vector<CacheFacts> CachesFromCpuId() {
  // The vendor decides which leaf describes the caches and whether the limit comes from the
  // extended or the basic leaf range.
  const bool amd = CpuVendor() == L"AuthenticAMD" || CpuVendor() == L"HygonGenuine";
  const unsigned leaf = amd ? 0x8000001D : 4;
  const unsigned available = amd ? QueryCpuId(0x80000000).a : QueryCpuId(0).a;
  std::vector<CacheFacts> caches;
  if (available < leaf) return LegacyAmdCaches();
  // Subleaves are read in turn until one reports type 0, the end of the list, with at most 16
  // read.
  for (unsigned index = 0; index < 16; ++index) {
    const CpuId id = QueryCpuId(leaf, index);
    const unsigned type = id.a & 0x1F;
    if (type == 0) break;
    CacheFacts cache;
    cache.name = L"L" + std::to_wstring((id.a >> 5) & 7) +
                 (type == 1   ? L" Data"
                  : type == 2 ? L" Instruction"
                              : L"");
    // Each field is stored one less than its value, hence the +1s; the size is ways × partitions ×
    // line size × sets, e.g. 8 ways, 1 partition, 64-byte lines and 64 sets give 32768 bytes,
    // shown as 32 KB.
    cache.ways = (id.b >> 22) + 1;
    cache.lineSize = (id.b & 0xFFF) + 1;
    const unsigned partitions = ((id.b >> 12) & 0x3FF) + 1;
    cache.size =
        static_cast<unsigned long long>(cache.ways) * partitions * cache.lineSize * (id.c + 1ull);
    caches.push_back(cache);
  }
  // When the matched vendor's leaf lists no caches, the older extended leaves are tried instead.
  return caches.empty() && amd ? LegacyAmdCaches() : caches;
}

Members ReadCpu() {
  SYSTEM_INFO system{};
  ::GetNativeSystemInfo(&system);
  const auto info = LogicalProcessorInformation();
  int cores = 0, packages = 0, logical = 0;
  // One entry per kind of cache (all cores' L1 data caches are alike).
  std::vector<CacheFacts> caches;
  // Counts cores and packages from their entries, and logical processors from the bits set in each
  // core's mask.
  for (const auto& entry : info) {
    if (entry.Relationship == RelationProcessorCore) {
      ++cores;
      // mask &= mask - 1 clears the lowest set bit, so the loop runs once per set bit, e.g. mask
      // 0b1010 counts 2.
      for (ULONG_PTR mask = entry.ProcessorMask; mask; mask &= mask - 1) ++logical;
    } else if (entry.Relationship == RelationProcessorPackage) {
      ++packages;
    } else if (entry.Relationship == RelationCache) {
      const std::wstring name = CacheName(entry.Cache);
      if (std::none_of(caches.begin(), caches.end(), [&](const auto& c) { return c.name == name; }))
        caches.push_back({name, entry.Cache.Size, entry.Cache.LineSize, entry.Cache.Associativity});
    }
  }
  // CPUID is consulted only when the system's processor information reports no caches.
  if (caches.empty()) caches = CachesFromCpuId();
  // Without core entries the processor count from SYSTEM_INFO is used, and each logical processor
  // is then counted as one core.
  if (logical == 0) logical = static_cast<int>(system.dwNumberOfProcessors);
  if (cores == 0) cores = logical;
  // Sorting by name puts the caches in level order, e.g. "L1 Data" before "L1 Instruction" before
  // "L2".
  std::sort(caches.begin(), caches.end(),
            [](const auto& l, const auto& r) { return l.name < r.name; });
  Members cacheMembers;
  for (const CacheFacts& cache : caches) {
    cacheMembers.push_back(
        Object(cache.name, {
                               Value(L"Size", std::to_wstring(cache.size / 1024) + L" KB"),
                               NumberEntry(L"LineSize", cache.lineSize),
                               NumberEntry(L"Associativity", cache.ways),
                           }));
  }

  const CpuId signature = QueryCpuId(1);
  // Family and model come from leaf 1's eax; the extended family is added only for base family
  // 0xF, e.g. base 0xF with extended 0x08 gives 23.
  unsigned family = (signature.a >> 8) & 0xF, model = (signature.a >> 4) & 0xF;
  if (family == 0xF) family += (signature.a >> 20) & 0xFF;
  // From family 6 on, the extended model becomes the high nibble, e.g. base model 0xE with
  // extended model 0x9 gives 0x9E, 158.
  if (family >= 6) model += ((signature.a >> 16) & 0xF) << 4;

  std::wstring name =
      Trimmed(RegistryText(HKEY_LOCAL_MACHINE, kProcessorKey, L"ProcessorNameString"));
  // The registry's name is preferred; the CPUID brand string is used when the registry has none.
  if (name.empty()) name = CpuBrand();
  DWORD mhz = 0;
  // A missing or zero MHz value is shown as Unknown rather than 0 MHz.
  const bool knownMhz = RegistryNumber(HKEY_LOCAL_MACHINE, kProcessorKey, L"~MHz", mhz) && mhz != 0;

  // Architectures other than the four listed are reported as Unknown.
  const wchar_t* architecture = L"Unknown";
  switch (system.wProcessorArchitecture) {
    case PROCESSOR_ARCHITECTURE_AMD64:
      architecture = L"x64";
      break;
    case PROCESSOR_ARCHITECTURE_INTEL:
      architecture = L"x86";
      break;
    case PROCESSOR_ARCHITECTURE_ARM64:
      architecture = L"ARM64";
      break;
    case PROCESSOR_ARCHITECTURE_ARM:
      architecture = L"ARM";
      break;
  }
  Members members = {
      Value(L"Name", name),
      Value(L"Vendor", CpuVendor()),
      Value(L"Identifier", RegistryText(HKEY_LOCAL_MACHINE, kProcessorKey, L"Identifier")),
      Value(L"Architecture", architecture),
      NumberEntry(L"Family", family),
      NumberEntry(L"Model", model),
      NumberEntry(L"Stepping", signature.a & 0xF),
      NumberEntry(L"Packages", packages == 0 ? 1 : packages),
      NumberEntry(L"Cores", cores),
      NumberEntry(L"LogicalProcessors", logical),
      Value(L"Frequency", knownMhz ? std::to_wstring(mhz) + L" MHz" : L"Unknown"),
      Object(L"Features", CpuFeatures()),
  };
  // The Caches object is added only when some source described a cache.
  if (!cacheMembers.empty()) members.push_back(Object(L"Caches", std::move(cacheMembers)));
  return members;
}

// ---- FileInfo ---------------------------------------------------------------

Members ReadFileInfo() {
  // The running program's own file: its name always, then size, time, version and version strings
  // as far as each can be read.
  const std::wstring path = GetOwnExePath();
  Members members = {Value(L"FileName", path)};
  WIN32_FILE_ATTRIBUTE_DATA attributes{};
  if (::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &attributes)) {
    members.push_back(
        NumberEntry(L"Size", (static_cast<unsigned long long>(attributes.nFileSizeHigh) << 32) |
                                 attributes.nFileSizeLow));
    SYSTEMTIME time{};
    // The last-write time is formatted as year-month-day hours:minutes:seconds as converted from
    // the file time, without a time-zone conversion.
    if (::FileTimeToSystemTime(&attributes.ftLastWriteTime, &time)) {
      wchar_t text[32];
      swprintf(text, 32, L"%04u-%02u-%02u %02u:%02u:%02u", time.wYear, time.wMonth, time.wDay,
               time.wHour, time.wMinute, time.wSecond);
      members.push_back(Value(L"Modified", text));
    }
  }
  FileVersion version;
  if (GetFileVersion(path, version)) {
    members.push_back(Value(L"FileVersion", std::to_wstring(version.Major) + L"." +
                                                std::to_wstring(version.Minor) + L"." +
                                                std::to_wstring(version.Release) + L"." +
                                                std::to_wstring(version.Build)));
  }
  DWORD ignored = 0;
  // The version resource is read in full so its string table can be queried; a file without one
  // stops here with the members gathered so far.
  const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
  std::vector<BYTE> block(size);
  struct Translation {
    WORD language, codePage;
  }* translations = nullptr;
  UINT length = 0;
  if (size == 0 || !::GetFileVersionInfoW(path.c_str(), 0, size, block.data()) ||
      !::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                        reinterpret_cast<void**>(&translations), &length) ||
      length < sizeof(Translation))
    return members;
  // Only the first language and code page pair is used; each is written as four hex digits, e.g.
  // language 0x1A2B and code page 0x3C4D give the path "\StringFileInfo\1A2B3C4D\".
  const std::wstring prefix = L"\\StringFileInfo\\" + Hex(translations[0].language, 4) +
                              Hex(translations[0].codePage, 4) + L"\\";
  for (const wchar_t* name : {L"CompanyName", L"FileDescription", L"ProductName", L"ProductVersion",
                              L"InternalName", L"OriginalFilename", L"LegalCopyright"}) {
    wchar_t* value = nullptr;
    UINT chars = 0;
    const std::wstring query = prefix + name;
    // A string missing from the resource is simply left out.
    if (::VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &chars) &&
        value)
      members.push_back(Value(name, value));
  }
  return members;
}

// ---- Folders ----------------------------------------------------------------

struct KnownFolder {
  const wchar_t* name;
  const KNOWNFOLDERID* id;
};
// The member names and the shell known-folder ids they are looked up with.
const KnownFolder kKnownFolders[] = {
    {L"AdminTools", &FOLDERID_AdminTools},
    {L"AppData", &FOLDERID_RoamingAppData},
    {L"CommonAppData", &FOLDERID_ProgramData},
    {L"CommonDesktop", &FOLDERID_PublicDesktop},
    {L"CommonDocuments", &FOLDERID_PublicDocuments},
    {L"CommonPrograms", &FOLDERID_CommonPrograms},
    {L"CommonStartMenu", &FOLDERID_CommonStartMenu},
    {L"CommonStartup", &FOLDERID_CommonStartup},
    {L"Cookies", &FOLDERID_Cookies},
    {L"Desktop", &FOLDERID_Desktop},
    {L"Favorites", &FOLDERID_Favorites},
    {L"Fonts", &FOLDERID_Fonts},
    {L"History", &FOLDERID_History},
    {L"InternetCache", &FOLDERID_InternetCache},
    {L"LocalAppData", &FOLDERID_LocalAppData},
    {L"Music", &FOLDERID_Music},
    {L"Personal", &FOLDERID_Documents},
    {L"Pictures", &FOLDERID_Pictures},
    {L"ProgramFiles", &FOLDERID_ProgramFiles},
    {L"ProgramFilesX86", &FOLDERID_ProgramFilesX86},
    {L"Programs", &FOLDERID_Programs},
    {L"Recent", &FOLDERID_Recent},
    {L"SendTo", &FOLDERID_SendTo},
    {L"StartMenu", &FOLDERID_StartMenu},
    {L"Startup", &FOLDERID_Startup},
    {L"System", &FOLDERID_System},
    {L"Templates", &FOLDERID_Templates},
    {L"Videos", &FOLDERID_Videos},
    {L"Windows", &FOLDERID_Windows},
};

std::wstring KnownFolderPath(const KNOWNFOLDERID& id) {
  PWSTR path = nullptr;
  std::wstring result;
  // KF_FLAG_DONT_VERIFY returns the path without checking that the folder exists; on failure the
  // result stays "". The shell's buffer is freed in both cases.
  if (SUCCEEDED(::SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path)) && path)
    result = path;
  ::CoTaskMemFree(path);
  return result;
}

Members ReadFolders() {
  Members members;
  for (const KnownFolder& folder : kKnownFolders)
    members.push_back(Value(folder.name, KnownFolderPath(*folder.id)));
  wchar_t temp[MAX_PATH + 1] = {};
  // GetTempPathW returns the needed size when the path does not fit, so anything over MAX_PATH is
  // treated as failure and gives an empty Temp.
  const DWORD length = ::GetTempPathW(MAX_PATH + 1, temp);
  members.push_back(Value(L"Temp", std::wstring(temp, length <= MAX_PATH ? length : 0)));
  // The case-insensitive sort places Temp among the known folders instead of last.
  std::sort(members.begin(), members.end(), [](const InfoEntry& l, const InfoEntry& r) {
    return _wcsicmp(l.Name.c_str(), r.Name.c_str()) < 0;
  });
  return members;
}

// ---- Identification ---------------------------------------------------------

std::wstring ComputerName(COMPUTER_NAME_FORMAT format) {
  // The first call only reports the needed length in characters; 0 means the name cannot be had.
  DWORD length = 0;
  ::GetComputerNameExW(format, nullptr, &length);
  if (length == 0) return {};
  std::wstring name(length, L'\0');
  if (!::GetComputerNameExW(format, name.data(), &length)) return {};
  // The second call reports the length without the terminator, so the string is cut to it.
  name.resize(length);
  return name;
}

std::wstring UserName() {
  wchar_t name[257] = {};
  DWORD length = 257;
  // 257 characters leaves room for the longest user name and its terminator; a failure gives "".
  return ::GetUserNameW(name, &length) ? std::wstring(name) : std::wstring();
}

// The workgroup or domain the computer belongs to, and which of the two it is.
std::pair<std::wstring, NETSETUP_JOIN_STATUS> JoinInformation() {
  LPWSTR name = nullptr;
  NETSETUP_JOIN_STATUS status = NetSetupUnknownStatus;
  std::wstring result;
  // The buffer is freed even when the call failed but still handed one out; status tells whether
  // the name is a workgroup or a domain.
  if (::NetGetJoinInformation(nullptr, &name, &status) == NERR_Success && name) result = name;
  if (name) ::NetApiBufferFree(name);
  return {result, status};
}

std::wstring IpAddresses() {
  WSADATA data{};
  // Winsock is started and stopped around each call, so every exit after startup passes the
  // cleanup below.
  if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) return {};
  std::wstring addresses;
  char host[256] = {};
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  // Only IPv4 addresses of the local host name are listed, joined by ", ".
  if (::gethostname(host, sizeof host) == 0 && ::getaddrinfo(host, nullptr, &hints, &found) == 0) {
    for (addrinfo* a = found; a; a = a->ai_next) {
      char text[INET_ADDRSTRLEN] = {};
      const auto* address = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
      if (::inet_ntop(AF_INET, &address->sin_addr, text, sizeof text)) {
        const std::wstring one = win::Widen(text);
        // An address whose text already appears in the list is skipped.
        if (addresses.find(one) != std::wstring::npos) continue;
        if (!addresses.empty()) addresses += L", ";
        addresses += one;
      }
    }
    ::freeaddrinfo(found);
  }
  ::WSACleanup();
  return addresses;
}

Members ReadIdentification() {
  // Only one of Workgroup and Domain is taken from the join information; when the computer is not
  // in a domain, Domain falls back to the DNS domain name.
  const auto [joined, status] = JoinInformation();
  return {
      Value(L"ComputerName", ComputerName(ComputerNameNetBIOS)),
      Value(L"HostName", ComputerName(ComputerNameDnsHostname)),
      Value(L"UserName", UserName()),
      Value(L"Workgroup", status == NetSetupWorkgroupName ? joined : L""),
      Value(L"Domain", status == NetSetupDomainName ? joined : ComputerName(ComputerNameDnsDomain)),
      Value(L"IPAddress", IpAddresses()),
      Value(L"RegisteredOwner",
            RegistryText(HKEY_LOCAL_MACHINE, kCurrentVersionKey, L"RegisteredOwner")),
      Value(L"RegisteredCompany",
            RegistryText(HKEY_LOCAL_MACHINE, kCurrentVersionKey, L"RegisteredOrganization")),
      Value(L"Comment",
            RegistryText(HKEY_LOCAL_MACHINE,
                         L"SYSTEM\\CurrentControlSet\\Services\\LanmanServer\\Parameters",
                         L"srvcomment")),
  };
}

// ---- Keyboard ---------------------------------------------------------------

Members ReadKeyboard() {
  // The low bit of the key state is the toggle state, so this reports whether NumLock and the like
  // are on.
  auto toggled = [](int key) { return (::GetKeyState(key) & 1) != 0; };
  wchar_t layout[KL_NAMELENGTH] = {};
  ::GetKeyboardLayoutNameW(layout);
  UINT delay = 0, speed = 0;
  ::SystemParametersInfoW(SPI_GETKEYBOARDDELAY, 0, &delay, 0);
  ::SystemParametersInfoW(SPI_GETKEYBOARDSPEED, 0, &speed, 0);
  // Type and FunctionKeys come from GetKeyboardType with arguments 0 and 2; RepeatDelay and
  // RepeatSpeed are the system's settings as raw numbers.
  return {
      Flag(L"NumLock", toggled(VK_NUMLOCK)),
      Flag(L"ScrollLock", toggled(VK_SCROLL)),
      Flag(L"CapsLock", toggled(VK_CAPITAL)),
      Value(L"Layout", layout),
      NumberEntry(L"Type", ::GetKeyboardType(0)),
      NumberEntry(L"FunctionKeys", ::GetKeyboardType(2)),
      NumberEntry(L"RepeatDelay", delay),
      NumberEntry(L"RepeatSpeed", speed),
  };
}

// ---- Memory -----------------------------------------------------------------

Members ReadMemory() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  // If memory status cannot be read the category has no members; sizes are given in bytes.
  if (!::GlobalMemoryStatusEx(&status)) return {};
  SYSTEM_INFO system{};
  ::GetSystemInfo(&system);
  return {
      Value(L"MemoryLoad", std::to_wstring(status.dwMemoryLoad) + L" %"),
      NumberEntry(L"PhysicalTotal", status.ullTotalPhys),
      NumberEntry(L"PhysicalFree", status.ullAvailPhys),
      NumberEntry(L"PageFileTotal", status.ullTotalPageFile),
      NumberEntry(L"PageFileFree", status.ullAvailPageFile),
      NumberEntry(L"VirtualTotal", status.ullTotalVirtual),
      NumberEntry(L"VirtualFree", status.ullAvailVirtual),
      NumberEntry(L"PageSize", system.dwPageSize),
      NumberEntry(L"AllocationGranularity", system.dwAllocationGranularity),
  };
}

// ---- Metrics ----------------------------------------------------------------

constexpr NamedIndex kMetrics[] = {
    {L"CXSCREEN", SM_CXSCREEN},
    {L"CYSCREEN", SM_CYSCREEN},
    {L"CXVSCROLL", SM_CXVSCROLL},
    {L"CYHSCROLL", SM_CYHSCROLL},
    {L"CYCAPTION", SM_CYCAPTION},
    {L"CXBORDER", SM_CXBORDER},
    {L"CYBORDER", SM_CYBORDER},
    {L"CXDLGFRAME", SM_CXDLGFRAME},
    {L"CYDLGFRAME", SM_CYDLGFRAME},
    {L"CYVTHUMB", SM_CYVTHUMB},
    {L"CXHTHUMB", SM_CXHTHUMB},
    {L"CXICON", SM_CXICON},
    {L"CYICON", SM_CYICON},
    {L"CXCURSOR", SM_CXCURSOR},
    {L"CYCURSOR", SM_CYCURSOR},
    {L"CYMENU", SM_CYMENU},
    {L"CXFULLSCREEN", SM_CXFULLSCREEN},
    {L"CYFULLSCREEN", SM_CYFULLSCREEN},
    {L"MOUSEPRESENT", SM_MOUSEPRESENT},
    {L"CYVSCROLL", SM_CYVSCROLL},
    {L"CXHSCROLL", SM_CXHSCROLL},
    {L"SWAPBUTTON", SM_SWAPBUTTON},
    {L"CXMIN", SM_CXMIN},
    {L"CYMIN", SM_CYMIN},
    {L"CXSIZE", SM_CXSIZE},
    {L"CYSIZE", SM_CYSIZE},
    {L"CXFRAME", SM_CXFRAME},
    {L"CYFRAME", SM_CYFRAME},
    {L"CXDOUBLECLK", SM_CXDOUBLECLK},
    {L"CYDOUBLECLK", SM_CYDOUBLECLK},
    {L"CXICONSPACING", SM_CXICONSPACING},
    {L"CYICONSPACING", SM_CYICONSPACING},
    {L"CXSMICON", SM_CXSMICON},
    {L"CYSMICON", SM_CYSMICON},
    {L"CXMAXIMIZED", SM_CXMAXIMIZED},
    {L"CYMAXIMIZED", SM_CYMAXIMIZED},
    {L"NETWORK", SM_NETWORK},
    {L"CLEANBOOT", SM_CLEANBOOT},
    {L"CMOUSEBUTTONS", SM_CMOUSEBUTTONS},
    {L"MOUSEWHEELPRESENT", SM_MOUSEWHEELPRESENT},
    {L"XVIRTUALSCREEN", SM_XVIRTUALSCREEN},
    {L"YVIRTUALSCREEN", SM_YVIRTUALSCREEN},
    {L"CXVIRTUALSCREEN", SM_CXVIRTUALSCREEN},
    {L"CYVIRTUALSCREEN", SM_CYVIRTUALSCREEN},
    {L"CMONITORS", SM_CMONITORS},
    {L"SAMEDISPLAYFORMAT", SM_SAMEDISPLAYFORMAT},
    {L"REMOTESESSION", SM_REMOTESESSION},
};

// One member per metric in table order, as the raw number the system reports.
Members ReadMetrics() {
  Members members;
  for (const NamedIndex& metric : kMetrics)
    members.push_back(NumberEntry(metric.name, ::GetSystemMetrics(metric.index)));
  return members;
}

// ---- Misc -------------------------------------------------------------------

std::wstring RunningTime(unsigned long long milliseconds) {
  // Splits the uptime into days and time of day, e.g. 90061000 ms gives "1 d 01:01:01".
  const unsigned long long seconds = milliseconds / 1000;
  wchar_t text[64];
  swprintf(text, 64, L"%llu d %02llu:%02llu:%02llu", seconds / 86400, seconds / 3600 % 24,
           seconds / 60 % 60, seconds % 60);
  return text;
}

std::wstring SpiText(UINT action) {
  wchar_t text[MAX_PATH + 1] = {};
  // A failed query gives "" rather than whatever the buffer held.
  return ::SystemParametersInfoW(action, MAX_PATH, text, 0) ? std::wstring(text) : std::wstring();
}

Members ReadMisc() {
  // Read once so RunningTime and TickCount show the same moment.
  const unsigned long long ticks = ::GetTickCount64();
  DWORD connection = 0;
  const bool online = ::InternetGetConnectedState(&connection, 0) != FALSE;
  BOOL saverActive = FALSE;
  UINT saverTimeout = 0;
  ::SystemParametersInfoW(SPI_GETSCREENSAVEACTIVE, 0, &saverActive, 0);
  ::SystemParametersInfoW(SPI_GETSCREENSAVETIMEOUT, 0, &saverTimeout, 0);
  wchar_t locale[LOCALE_NAME_MAX_LENGTH] = {};
  ::GetUserDefaultLocaleName(locale, LOCALE_NAME_MAX_LENGTH);
  TIME_ZONE_INFORMATION zone{};
  ::GetTimeZoneInformation(&zone);
  return {
      Value(L"RunningTime", RunningTime(ticks)),
      NumberEntry(L"TickCount", ticks),
      Flag(L"Online", online),
      Flag(L"ScreenSaverActive", saverActive != FALSE),
      NumberEntry(L"ScreenSaverTimeout", saverTimeout),
      Value(L"ScreenSaver",
            RegistryText(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"SCRNSAVE.EXE")),
      Value(L"Wallpaper", SpiText(SPI_GETDESKWALLPAPER)),
      Value(L"ColorScheme",
            RegistryText(HKEY_CURRENT_USER, L"Control Panel\\Appearance", L"Current")),
      Value(L"Locale", locale),
      Value(L"TimeZone", zone.StandardName),
      NumberEntry(L"DoubleClickTime", ::GetDoubleClickTime()),
      NumberEntry(L"CaretBlinkTime", ::GetCaretBlinkTime()),
  };
}

// ---- OS ---------------------------------------------------------------------

Members ReadOs() {
  // The version numbers come from CurrentOsVersion, the names from the registry and
  // GetOSVersionName.
  const OsVersion& v = CurrentOsVersion();
  auto current = [](const wchar_t* name) {
    return RegistryText(HKEY_LOCAL_MACHINE, kCurrentVersionKey, name);
  };
  BOOL wow64 = FALSE;
  ::IsWow64Process(::GetCurrentProcess(), &wow64);
  const std::wstring versionName = win::Widen(GetOSVersionName().name);
  std::wstring productName = current(L"ProductName");
  // The registry's product name is preferred; the computed version name fills in when the registry
  // has none.
  if (productName.empty()) productName = versionName;
  return {
      Value(L"ProductName", productName),
      Value(L"VersionName", versionName),
      Value(L"Version", std::to_wstring(v.major) + L"." + std::to_wstring(v.minor)),
      NumberEntry(L"MajorVersion", v.major),
      NumberEntry(L"MinorVersion", v.minor),
      NumberEntry(L"Build", v.build),
      Value(L"ServicePack", Trimmed(win::Widen(v.servicePack))),
      Value(L"Platform", v.platform == OsPlatform::WinNT   ? L"Windows NT"
                         : v.platform == OsPlatform::Win9x ? L"Windows 9x"
                                                           : L"Other"),
      Value(L"EditionID", current(L"EditionID")),
      Value(L"DisplayVersion", current(L"DisplayVersion")),
      Value(L"WindowsFolder", GetWindowsDir()),
      Flag(L"Wow64Process", wow64 != FALSE),
  };
}

// ---- Screen -----------------------------------------------------------------

Members ReadScreen() {
  HDC screen = ::GetDC(nullptr);
  // Colour depth is bits per pixel times planes, e.g. 32 × 1 = 32.
  const int bits = ::GetDeviceCaps(screen, BITSPIXEL) * ::GetDeviceCaps(screen, PLANES);
  const int refresh = ::GetDeviceCaps(screen, VREFRESH);
  const int dpiX = ::GetDeviceCaps(screen, LOGPIXELSX);
  const int dpiY = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  RECT work{};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  wchar_t workText[96];
  // The work area of the primary monitor, written as (left, top, right, bottom).
  swprintf(workText, 96, L"(%ld, %ld, %ld, %ld)", work.left, work.top, work.right, work.bottom);
  return {
      NumberEntry(L"Width", ::GetSystemMetrics(SM_CXSCREEN)),
      NumberEntry(L"Height", ::GetSystemMetrics(SM_CYSCREEN)),
      NumberEntry(L"BitsPerPixel", bits),
      // 0 and 1 mean the hardware's default rate.
      Value(L"RefreshRate", refresh > 1 ? std::to_wstring(refresh) + L" Hz" : L"Default"),
      NumberEntry(L"PixelsPerInchX", dpiX),
      NumberEntry(L"PixelsPerInchY", dpiY),
      NumberEntry(L"Monitors", ::GetSystemMetrics(SM_CMONITORS)),
      NumberEntry(L"VirtualWidth", ::GetSystemMetrics(SM_CXVIRTUALSCREEN)),
      NumberEntry(L"VirtualHeight", ::GetSystemMetrics(SM_CYVIRTUALSCREEN)),
      Value(L"WorkArea", workText),
  };
}

// ---- System -----------------------------------------------------------------

struct SpiFlag {
  const wchar_t* name;
  UINT action;
};
// Settings read as a BOOL; one that cannot be read is left out rather than shown False.
constexpr SpiFlag kSpiFlags[] = {
    {L"Beep", SPI_GETBEEP},
    {L"DragFullWindows", SPI_GETDRAGFULLWINDOWS},
    {L"FontSmoothing", SPI_GETFONTSMOOTHING},
    {L"IconTitleWrap", SPI_GETICONTITLEWRAP},
    {L"MenuDropAlignment", SPI_GETMENUDROPALIGNMENT},
    {L"LowPowerActive", SPI_GETLOWPOWERACTIVE},
    {L"PowerOffActive", SPI_GETPOWEROFFACTIVE},
    {L"ScreenReader", SPI_GETSCREENREADER},
    {L"ShowSounds", SPI_GETSHOWSOUNDS},
    {L"KeyboardPreference", SPI_GETKEYBOARDPREF},
    {L"MenuAnimation", SPI_GETMENUANIMATION},
    {L"ComboBoxAnimation", SPI_GETCOMBOBOXANIMATION},
    {L"ListBoxSmoothScrolling", SPI_GETLISTBOXSMOOTHSCROLLING},
    {L"GradientCaptions", SPI_GETGRADIENTCAPTIONS},
    {L"SnapToDefaultButton", SPI_GETSNAPTODEFBUTTON},
};

struct SpiNumber {
  const wchar_t* name;
  UINT action;
};
// Settings read as a UINT; again only those that can be read appear.
constexpr SpiNumber kSpiNumbers[] = {
    {L"BorderWidth", SPI_GETBORDER},
    {L"MouseSpeed", SPI_GETMOUSESPEED},
    {L"MouseHoverTime", SPI_GETMOUSEHOVERTIME},
    {L"WheelScrollLines", SPI_GETWHEELSCROLLLINES},
    {L"FocusBorderWidth", SPI_GETFOCUSBORDERWIDTH},
    {L"CaretWidth", SPI_GETCARETWIDTH},
    {L"ForegroundLockTimeout", SPI_GETFOREGROUNDLOCKTIMEOUT},
    {L"FontSmoothingContrast", SPI_GETFONTSMOOTHINGCONTRAST},
};

Members ReadSystem() {
  Members members;
  for (const SpiFlag& flag : kSpiFlags) {
    BOOL value = FALSE;
    if (::SystemParametersInfoW(flag.action, 0, &value, 0))
      members.push_back(Flag(flag.name, value != FALSE));
  }
  for (const SpiNumber& number : kSpiNumbers) {
    UINT value = 0;
    if (::SystemParametersInfoW(number.action, 0, &value, 0))
      members.push_back(NumberEntry(number.name, value));
  }
  // Both kinds are then sorted together, case-insensitively, by name.
  std::sort(members.begin(), members.end(), [](const InfoEntry& l, const InfoEntry& r) {
    return _wcsicmp(l.Name.c_str(), r.Name.c_str()) < 0;
  });
  return members;
}

// ---- The categories ---------------------------------------------------------

struct Category {
  const wchar_t* name;
  Members (*read)();
};
// The fourteen categories and their readers; each reader runs only when its category is asked for,
// so every read shows the system at that moment.
constexpr Category kCategories[] = {
    {L"APM", &ReadApm},
    {L"BIOS", &ReadBios},
    {L"Colors", &ReadColors},
    {L"CPU", &ReadCpu},
    {L"FileInfo", &ReadFileInfo},
    {L"Folders", &ReadFolders},
    {L"Identification", &ReadIdentification},
    {L"Keyboard", &ReadKeyboard},
    {L"Memory", &ReadMemory},
    {L"Metrics", &ReadMetrics},
    {L"Misc", &ReadMisc},
    {L"OS", &ReadOs},
    {L"Screen", &ReadScreen},
    {L"System", &ReadSystem},
};

// Members deeper than this level are left out of the export, with everything below them.
constexpr int kDeepestExportedLevel = 4;

// Names and values come from the system (folder names, device names) and
// may hold anything, so the HTML form escapes them as the tree's HTML does.
std::wstring ForPage(const std::wstring& text, bool asHtml) {
  // Converts to narrow text for HtmlEscaped and back; the plain form is passed unchanged.
  return asHtml ? win::Widen(HtmlEscaped(win::Narrow(text))) : text;
}

// Writes each member as marker, name, ":" and value, followed at once by its own members one level
// deeper, so the lines follow the tree depth-first.
void AppendMembers(const Members& members, int level, bool asHtml,
                   std::vector<std::wstring>& lines) {
  if (level > kDeepestExportedLevel) return;
  // "--" for a category's members, one more "-" per level below.
  const std::wstring marker(static_cast<size_t>(level) + 1, L'-');
  for (const InfoEntry& entry : members) {
    lines.push_back(marker + ForPage(entry.Name, asHtml) + L":" + ForPage(entry.Value, asHtml));
    AppendMembers(entry.Members, level + 1, asHtml, lines);
  }
}

}  // namespace

// The names in case-insensitive order; "Colors" sorts before "CPU" because o comes before p.
std::vector<std::wstring> ComputerInfoCategories() {
  std::vector<std::wstring> names;
  for (const Category& category : kCategories) names.push_back(category.name);
  std::sort(names.begin(), names.end(), [](const std::wstring& l, const std::wstring& r) {
    return _wcsicmp(l.c_str(), r.c_str()) < 0;
  });
  return names;
}

// The name must match exactly, case included; an unknown name gives no members.
std::vector<InfoEntry> ReadComputerInfoCategory(const std::wstring& category) {
  for (const Category& c : kCategories) {
    if (category == c.name) return c.read();
  }
  return {};
}

// The reader is passed in, so callers can export entries they supply themselves instead of reading
// the system. Categories are written in the order given.
std::vector<std::wstring> SystemInfoLines(
    bool asHtml, const std::vector<std::wstring>& categories,
    const std::function<std::vector<InfoEntry>(const std::wstring&)>& read,
    const std::function<void(const std::wstring&)>& onCategory) {
  std::vector<std::wstring> lines;
  const std::wstring prefix = asHtml ? L"<b>" : L"";
  const std::wstring suffix = asHtml ? L"</b>" : L"";
  // The HTML form wraps everything in a pre block so the dash markers keep their layout.
  if (asHtml) {
    lines.push_back(L"<html>");
    lines.push_back(L"<pre>");
  }
  for (const std::wstring& name : categories) {
    // Called before each category is read, e.g. to report progress while a slow reader runs.
    if (onCategory) onCategory(name);
    lines.push_back(prefix + ForPage(name, asHtml) + suffix);
    // The category's members start at level 1, below its own unmarked name line.
    AppendMembers(read(name), 1, asHtml, lines);
  }
  if (asHtml) {
    lines.push_back(L"</pre>");
    lines.push_back(L"</html>");
  }
  return lines;
}

std::vector<std::wstring> ExportSystemInfoLines(
    bool asHtml, const std::function<void(const std::wstring&)>& onCategory) {
  // Exports every category in the sorted order, each read from the system as it is reached.
  return SystemInfoLines(asHtml, ComputerInfoCategories(), &ReadComputerInfoCategory, onCategory);
}

}  // namespace quilbo::system
