// Style words taken apart by the tables, flags set and cleared, and the
// pages' rows made of window, class and process facts.
#include "portable/window_styles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "portable/window_facts.h"

namespace quilbo {
namespace {

using styles::Decode;
using styles::StyleWord;

// Decoded words are compared as the single text that styles::NamesText joins, so each expected
// string below fixes both the names and their order.
std::string Joined(const styles::DecodedWord& decoded) { return styles::NamesText(decoded); }

// The control word of a class: its table's names and remainder, or the
// whole low word as a remainder for a class without a table.
std::string ControlNames(const char* className, uint32_t style) {
  // ControlStylesFor returns a table pointer, and null means the class has no control table. The
  // helper then gives the marker "none" rather than a decoded remainder, which the unknown-class
  // case at the end of the family test relies on.
  const styles::StyleTable* table = styles::ControlStylesFor(className);
  if (!table) return "none";
  return Joined(Decode(*table, style));
}

// In the first case 0x50010000 is WS_CHILD 0x40000000 plus WS_VISIBLE 0x10000000 plus 0x00010000.
// Because WS_CHILD is set, 0x00010000 is named WS_TABSTOP. In 0x00CF0000 the two bits of
// WS_CAPTION are named once as the combination, not as WS_BORDER and WS_DLGFRAME. Either of those
// bits alone keeps its own name.
TEST(WindowStyles, WindowWordsNameCombinationsOnceAndTabStopOnlyOnChildren) {
  struct Case {
    uint32_t style;
    const char* names;
  };
  const Case cases[] = {
      {0x50010000, "WS_CHILD | WS_VISIBLE | WS_TABSTOP"},
      {0x00CF0000, "WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX"},
      {0x00800000, "WS_BORDER"},
      {0x00400000, "WS_DLGFRAME"},
      {0x48020000, "WS_CHILD | WS_DISABLED | WS_GROUP"},
      {0x80000000, "WS_POPUP"},
      // The low word belongs to the class: never a remainder of the window word.
      {0x1000ABCD, "WS_VISIBLE"},
      {0, ""},
  };
  // Each failure prints the style in hex, so a failing case can be found by its word.
  for (const Case& c : cases)
    EXPECT_EQ(Joined(Decode(styles::WindowStyles(), c.style)), c.names) << std::hex << c.style;
}

// 0x308 splits into WS_EX_TOPMOST 0x8, WS_EX_WINDOWEDGE 0x100 and WS_EX_CLIENTEDGE 0x200. When no
// bit of a word has a name, as with 0x802, the text is just the hex remainder, and the remainder
// field holds the same value.
TEST(WindowStyles, ExtendedAndClassWordsKeepUnnamedBitsAsARemainder) {
  EXPECT_EQ(Joined(Decode(styles::ExtendedStyles(), 0x00000308)),
            "WS_EX_TOPMOST | WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE");
  EXPECT_EQ(Joined(Decode(styles::ExtendedStyles(), 0x00000802)), "0x802");
  EXPECT_EQ(Decode(styles::ExtendedStyles(), 0x00000802).remainder, 0x802u);
  // 0x4E0B is 0x1 + 0x2 + 0x8 + 0x200 + 0x800 + 0x4000, which are all named, plus 0x400, which has
  // no name here. The unnamed part comes last in hex after the names.
  EXPECT_EQ(
      Joined(Decode(styles::ClassStyles(), 0x4E0B)),
      "CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_NOCLOSE | CS_SAVEBITS | CS_GLOBALCLASS | 0x400");
}

// The type nibble of a button, and the alignment bits of an edit or static, are read as one field
// value. So 0x2309 is type 9 (BS_AUTORADIOBUTTON), 0x300 (BS_CENTER, not LEFT plus RIGHT) and
// 0x2000. A field value with no name, such as edit alignment 3 or static type 0x1F, stays a hex
// remainder. Class names match without regard to case.
TEST(WindowStyles, EveryClassFamilyNamesItsFieldsAsOneValueAndItsFlags) {
  struct Case {
    const char* className;
    uint32_t style;
    const char* names;
  };
  const Case cases[] = {
      {"Button", 0x50010000, "BS_PUSHBUTTON"},
      {"button", 0x00000003, "BS_AUTOCHECKBOX"},
      {"Button", 0x00002309, "BS_AUTORADIOBUTTON | BS_CENTER | BS_MULTILINE"},
      {"Button", 0x00000180, "BS_PUSHBUTTON | BS_BITMAP | BS_LEFT"},
      {"Button", 0x00000C0B, "BS_OWNERDRAW | BS_VCENTER"},
      {"TButton", 0x00000001, "BS_DEFPUSHBUTTON"},
      {"Edit", 0x000000C4, "ES_LEFT | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL"},
      {"Edit", 0x00002802, "ES_RIGHT | ES_READONLY | ES_NUMBER"},
      {"Edit", 0x00000003, "0x3"},  // no alignment has both bits
      {"RichEdit20W", 0x00000001, "ES_CENTER"},
      {"Static", 0x00000003, "SS_ICON"},
      {"Static", 0x0000C201, "SS_CENTER | SS_CENTERIMAGE | SS_WORDELLIPSIS"},
      {"Static", 0x0000001F, "0x1F"},
      {"ListBox", 0x000000C3, "LBS_NOTIFY | LBS_SORT | LBS_HASSTRINGS | LBS_USETABSTOPS"},
      {"ComboBox", 0x00000203, "CBS_DROPDOWNLIST | CBS_HASSTRINGS"},
      {"ComboBox", 0x00000000, ""},
      {"ScrollBar", 0x00000005, "SBS_VERT | SBS_RIGHTALIGN"},
      {"ScrollBar", 0x00000004, "SBS_BOTTOMALIGN"},
      {"SysListView32", 0x0000800D,
       "LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER"},
      {"SysListView32", 0x00000800, "LVS_ICON | LVS_ALIGNLEFT"},
      {"SysTreeView32", 0x00000027,
       "TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS"},
      {"SysTabControl32", 0x00000082, "TCS_RIGHT | TCS_VERTICAL"},
      {"SysTabControl32", 0x00000002, "TCS_BOTTOM"},
      {"msctls_statusbar32", 0x00000103, "SBARS_SIZEGRIP | CCS_BOTTOM"},
      {"ToolbarWindow32", 0x00001941,
       "TBSTYLE_TOOLTIPS | TBSTYLE_FLAT | TBSTYLE_LIST | CCS_TOP | CCS_NODIVIDER"},
      {"ReBarWindow32", 0x00002600, "RBS_VARHEIGHT | RBS_BANDBORDERS | RBS_AUTOSIZE"},
      {"#32770", 0x000008C4, "DS_3DLOOK | DS_SETFONT | DS_MODALFRAME | DS_CENTER"},
      {"msctls_progress32", 0x00000009, "PBS_SMOOTH | PBS_MARQUEE"},
      {"SysHeader32", 0x00000082, "HDS_BUTTONS | HDS_FULLDRAG"},
      {"QuilboUnknownClass", 0x0000FFFF, "none"},
  };
  // The message names the class and the style in hex so a failing row can be found.
  for (const Case& c : cases)
    EXPECT_EQ(ControlNames(c.className, c.style), c.names)
        << c.className << " " << std::hex << c.style;
}

TEST(WindowStyles, OnlyListViewsHaveControlExtendedStyles) {
  // Looking up "syslistview32" in lower case checks that the class name matches without regard to
  // case for this lookup too.
  const styles::StyleTable* extended = styles::ControlExtendedStylesFor("syslistview32");
  ASSERT_NE(extended, nullptr);
  EXPECT_EQ(extended->word, StyleWord::ControlExtended);
  // 0x00010025 is 0x1 + 0x4 + 0x20 + 0x10000. A bit with no name in this table, 0x20000000, comes
  // back as the remainder alone.
  EXPECT_EQ(Joined(Decode(*extended, 0x00010025)),
            "LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER");
  EXPECT_EQ(Joined(Decode(*extended, 0x20000000)), "0x20000000");
  EXPECT_EQ(styles::ControlExtendedStylesFor("Button"), nullptr);
  EXPECT_EQ(styles::ControlExtendedStylesFor("QuilboUnknownClass"), nullptr);
}

TEST(WindowStyles, SettingAndClearingFlagsAndFieldValues) {
  // When FindFlag finds nothing the test fails, but a default StyleFlag is still returned, so the
  // loop goes on through the remaining cases.
  auto find = [](const char* className, const char* name) {
    auto found = styles::FindFlag(className, name);
    EXPECT_TRUE(found) << name;
    return found ? *found->flag : styles::StyleFlag{};
  };
  struct Case {
    const char* className;
    const char* name;
    uint32_t before;
    bool on;
    uint32_t after;
  };
  // Setting a field value replaces the whole field: BS_AUTOCHECKBOX on type 1 gives type 3.
  // Clearing it only resets the field to zero when the field holds that value, so type 2 stays as
  // it is. BS_PUSHBUTTON is value 0, so setting it zeroes the type and clearing it changes
  // nothing. ES_RIGHT on 0x5 replaces alignment 1 with 2 and keeps ES_MULTILINE 0x4, giving 0x6.
  // Clearing WS_CAPTION drops both of its bits.
  const Case cases[] = {
      {"Button", "WS_DISABLED", 0x50010000, true, 0x58010000},
      {"Button", "ws_disabled", 0x58010000, false, 0x50010000},
      {"Button", "BS_AUTOCHECKBOX", 0x50010001, true, 0x50010003},
      {"Button", "BS_AUTOCHECKBOX", 0x50010003, false, 0x50010000},
      {"Button", "BS_AUTOCHECKBOX", 0x50010002, false, 0x50010002},  // not set: unchanged
      {"Button", "BS_PUSHBUTTON", 0x50010003, true, 0x50010000},
      {"Button", "BS_PUSHBUTTON", 0x50010000, false, 0x50010000},
      {"Button", "BS_CENTER", 0x00000100, true, 0x00000300},
      {"Button", "WS_CAPTION", 0x00C00000, false, 0x00000000},
      {"Edit", "ES_RIGHT", 0x00000005, true, 0x00000006},
      {"Edit", "WS_EX_CLIENTEDGE", 0x00000000, true, 0x00000200},
  };
  // WithFlag works on the word it is given, so each case passes the word that its flag belongs to.
  for (const Case& c : cases)
    EXPECT_EQ(styles::WithFlag(find(c.className, c.name), c.before, c.on), c.after)
        << c.name << " " << c.on;
}

TEST(WindowStyles, FlagsAreFoundOnlyInTheTablesOfTheWindowsClass) {
  // The word a flag belongs to comes back as an int, and -1 stands for "not found". This lets a
  // missing flag and each StyleWord be compared in one EXPECT_EQ.
  auto word = [](const char* className, const char* name) {
    auto found = styles::FindFlag(className, name);
    return found ? static_cast<int>(found->word) : -1;
  };
  EXPECT_EQ(word("Button", "WS_VISIBLE"), static_cast<int>(StyleWord::Window));
  EXPECT_EQ(word("Button", "BS_FLAT"), static_cast<int>(StyleWord::Control));
  EXPECT_EQ(word("Button", "WS_EX_TOPMOST"), static_cast<int>(StyleWord::Extended));
  EXPECT_EQ(word("SysListView32", "LVS_EX_GRIDLINES"),
            static_cast<int>(StyleWord::ControlExtended));
  // A control flag is only found through its own class's table. BS_FLAT under Edit and any control
  // flag under a class with no table are not found, while window and extended flags are found
  // under every class shown.
  EXPECT_EQ(word("Edit", "BS_FLAT"), -1);
  EXPECT_EQ(word("QuilboUnknownClass", "ES_READONLY"), -1);
  EXPECT_EQ(word("Button", "NO_SUCH_FLAG"), -1);
}

TEST(WindowStyles, SystemColoursAndClassKinds) {
  // The argument is the colour index plus one, as a class background brush stores it: 15 + 1 names
  // COLOR_BTNFACE.
  EXPECT_EQ(styles::SystemColourName(15 + 1), "COLOR_BTNFACE");
  EXPECT_EQ(styles::SystemColourName(0 + 1), "COLOR_SCROLLBAR");
  EXPECT_EQ(styles::SystemColourName(30 + 1), "COLOR_MENUBAR");
  // Zero, 26, 32 and an arbitrary large value have no colour name and give an empty string.
  for (uint64_t notAColour : {0ull, 26ull, 32ull, 0x1A0B0C0Dull})
    EXPECT_EQ(styles::SystemColourName(notAColour), "") << notAColour;
  // A known system class name gives System even with 0x4000 (CS_GLOBALCLASS) set. Any other class
  // is Global when 0x4000 is set and Local when it is not.
  EXPECT_EQ(styles::ClassKindOf("button", 0x4000), styles::ClassKind::System);
  EXPECT_EQ(styles::ClassKindOf("#32770", 0), styles::ClassKind::System);
  EXPECT_EQ(styles::ClassKindOf("SysListView32", 0x4008), styles::ClassKind::Global);
  EXPECT_EQ(styles::ClassKindOf("QuilboFixtureMain", 0x0008), styles::ClassKind::Local);
}

// The returned pointer points into rows, so it is only valid while that vector lives. Callers that
// pass a temporary use it within the same expression.
const FactRow* RowNamed(const std::vector<FactRow>& rows, const std::string& name) {
  auto found =
      std::find_if(rows.begin(), rows.end(), [&](const FactRow& r) { return r.name == name; });
  return found == rows.end() ? nullptr : &*found;
}

// 0x4801A00B gives window bits 0x40000000, 0x08000000 and 0x00010000. Its low word 0xA00B gives
// type 0xB (BS_OWNERDRAW), 0x2000 and 0x8000. The extended word 0x202 names 0x200 and leaves 0x2,
// shown padded to eight hex digits. Each flag that applies gets its own row, with checked set from
// the word and word telling which word it toggles.
TEST(FactPages, StyleRowsGiveValuesNamesRemaindersAndOneCheckBoxPerApplicableFlag) {
  StyleFacts facts{"Button", 0x4801A00B, 0x00000202, std::nullopt};
  auto rows = StyleRows(facts, Language::English);
  ASSERT_NE(RowNamed(rows, "Style"), nullptr);
  EXPECT_EQ(RowNamed(rows, "Style")->value, "0x4801A00B");
  EXPECT_EQ(RowNamed(rows, "Style flags")->value, "WS_CHILD | WS_DISABLED | WS_TABSTOP");
  EXPECT_EQ(RowNamed(rows, "Control styles")->value, "BS_OWNERDRAW | BS_MULTILINE | BS_FLAT");
  EXPECT_EQ(RowNamed(rows, "ExStyle flags")->value, "WS_EX_CLIENTEDGE");
  EXPECT_EQ(RowNamed(rows, "Remainder")->value, "0x00000002");
  const FactRow* disabled = RowNamed(rows, "WS_DISABLED");
  ASSERT_NE(disabled, nullptr);
  EXPECT_TRUE(disabled->checked);
  EXPECT_EQ(disabled->word, StyleWord::Window);
  EXPECT_FALSE(RowNamed(rows, "WS_VISIBLE")->checked);
  EXPECT_TRUE(RowNamed(rows, "BS_OWNERDRAW")->checked);
  EXPECT_FALSE(RowNamed(rows, "BS_PUSHBUTTON")->checked);
  EXPECT_EQ(RowNamed(rows, "BS_PUSHBUTTON")->word, StyleWord::Control);
  // A child has a tab stop, not a maximise box.
  EXPECT_EQ(RowNamed(rows, "WS_MAXIMIZEBOX"), nullptr);
  // The Control ExStyle row only appears for a class that has a control extended table, and Button
  // has none.
  EXPECT_EQ(RowNamed(rows, "Control ExStyle"), nullptr);

  StyleFacts list{"SysListView32", 0x50000001, 0, std::nullopt};
  // With no control extended style (nullopt), the list view's row says "not readable" instead of
  // decoding a value.
  EXPECT_EQ(RowNamed(StyleRows(list, Language::English), "Control ExStyle")->value, "not readable");
  list.controlExStyle = 0x21;
  // A German page keeps the flag names but uses German row titles for the decoded words.
  auto listRows = StyleRows(list, Language::German);
  EXPECT_EQ(RowNamed(listRows, "Control-ExStyle-Flags")->value,
            "LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT");
  EXPECT_EQ(RowNamed(listRows, "LVS_EX_GRIDLINES")->word, StyleWord::ControlExtended);

  StyleFacts unknown{"QuilboUnknownClass", 0x10001234, 0, std::nullopt};
  auto unknownRows = StyleRows(unknown, Language::English);
  // For a class without a control table, the whole low word 0x1234 goes into the remainder and
  // there is no Control styles row.
  EXPECT_EQ(RowNamed(unknownRows, "Remainder")->value, "0x00001234");
  EXPECT_EQ(RowNamed(unknownRows, "Control styles"), nullptr);
}

TEST(FactPages, ClassRowsNameColoursCursorsAndSayWhatIsNotReadable) {
  // The fields that are never set, such as the window procedure and the icon, are the ones
  // expected to read "not readable".
  ClassFacts facts;
  facts.className = "QuilboFixtureFacts";
  facts.atom = 0xC123;
  facts.style = 0x0A08;
  facts.classExtraBytes = 16;
  facts.windowExtraBytes = 24;
  facts.instance = 0x400000;
  facts.instanceModule = "C:\\fixture.exe";
  facts.cursor = 0x10003;
  facts.cursorName = "IDC_CROSS";
  facts.background = 24 + 1;
  facts.menuName = "FACTS_MENU";
  facts.properties = {{"QuilboFact", 0x1234}, {"#49000", 7}};
  auto rows = ClassRows(facts, Language::English);
  // 0xC123 is 49443, so the atom is shown in decimal followed by the hex in $ form.
  EXPECT_EQ(RowNamed(rows, "Atom")->value, "49443 ($C123)");
  EXPECT_EQ(RowNamed(rows, "Class style flags")->value, "CS_DBLCLKS | CS_NOCLOSE | CS_SAVEBITS");
  EXPECT_EQ(RowNamed(rows, "Class kind")->value, "local class");
  EXPECT_EQ(RowNamed(rows, "Window extra bytes")->value, "24");
  EXPECT_EQ(RowNamed(rows, "Window procedure")->value, "not readable");
  EXPECT_EQ(RowNamed(rows, "Icon")->value, "not readable");
  EXPECT_EQ(RowNamed(rows, "Cursor")->value, "0x00010003 (IDC_CROSS)");
  // 24 + 1 is COLOR_INFOBK's index plus one, so the brush is shown by that name. A value with no
  // colour name is shown in hex instead.
  EXPECT_EQ(RowNamed(rows, "Background brush")->value, "COLOR_INFOBK + 1");
  EXPECT_EQ(RowNamed(rows, "Menu name")->value, "FACTS_MENU");
  EXPECT_EQ(RowNamed(rows, "Window properties")->value, "2");
  // Each property gets an indented row of its own, and its value is in eight-digit hex.
  EXPECT_EQ(RowNamed(rows, "  QuilboFact")->value, "0x00001234");
  EXPECT_EQ(RowNamed(rows, "  #49000")->value, "0x00000007");
  facts.propertiesCut = true;
  facts.background = 0x1A0B0C0D;
  auto german = ClassRows(facts, Language::German);
  // When propertiesCut is set, the property count gets a trailing "+" to show that more properties
  // exist than were listed.
  EXPECT_EQ(RowNamed(german, "Fenster-Eigenschaften")->value, "2+");
  EXPECT_EQ(RowNamed(german, "Hintergrund-Pinsel")->value, "0x1A0B0C0D");
  EXPECT_EQ(RowNamed(german, "Fensterprozedur")->value, "nicht lesbar");
}

TEST(FactPages, ProcessRowsFormFactsAndMarkEveryUnreadableOne) {
  ProcessFacts facts;
  facts.processId = 1234;
  facts.threadId = 77;
  facts.commandLine = "\"C:\\a b\\x.exe\" --note \"Grüße\"";
  facts.is64Bit = true;
  facts.elevated = false;
  facts.integrityLevel = 0x2000;
  facts.priorityClass = 0x4000;
  // The CPU time is in 100 ns units: 372,345,678 is 37.2345678 s. It shows as 0:00:37.234, so the
  // milliseconds are cut off rather than rounded.
  facts.cpuTime100ns = 37'234'5678;
  // 12,345,678 bytes is 12,056.3 KB, shown as 12,057, so a partial kilobyte counts as a whole one.
  facts.workingSetBytes = 12'345'678;
  facts.parentId = 8;
  facts.parentPath = "C:\\parent.exe";
  facts.dpiAwareness = DpiAwareness::PerMonitorV2;
  facts.dpi = 144;
  auto rows = ProcessRows(facts, Language::English);
  EXPECT_EQ(RowNamed(rows, "Process ID")->value, "1234 ($4D2)");
  // The command line is shown exactly as stored, including its quotes and non-ASCII characters.
  EXPECT_EQ(RowNamed(rows, "Command line")->value, facts.commandLine);
  EXPECT_EQ(RowNamed(rows, "Architecture")->value, "64 Bit");
  EXPECT_EQ(RowNamed(rows, "Elevated")->value, "No");
  EXPECT_EQ(RowNamed(rows, "Integrity level")->value, "medium");
  EXPECT_EQ(RowNamed(rows, "Priority class")->value, "Below normal");
  EXPECT_EQ(RowNamed(rows, "CPU time")->value, "0:00:37.234");
  EXPECT_EQ(RowNamed(rows, "Working set")->value, "12,057 KB");
  EXPECT_EQ(RowNamed(rows, "Parent process")->value, "8 ($8) C:\\parent.exe");
  EXPECT_EQ(RowNamed(rows, "DPI awareness")->value, "per monitor v2");
  EXPECT_EQ(RowNamed(rows, "DPI")->value, "144");
  EXPECT_EQ(RowNamed(rows, "User")->value, "not readable");
  // The "cannot be opened" row only appears when openError is set.
  EXPECT_EQ(RowNamed(rows, "Process cannot be opened"), nullptr);

  // When openError is set, its text becomes its own row and every fact that needs the open process
  // reads "nicht lesbar".
  ProcessFacts closed;
  closed.processId = 4;
  closed.openError = "Access denied.";
  auto closedRows = ProcessRows(closed, Language::German);
  EXPECT_EQ(RowNamed(closedRows, "Prozess nicht zu \u00f6ffnen")->value, "Access denied.");
  for (const char* name : {"Befehlszeile", "Benutzer", "Priorit\u00e4tsklasse", "Handles"})
    EXPECT_EQ(RowNamed(closedRows, name)->value, "nicht lesbar") << name;
}

TEST(FactPages, NamesOfLevelsPrioritiesAndSizes) {
  EXPECT_EQ(IntegrityLevelName(0x3000, Language::German), "hoch");
  EXPECT_EQ(IntegrityLevelName(0x2100, Language::English), "medium plus");
  // 0x2010 is not a named level, so it gets the name of the level just below it with the raw value
  // in hex.
  EXPECT_EQ(IntegrityLevelName(0x2010, Language::English), "medium (0x00002010)");
  EXPECT_EQ(IntegrityLevelName(0x4000, Language::English), "system");
  EXPECT_EQ(PriorityClassName(0x80, Language::German), "Hoch");
  EXPECT_EQ(PriorityClassName(0x1234, Language::English), "0x00001234");
  EXPECT_EQ(KilobytesText(0), "0 KB");
  // A single byte already counts as 1 KB, and one GiB is 1,048,576 KB, with thousands separators.
  EXPECT_EQ(KilobytesText(1), "1 KB");
  EXPECT_EQ(KilobytesText(1024ull * 1024 * 1024), "1,048,576 KB");
  // 36,000,000,000 units of 100 ns are one hour and 10,000 are one millisecond, so the result is
  // 1:00:00.001.
  EXPECT_EQ(CpuTimeText(36'000'000'000ull + 10'000), "1:00:00.001");
  // Handles are padded to sixteen hex digits whatever their size.
  EXPECT_EQ(HexHandle(0x7FF6A0B1C000ull), "0x00007FF6A0B1C000");
}

TEST(FactPages, PageTextMarksCheckBoxRowsAndEndsLinesWithCrLf) {
  // 0x50000000 sets WS_CHILD and WS_VISIBLE but not WS_DISABLED, which decides how the two check
  // boxes below are marked.
  StyleFacts facts{"Button", 0x50000000, 0, std::nullopt};
  auto rows = StyleRows(facts, Language::English);
  std::string text = PageText(rows);
  EXPECT_NE(text.find("Style\t0x50000000\r\n"), std::string::npos);
  // A flag row starts with "[x] " or "[ ] ", and its value is the flag's own bit mask, not the
  // word.
  EXPECT_NE(text.find("[x] WS_VISIBLE\t0x10000000\r\n"), std::string::npos);
  EXPECT_NE(text.find("[ ] WS_DISABLED\t0x08000000\r\n"), std::string::npos);
  // RowText gives one row without the CRLF that PageText adds after each line.
  EXPECT_EQ(RowText(rows.front()), "Style\t0x50000000");
}

}  // namespace
}  // namespace quilbo
