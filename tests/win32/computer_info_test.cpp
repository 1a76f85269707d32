// The computer information against what the system says through other calls.
#include "system/computer_info.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

#include "core/system_facts.h"

namespace quilbo::system {
namespace {

// A linear search by exact, case-sensitive name. The result points into members, so it is valid
// only while that vector lives.
const InfoEntry* Member(const std::vector<InfoEntry>& members, const std::wstring& name) {
  auto found = std::find_if(members.begin(), members.end(),
                            [&](const InfoEntry& e) { return e.Name == name; });
  return found == members.end() ? nullptr : &*found;
}

// Reads the whole category afresh on each call and copies the value out before the vector goes
// away. A missing name adds a failure and yields an empty string, so the caller's own comparison
// fails too instead of crashing.
std::wstring ValueOf(const std::wstring& category, const std::wstring& name) {
  const auto members = ReadComputerInfoCategory(category);
  const InfoEntry* entry = Member(members, name);
  EXPECT_NE(entry, nullptr) << "no " << std::string(name.begin(), name.end());
  return entry ? entry->Value : L"";
}

// A base-10 parse: leading digits are kept, and a value that starts with no number reads as 0.
long long NumberOf(const std::wstring& category, const std::wstring& name) {
  return std::wcstoll(ValueOf(category, name).c_str(), nullptr, 10);
}

// The expected order ignores case. "Colors" precedes "CPU" because o comes before p, while a plain
// ordinal compare would put "CPU" first, since 'P' (0x50) is below 'o' (0x6F).
TEST(ComputerInfo, FourteenCategoriesSortedWithoutRegardToCase) {
  EXPECT_EQ(ComputerInfoCategories(),
            (std::vector<std::wstring>{L"APM", L"BIOS", L"Colors", L"CPU", L"FileInfo", L"Folders",
                                       L"Identification", L"Keyboard", L"Memory", L"Metrics",
                                       L"Misc", L"OS", L"Screen", L"System"}));
  for (const std::wstring& category : ComputerInfoCategories()) {
    SCOPED_TRACE(std::string(category.begin(), category.end()));
    // Every category must yield at least one member, and each member must have a name.
    const auto members = ReadComputerInfoCategory(category);
    EXPECT_FALSE(members.empty());
    for (const InfoEntry& entry : members) {
      EXPECT_FALSE(entry.Name.empty());
      // A sub-object shows only its members.
      if (entry.IsObject) {
        EXPECT_TRUE(entry.Value.empty());
        EXPECT_FALSE(entry.Members.empty());
      }
    }
  }
  // Category lookup is exact: lower-case "cpu" and an unknown name both give an empty list rather
  // than an error.
  EXPECT_TRUE(ReadComputerInfoCategory(L"cpu").empty());
  EXPECT_TRUE(ReadComputerInfoCategory(L"Nothing").empty());
}

TEST(ComputerInfo, ValuesAgreeWithTheSystem) {
  // Each value is compared with the same fact read through a different system call.
  EXPECT_EQ(NumberOf(L"Screen", L"Width"), ::GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(NumberOf(L"Screen", L"Height"), ::GetSystemMetrics(SM_CYSCREEN));
  HDC screen = ::GetDC(nullptr);
  EXPECT_EQ(NumberOf(L"Screen", L"BitsPerPixel"), ::GetDeviceCaps(screen, BITSPIXEL));
  ::ReleaseDC(nullptr, screen);
  EXPECT_FALSE(ValueOf(L"Screen", L"RefreshRate").empty());
  EXPECT_EQ(NumberOf(L"Metrics", L"CYCAPTION"), ::GetSystemMetrics(SM_CYCAPTION));

  // The value has seven characters. The first is skipped and the other six are read as hex in red,
  // green, blue order. A COLORREF keeps red in its low byte, so the expected number is rebuilt
  // byte by byte: a window colour of RGB(1, 2, 3) must read as 0x010203.
  EXPECT_EQ(ValueOf(L"Colors", L"Window").size(), 7u);
  const COLORREF window = ::GetSysColor(COLOR_WINDOW);
  EXPECT_EQ(std::wcstol(ValueOf(L"Colors", L"Window").c_str() + 1, nullptr, 16),
            (GetRValue(window) << 16) | (GetGValue(window) << 8) | GetBValue(window));

  const long long total = NumberOf(L"Memory", L"PhysicalTotal");
  EXPECT_GT(total, 0);
  // Free memory can change between calls, so only the bound against the total is checked.
  EXPECT_LE(NumberOf(L"Memory", L"PhysicalFree"), total);
  EXPECT_GT(NumberOf(L"Memory", L"VirtualTotal"), 0);

  SYSTEM_INFO system{};
  ::GetSystemInfo(&system);
  EXPECT_EQ(NumberOf(L"CPU", L"LogicalProcessors"), system.dwNumberOfProcessors);
  EXPECT_GE(NumberOf(L"CPU", L"Cores"), 1);
  // The number of cores may equal the logical processor count but never exceed it.
  EXPECT_LE(NumberOf(L"CPU", L"Cores"), NumberOf(L"CPU", L"LogicalProcessors"));
  EXPECT_FALSE(ValueOf(L"CPU", L"Name").empty());
  EXPECT_EQ(ValueOf(L"CPU", L"Vendor").size(), 12u);  // "GenuineIntel", "AuthenticAMD"
  const auto cpu = ReadComputerInfoCategory(L"CPU");
  // Features is a sub-object whose members carry "True" or "False" as text.
  const InfoEntry* features = Member(cpu, L"Features");
  ASSERT_NE(features, nullptr);
  EXPECT_TRUE(features->IsObject);
  const InfoEntry* sse2 = Member(features->Members, L"SSE2");
  ASSERT_NE(sse2, nullptr);
  EXPECT_EQ(sse2->Value,
            ::IsProcessorFeaturePresent(PF_XMMI64_INSTRUCTIONS_AVAILABLE) ? L"True" : L"False");

  EXPECT_EQ(NumberOf(L"OS", L"Build"), CurrentOsVersion().build);
  EXPECT_EQ(NumberOf(L"OS", L"MajorVersion"), CurrentOsVersion().major);

  // One extra place for the terminating null. The length is passed in and read back out.
  wchar_t computer[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD length = MAX_COMPUTERNAME_LENGTH + 1;
  ::GetComputerNameW(computer, &length);
  EXPECT_EQ(ValueOf(L"Identification", L"ComputerName"), computer);
  EXPECT_FALSE(ValueOf(L"Identification", L"UserName").empty());

  // Folder paths are compared without regard to case.
  EXPECT_EQ(_wcsicmp(ValueOf(L"Folders", L"Windows").c_str(), GetWindowsDir().c_str()), 0);
  EXPECT_FALSE(ValueOf(L"Folders", L"AppData").empty());
  EXPECT_EQ(ValueOf(L"FileInfo", L"FileName"), GetOwnExePath());

  // The low bit of GetKeyState is the toggle state, set while Num Lock is on.
  const bool numLock = (::GetKeyState(VK_NUMLOCK) & 1) != 0;
  EXPECT_EQ(ValueOf(L"Keyboard", L"NumLock"), numLock ? L"True" : L"False");
  // The tick count is read before GetTickCount64 is called, so it can only be smaller or equal.
  const long long uptime = NumberOf(L"Misc", L"TickCount");
  EXPECT_LE(uptime, static_cast<long long>(::GetTickCount64()));
  EXPECT_GT(uptime, 0);
}

// Drives the line writer with a reader passed in. Category A has a plain entry and the deep tree;
// B has no members and still gets its heading line. Each level adds a dash: L1 gets two, L4 five.
TEST(SystemInfoLines, MarkersPerLevelDownToFourAndHtmlFraming) {
  // Six levels below the category: the fifth and sixth are not written.
  InfoEntry deep{
      L"L1",
      L"",
      true,
      {{L"L2",
        L"",
        true,
        {{L"L3",
          L"",
          true,
          {{L"L4", L"v4", false, {{L"L5", L"v5", false, {{L"L6", L"v6", false, {}}}}}}}}}}}};
  // The reader handed to SystemInfoLines. B reads empty; any other name gives one plain entry and
  // the six-level tree.
  auto read = [&](const std::wstring& category) {
    if (category == L"B") return std::vector<InfoEntry>{};
    return std::vector<InfoEntry>{{L"name", L"a value: with spaces <&>", false, {}}, deep};
  };
  // The callback hears each category name in the order written, empty ones included.
  std::vector<std::wstring> heard;
  const auto text = SystemInfoLines(false, {L"A", L"B"}, read,
                                    [&](const std::wstring& c) { heard.push_back(c); });
  // An object entry is written as its name and a colon with nothing after it. A value keeps its
  // own colons and spaces as they are.
  EXPECT_EQ(text, (std::vector<std::wstring>{L"A", L"--name:a value: with spaces <&>", L"--L1:",
                                             L"---L2:", L"----L3:", L"-----L4:v4", L"B"}));
  EXPECT_EQ(heard, (std::vector<std::wstring>{L"A", L"B"}));

  // Called without a callback. The HTML form escapes <, & and > in values, bolds the category
  // lines and adds two opening and two closing lines.
  const auto html = SystemInfoLines(true, {L"A", L"B"}, read);
  EXPECT_EQ(html,
            (std::vector<std::wstring>{
                L"<html>", L"<pre>", L"<b>A</b>", L"--name:a value: with spaces &lt;&amp;&gt;", L"--L1:",
                L"---L2:", L"----L3:", L"-----L4:v4", L"<b>B</b>", L"</pre>", L"</html>"}));
}

// The live export: the same lines in both forms, HTML only framed and bold.
TEST(ExportSystemInfoLines, TextAndHtmlDifferOnlyInFramingAndBold) {
  // Runs the real readers for every category.
  std::vector<std::wstring> heard;
  const auto text =
      ExportSystemInfoLines(false, [&](const std::wstring& c) { heard.push_back(c); });
  const auto html = ExportSystemInfoLines(true);
  EXPECT_EQ(heard, ComputerInfoCategories());

  // The four framing lines are all that HTML adds, so text line i matches HTML line i + 2.
  ASSERT_EQ(html.size(), text.size() + 4);
  EXPECT_EQ(html[0], L"<html>");
  EXPECT_EQ(html[1], L"<pre>");
  EXPECT_EQ(html[html.size() - 2], L"</pre>");
  EXPECT_EQ(html.back(), L"</html>");
  // The part before the first colon: the member's level marker and its name.
  auto name = [](const std::wstring& line) { return line.substr(0, line.find(L':')); };
  std::vector<std::wstring> categories;
  for (size_t i = 0; i < text.size(); ++i) {
    const std::wstring& plain = text[i];
    const std::wstring& bold = html[i + 2];
    // Category lines are the only lines without a leading marker.
    if (plain.starts_with(L"--")) {
      // Values read live (free memory, running time) may differ; names do not.
      EXPECT_EQ(name(bold), name(plain));
    } else {
      categories.push_back(plain);
      EXPECT_EQ(bold, L"<b>" + plain + L"</b>");
    }
  }
  EXPECT_EQ(categories, ComputerInfoCategories());
  // Width is a top-level member of Screen, so its line carries two dashes and the same number that
  // GetSystemMetrics gives.
  EXPECT_NE(std::find(text.begin(), text.end(),
                      L"--Width:" + std::to_wstring(::GetSystemMetrics(SM_CXSCREEN))),
            text.end());
  // CPU -> Caches -> a cache -> its size: three levels down.
  EXPECT_TRUE(std::any_of(text.begin(), text.end(),
                          [](const std::wstring& l) { return l.starts_with(L"----Size:"); }));
}

}  // namespace
}  // namespace quilbo::system
