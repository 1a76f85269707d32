/*
 * Tests the pure helpers behind the process, driver and service lists: priority names, building
 * and splitting the "|"-joined row lines, hex address text, list ordering, reading the kernel
 * module table in both pointer sizes, service state texts and failure messages, column captions
 * and widths, and file-manager arguments. Each list turns a row into one text line with an
 * *EntryLine function and reads it back with a *RowFromLine function, so several tests check the
 * split against the join. The char and wchar_t forms are checked against the same cases by
 * widening ASCII strings one byte per character. ModuleTable builds a synthetic buffer that
 * ParseSystemModules must read without going past its end.
 */
#include "portable/system_lists.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "portable/texts/texts.h"

namespace quilbo {
namespace {

// Only the single values 0x20, 0x40, 0x80 and 0x100 have names; any other value, including 0 and
// the combined bits 0x21, gives an empty name and so an empty priority cell.
TEST(ProcessList, PriorityNamesOnlyForTheFourNamedClasses) {
  struct Case {
    uint32_t priorityClass;
    std::string_view name;
  } cases[] = {
      {0x20, "Normal"}, {0x40, "Idle"}, {0x80, "High"}, {0x100, "RealTime"},
      {0x4000, ""},  // below normal
      {0x8000, ""},  // above normal
      {0, ""},       // the class could not be read
      {0x21, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(PriorityName(c.priorityClass), c.name) << c.priorityClass;
}

// The split is at the first "|" only, and the space written before the bar stays in the name, e.g.
// "C:\\Programs\\app.exe |High" gives the name "C:\\Programs\\app.exe " with its trailing blank.
TEST(ProcessList, LinesSplitIntoNameAndPriority) {
  struct Case {
    std::string line, name, priority;
  } cases[] = {
      {"C:\\Programs\\app.exe |High", "C:\\Programs\\app.exe ", "High"},
      {"\\??\\C:\\Programs\\app.exe |Normal", "C:\\Programs\\app.exe ", "Normal"},
      // Only the first "\??\" goes, and only in that letter case.
      {"\\??\\C:\\x\\??\\y.exe |", "C:\\x\\??\\y.exe ", ""},
      {"C:\\\\?\\a.exe |Idle", "C:\\\\?\\a.exe ", "Idle"},
      // A line without "|" is all name (a snapshot's file name).
      {"NOTEPAD.EXE", "NOTEPAD.EXE", ""},
      {"\\??\\C:\\w.exe", "C:\\w.exe", ""},
      // Split at the first bar only.
      {"a |b|c", "a ", "b|c"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    ProcessRowOf<char> row = ProcessRowFromLine<char>(c.line);
    EXPECT_EQ(row.name, c.name) << c.line;
    EXPECT_EQ(row.priority, c.priority) << c.line;
    // Widening by iterator copies each byte into one wchar_t, which matches only for ASCII lines
    // like these; only the name is compared for the wide form.
    ProcessRowOf<wchar_t> wide =
        ProcessRowFromLine<wchar_t>(std::wstring(c.line.begin(), c.line.end()));
    EXPECT_EQ(wide.name, std::wstring(c.name.begin(), c.name.end())) << c.line;
  }
}

TEST(ProcessList, EntryLineRoundTripsThroughTheRow) {
  // ProcessEntryLine joins the name, " |" and the priority: 0x80 gives "High", so the line is
  // "C:\\Win\\x.exe |High", and reading it back keeps the blank at the end of the name.
  const std::string line = ProcessEntryLine<char>("C:\\Win\\x.exe", PriorityName(0x80));
  EXPECT_EQ(line, "C:\\Win\\x.exe |High");
  ProcessRowOf<char> row = ProcessRowFromLine<char>(line);
  EXPECT_EQ(row.name, "C:\\Win\\x.exe ");
  EXPECT_EQ(row.priority, "High");
  EXPECT_EQ(ProcessEntryLine<wchar_t>(L"a.exe", ""), L"a.exe |");
}

TEST(DriverList, AddressesHaveTheBuildsWidth) {
  struct Case {
    uint64_t address;
    int digits;
    std::string text;
  } cases[] = {
      {0x100, 8, "$00000100"},
      {0xFFFFF80000ABCDEF, 16, "$FFFFF80000ABCDEF"},
      {0x100, 16, "$0000000000000100"},
      {0xDEADBEEF, 8, "$DEADBEEF"},
  };
  // The digit count is the padded width after "$": 0x100 is "$00000100" with 8 digits and
  // "$0000000000000100" with 16, always in upper-case hex.
  for (const Case& c : cases) {
    EXPECT_EQ(DriverAddressText<char>(c.address, c.digits), c.text);
    EXPECT_EQ(DriverAddressText<wchar_t>(c.address, c.digits),
              std::wstring(c.text.begin(), c.text.end()));
  }
}

// Letters fold to upper case, so "_" (after "Z") sorts after every letter.
TEST(ListOrder, AsciiLettersFoldedTheRestByCodeUnit) {
  struct Case {
    std::string a, b;
    int sign;
  } cases[] = {
      {"abc", "ABD", -1}, {"ABC", "abc", 0},    {"100", "20", -1}, {"ab", "abc", -1},
      {"b", "a", 1},      {"\xC3\x84", "z", 1}, {"_", "a", 1},     {"", "", 0},
  };
  // Each pair is also checked the other way round, so the comparison has to be antisymmetric;
  // (order > 0) - (order < 0) reduces any return value to -1, 0 or 1. "100" before "20" shows the
  // comparison is character by character, not numeric, and "\xC3\x84" after "z" because 0xC3 is
  // above the folded 'Z' (0x5A).
  for (const Case& c : cases) {
    const int order = CompareListText<char>(c.a, c.b);
    EXPECT_EQ((order > 0) - (order < 0), c.sign) << c.a << " / " << c.b;
    const int reverse = CompareListText<char>(c.b, c.a);
    EXPECT_EQ((reverse > 0) - (reverse < 0), -c.sign) << c.b << " / " << c.a;
  }
  // 'C' (0x43) is below '\\' (0x5C), so a drive path sorts before a "\SystemRoot" path.
  EXPECT_LT(CompareListText<wchar_t>(L"C:\\b.sys", L"\\SystemRoot\\a.sys"), 0);
}

TEST(DriverList, LinesSplitIntoAddressAndPathWithoutQuotes) {
  EXPECT_EQ(DriverEntryLine<char>(0x100, 8, "\\WINDOWS\\system32\\ntoskrnl.exe"),
            "$00000100|\"\\WINDOWS\\system32\\ntoskrnl.exe\"");
  struct Case {
    std::string line, path, address;
  } cases[] = {
      {"$00000100|\"\\SystemRoot\\System32\\DRIVERS\\beep.sys\"",
       "\\SystemRoot\\System32\\DRIVERS\\beep.sys", "$00000100"},
      {"$80000000|\"\\??\\C:\\d\\??\\x.sys\"", "C:\\d\\??\\x.sys", "$80000000"},
      {"$1|\"a|b.sys\"", "a|b.sys", "$1"},
      // Only a pair of enclosing quotes is the line's own.
      {"$1|\"\"", "", "$1"},
      {"$1|\"", "\"", "$1"},
      {"$1|a\"b\"", "a\"b\"", "$1"},
      {"no bar", "", "no bar"},
  };
  for (const Case& c : cases) {
    DriverRowOf<char> row = DriverRowFromLine<char>(c.line);
    EXPECT_EQ(row.path, c.path) << c.line;
    EXPECT_EQ(row.address, c.address) << c.line;
  }
}

// Only a leading "\SystemRoot", in any letter case, is replaced by the given folder; a later
// "SystemRoot" stays, and the too-short "\SystemRo" only loses its quotes.
TEST(DriverList, FileToLocateReplacesSystemRootInAnyCase) {
  struct Case {
    std::wstring listed, file;
  } cases[] = {
      {L"\"\\SystemRoot\\System32\\DRIVERS\\beep.sys\"",
       L"C:\\windows\\System32\\DRIVERS\\beep.sys"},
      {L"\"\\SYSTEMROOT\\x.sys\"", L"C:\\windows\\x.sys"},
      {L"\"\\systemroot\\a\\SystemRoot\\b.sys\"", L"C:\\windows\\a\\SystemRoot\\b.sys"},
      {L"\"C:\\d\\y.sys\"", L"C:\\d\\y.sys"},
      {L"\"\\SystemRo\"", L"\\SystemRo"},
      {L"", L""},
  };
  for (const Case& c : cases) EXPECT_EQ(DriverFilePath<wchar_t>(c.listed, L"C:\\windows"), c.file);
}

// Builds a module table as the kernel lays it out for one pointer size.
std::vector<std::byte> ModuleTable(int pointerBytes, uint32_t count,
                                   const std::vector<std::pair<uint64_t, std::string>>& records) {
  // Layout built here: a header of pointerBytes bytes whose first 4 hold the count, then records
  // of SystemModuleRecordSize bytes each, with the image base at offset 2 * pointerBytes and the
  // path in the last 256 bytes.
  const size_t recordSize = SystemModuleRecordSize(pointerBytes);
  std::vector<std::byte> table(static_cast<size_t>(pointerBytes) + records.size() * recordSize,
                               std::byte{0xCC});
  // In the 8-byte layout the header's upper 4 bytes stay zero, so only the 32-bit count is seen.
  std::memset(table.data(), 0, static_cast<size_t>(pointerBytes));
  std::memcpy(table.data(), &count, 4);
  for (size_t i = 0; i < records.size(); ++i) {
    std::byte* record = table.data() + pointerBytes + i * recordSize;
    // Filling the rest of the record with 0x11 means a parser reading the base from a wrong offset
    // gets 0x1111... instead of the expected address.
    std::memset(record, 0x11, recordSize - 256);  // neighbours of the image base are not it
    std::memcpy(record + 2 * pointerBytes, &records[i].first, static_cast<size_t>(pointerBytes));
    // The path field is zeroed first, so a shorter name ends in zeros; a 256-character name fills
    // it with no terminating zero.
    std::memset(record + recordSize - 256, 0, 256);
    std::memcpy(record + recordSize - 256, records[i].second.data(), records[i].second.size());
  }
  return table;
}

TEST(DriverList, ModuleTableInBothLayouts) {
  // With the 256-byte path, 284 and 296 leave 28 and 40 bytes in front of the path for the 4- and
  // 8-byte layouts.
  EXPECT_EQ(SystemModuleRecordSize(4), 284u);
  EXPECT_EQ(SystemModuleRecordSize(8), 296u);
  for (int pointerBytes : {4, 8}) {
    // The 8-byte value has bits set above 32, so reading only half of the pointer would fail the
    // comparison.
    const uint64_t high = pointerBytes == 8 ? 0xFFFFF80012340000 : 0x80400000;
    auto table = ModuleTable(
        pointerBytes, 2,
        {{high, "\\SystemRoot\\system32\\ntoskrnl.exe"}, {0x100, "\\??\\C:\\beep.sys"}});
    std::vector<SystemModule> modules = ParseSystemModules(table, pointerBytes);
    ASSERT_EQ(modules.size(), 2u) << pointerBytes;
    EXPECT_EQ(modules[0].imageBase, high);
    EXPECT_EQ(modules[0].path, "\\SystemRoot\\system32\\ntoskrnl.exe");
    EXPECT_EQ(modules[1].imageBase, 0x100u);
    EXPECT_EQ(modules[1].path, "\\??\\C:\\beep.sys");
  }
}

TEST(DriverList, ModuleTableNeverReadsPastItsBuffer) {
  // A count larger than the records that fit, a truncated last record, a
  // path without a terminating zero, too small a buffer, an unknown bitness.
  auto table = ModuleTable(8, 1000, {{0x10, "a.sys"}, {0x20, std::string(256, 'p')}});
  EXPECT_EQ(ParseSystemModules(table, 8).size(), 2u);
  EXPECT_EQ(ParseSystemModules(table, 8)[1].path, std::string(256, 'p'));
  // At 599 bytes the second record is cut short and is dropped, leaving 1.
  table.pop_back();
  EXPECT_EQ(ParseSystemModules(table, 8).size(), 1u);
  // 3 bytes cannot even hold the 8-byte header; pointer size 2 is neither layout, so both give no
  // modules.
  EXPECT_TRUE(ParseSystemModules(std::span(table.data(), 3), 8).empty());
  EXPECT_TRUE(ParseSystemModules(table, 2).empty());
  // An empty (zeroed) table holds no modules.
  std::vector<std::byte> zeroed(4096);
  EXPECT_TRUE(ParseSystemModules(zeroed, 8).empty());
}

// ServiceStateText takes no language, so these German texts are the same in both languages; state
// 1 is the stopped state, whose text is empty, and any state from 8 up is "?".
TEST(ServiceList, GermanStateTextsWhateverTheLanguage) {
  struct Case {
    uint32_t state;
    std::string_view text;
  } cases[] = {
      {0, "Status nicht abfragbar"},
      {1, ""},
      {2, "Service wird gestartet"},
      {3, "Service wird gestoppt"},
      {4, "Gestartet"},
      {5, "Service wird wieder gestartet"},
      {6, "Service wird pausiert"},
      {7, "Service ist pausiert"},
      {8, "?"},
      {0xFFFFFFFF, "?"},
  };
  for (const Case& c : cases) EXPECT_EQ(ServiceStateText(c.state), c.text) << c.state;
}

TEST(ServiceList, FieldsStayApartWhenTheDisplayNameHoldsABar) {
  ServiceRowOf<wchar_t> row{L"Fancy | Service", L"fancy", L"Gestartet"};
  // The fields are joined with "|" with no escaping, so the bars in the display name appear
  // unchanged in the line.
  EXPECT_EQ(ServiceEntryLine(row), L"Fancy | Service|fancy|Gestartet");
  ServiceRowOf<char> stopped{"Plain", "plain", std::string(ServiceStateText(kServiceStopped))};
  // The stopped state's empty text leaves the line ending in a bar.
  EXPECT_EQ(ServiceEntryLine(stopped), "Plain|plain|");
}

// Start waits for the running state and is only possible from stopped; Stop is the reverse.
TEST(ServiceList, RequestsWaitForTheirStateAndNeedTheOther) {
  EXPECT_EQ(ServiceTargetState(ServiceRequest::Start), kServiceRunning);
  EXPECT_EQ(ServiceTargetState(ServiceRequest::Stop), kServiceStopped);
  EXPECT_EQ(ServiceRequiredState(ServiceRequest::Start), kServiceStopped);
  EXPECT_EQ(ServiceRequiredState(ServiceRequest::Stop), kServiceRunning);
}

TEST(ServiceList, FailureMessagesCarryTheReasonInBothLanguages) {
  struct Case {
    ServiceRequest request;
    Language language;
    std::string message;
  } cases[] = {
      {ServiceRequest::Stop, Language::German, "Der Dienst konnte nicht gestoppt werden (Zugriff)"},
      {ServiceRequest::Stop, Language::English, "Unable to Stop this Service (Zugriff)"},
      {ServiceRequest::Start, Language::German,
       "Der Dienst konnte nicht gestartet werden(Zugriff)"},
      {ServiceRequest::Start, Language::English, "Unable to Start this Service(Zugriff)"},
  };
  // The reason text is appended as given, untranslated, after the message in either language.
  for (const Case& c : cases)
    EXPECT_EQ(ServiceFailureMessage(c.request, "Zugriff", c.language), c.message);
}

TEST(SystemLists, ColumnsAndIconsWithCaptionsInBothLanguages) {
  struct Case {
    SystemList list;
    int addressDigits;
    std::vector<std::string> german, english;
    std::vector<int> widths;
    int icon;
  } cases[] = {
      {SystemList::Processes, 8, {"Name", "Priorit\u00e4t"}, {"Name", "Priority"}, {400, 70}, 28},
      {SystemList::Drivers, 8, {"Name", "Adresse"}, {"Name", "Address"}, {400, 90}, 27},
      {SystemList::Drivers, 16, {"Name", "Adresse"}, {"Name", "Address"}, {400, 150}, 27},
      {SystemList::Services,
       8,
       {"Anzeigename", "Servicename", "Status"},
       {"Displayname", "Servicename", "State"},
       {200, 180, 230},
       27},
  };
  // Each caption key must exist in the main window's table and give these captions; the driver
  // address column widens from 90 to 150 for 16-digit addresses, and the icon is 28 for processes
  // and 27 for the other lists.
  for (const Case& c : cases) {
    std::vector<ListColumn> columns = SystemListColumns(c.list, c.addressDigits);
    ASSERT_EQ(columns.size(), c.widths.size());
    for (size_t i = 0; i < columns.size(); ++i) {
      EXPECT_TRUE(texts::kMainWindow.Has(columns[i].captionKey)) << columns[i].captionKey;
      EXPECT_EQ(texts::kMainWindow.Text(columns[i].captionKey, Language::German), c.german[i]);
      EXPECT_EQ(texts::kMainWindow.Text(columns[i].captionKey, Language::English), c.english[i]);
      EXPECT_EQ(columns[i].width, c.widths[i]);
    }
    EXPECT_EQ(SystemListIcon(c.list), c.icon);
  }
}

// The path is quoted after "/select," so a comma inside it, as in "C:\a, b\x.exe", stays part of
// the path.
TEST(SystemLists, FileManagerGetsTheQuotedPath) {
  EXPECT_EQ(FileManagerSelectArguments<wchar_t>(L"C:\\a, b\\x.exe"),
            L"/select,\"C:\\a, b\\x.exe\"");
  EXPECT_EQ(FileManagerSelectArguments<char>("x"), "/select,\"x\"");
}

}  // namespace
}  // namespace quilbo
