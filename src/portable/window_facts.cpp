/*
 * Turns the facts read about a window, its class and its process into rows of name and value for
 * the inspector pages, in the interface language. StyleRows, ClassRows and ProcessRows each fill a
 * local RowWriter. The writer looks up each row name by key in the inspector's texts, writes an
 * absent fact as the localized not-readable text, and hands over its rows once through Take. Style
 * words also yield check box rows that carry the flag and the word it belongs to. RowText and
 * PageText flatten rows into tab-separated lines, and the value formatters are shared beyond the
 * pages.
 */
#include "portable/window_facts.h"

#include <cstdio>

#include "portable/text_forms.h"
#include "portable/texts/texts.h"

namespace quilbo {

namespace {

using styles::StyleTable;

// Collects rows in the order they are added. Take moves the list out, so it is called once, after
// the last row.
class RowWriter {
 public:
  explicit RowWriter(Language language) : language_(language) {}

  // The key is only a lookup: the row shows the text found for it in the interface language.
  std::string T(const char* key) const { return texts::kObjectInspector.Text(key, language_); }
  std::string NotReadable() const { return T("strNotReadable"); }

  void Add(const char* key, std::string value) { rows_.push_back({T(key), std::move(value)}); }
  void AddNamed(std::string name, std::string value) {
    rows_.push_back({std::move(name), std::move(value)});
  }
  // A present fact is written through form, and a nullopt one becomes the not-readable text, so
  // each key yields a row either way.
  template <typename T, typename Form>
  void AddFact(const char* key, const Fact<T>& fact, Form form) {
    Add(key, fact ? form(*fact) : NotReadable());
  }
  void AddText(const char* key, const Fact<std::string>& fact) {
    AddFact(key, fact, [](const std::string& s) { return s; });
  }
  void AddHandle(const char* key, const Fact<uint64_t>& fact) { AddFact(key, fact, HexHandle); }
  void AddNumber(const char* key, const Fact<uint32_t>& fact) {
    AddFact(key, fact, [](uint32_t n) { return std::to_string(n); });
  }

  // The word's value, what it is made of, the remainder, then one check box
  // row per flag that applies to it.
  void AddWord(const char* valueKey, const char* namesKey, const StyleTable& table, uint32_t word) {
    styles::DecodedWord decoded = styles::Decode(table, word);
    // A null valueKey leaves out the hex row; StyleRows passes null for control styles because the
    // window row already showed the same word.
    if (valueKey) Add(valueKey, styles::HexWord(word));
    std::string names;
    // Names are joined with " | ", and a word with no named flags gives an empty value.
    for (const std::string& name : decoded.names) names += (names.empty() ? "" : " | ") + name;
    Add(namesKey, names);
    // The remainder row appears only when some bits in the table's domain went unnamed.
    if (decoded.remainder) Add("strRemainder", styles::HexWord(decoded.remainder));
    for (const styles::StyleFlag& flag : table.flags) {
      // Flags that do not apply to this word get no check box row.
      if (!flag.AppliesTo(word)) continue;
      // Unlike the named rows, these carry the flag, the table's word and whether the flag is set;
      // RowText turns that into a check box prefix.
      rows_.push_back({std::string(flag.name), styles::HexWord(flag.value), &flag, table.word,
                       flag.IsSetIn(word)});
    }
  }

  std::vector<FactRow> Take() { return std::move(rows_); }

 private:
  Language language_;
  std::vector<FactRow> rows_;
};

}  // namespace

// Eight hex digits up to 0xFFFFFFFF and sixteen above it: 0x1000 gives "0x00001000" and
// 0x100000000 gives "0x0000000100000000".
std::string HexHandle(uint64_t value) {
  char buffer[24];
  if (value > 0xFFFFFFFFull)
    std::snprintf(buffer, sizeof buffer, "0x%016llX", static_cast<unsigned long long>(value));
  else
    std::snprintf(buffer, sizeof buffer, "0x%08llX", static_cast<unsigned long long>(value));
  return buffer;
}

std::string PriorityClassName(uint32_t priorityClass, Language language) {
  struct Name {
    uint32_t value;
    const char* key;
  };
  static constexpr Name kNames[] = {
      {0x40, "strPriorityIdle"},   {0x4000, "strPriorityBelowNormal"},
      {0x20, "strPriorityNormal"}, {0x8000, "strPriorityAboveNormal"},
      {0x80, "strPriorityHigh"},   {0x100, "strPriorityRealtime"},
  };
  for (const Name& name : kNames)
    if (name.value == priorityClass) return texts::kObjectInspector.Text(name.key, language);
  // A priority value not in the table is shown as hex instead of a name.
  return styles::HexWord(priorityClass);
}

std::string IntegrityLevelName(uint32_t rid, Language language) {
  // The highest level at or below the RID names it; levels between keep their number.
  struct Level {
    uint32_t rid;
    const char* key;
  };
  static constexpr Level kLevels[] = {
      {0x5000, "strIntegrityProtected"}, {0x4000, "strIntegritySystem"},
      {0x3000, "strIntegrityHigh"},      {0x2100, "strIntegrityMediumPlus"},
      {0x2000, "strIntegrityMedium"},    {0x1000, "strIntegrityLow"},
      {0x0000, "strIntegrityUntrusted"},
  };
  // kLevels runs from high to low, so the first entry not above rid wins. For example, 0x2010
  // passes over 0x2100 and matches 0x2000, giving the medium name followed by " (0x00002010)".
  for (const Level& level : kLevels) {
    if (rid < level.rid) continue;
    std::string name = texts::kObjectInspector.Text(level.key, language);
    if (rid != level.rid) name += " (" + styles::HexWord(rid) + ")";
    return name;
  }
  return styles::HexWord(rid);
}

std::string DpiAwarenessName(DpiAwareness awareness, Language language) {
  static constexpr const char* kKeys[] = {"strDpiUnknown", "strDpiUnaware", "strDpiSystem",
                                          "strDpiPerMonitor", "strDpiPerMonitorV2"};
  // The enumerators are in the same order as kKeys, so the enum value indexes its key.
  return texts::kObjectInspector.Text(kKeys[static_cast<int>(awareness)], language);
}

std::string ClassKindName(styles::ClassKind kind, Language language) {
  static constexpr const char* kKeys[] = {"strSystemClass", "strGlobalClass", "strLocalClass"};
  return texts::kObjectInspector.Text(kKeys[static_cast<int>(kind)], language);
}

std::string CpuTimeText(uint64_t time100ns) {
  // There are 10,000 units in a millisecond, so 623,450,000 units is 62,345 ms, which prints as
  // "0:01:02.345"; hours are not wrapped at 24.
  uint64_t ms = time100ns / 10000;
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%llu:%02llu:%02llu.%03llu",
                static_cast<unsigned long long>(ms / 3600000),
                static_cast<unsigned long long>(ms / 60000 % 60),
                static_cast<unsigned long long>(ms / 1000 % 60),
                static_cast<unsigned long long>(ms % 1000));
  return buffer;
}

std::string KilobytesText(uint64_t bytes) {
  // Rounds up to whole kilobytes, so 1 byte shows "1 KB" and 0 shows "0 KB"; 12,641,280 bytes is
  // 12345 KB and prints as "12,345 KB".
  std::string digits = std::to_string((bytes + 1023) / 1024);
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before position i whenever the number of digits from i to the end is a multiple
    // of three.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped + " KB";
}

std::vector<FactRow> StyleRows(const StyleFacts& facts, Language language) {
  RowWriter rows(language);
  // The window table covers only the high 16 bits and control tables cover the low 16, so the same
  // style word is decoded against both.
  rows.AddWord("strStyle", "strStyleFlags", styles::WindowStyles(), facts.style);
  if (const StyleTable* control = styles::ControlStylesFor(facts.className))
    rows.AddWord(nullptr, "strControlStyles", *control, facts.style);
  else if (facts.style & 0xFFFF)
    // A class without a table: its own bits stay a number.
    rows.Add("strRemainder", styles::HexWord(facts.style & 0xFFFF));
  rows.AddWord("strExStyle", "strExStyleFlags", styles::ExtendedStyles(), facts.exStyle);
  // Only list views have a control extended table. If that word could not be read, its row still
  // appears, marked as not readable.
  if (const StyleTable* extended = styles::ControlExtendedStylesFor(facts.className)) {
    if (facts.controlExStyle)
      rows.AddWord("strControlExStyle", "strControlExStyleFlags", *extended, *facts.controlExStyle);
    else
      rows.Add("strControlExStyle", rows.NotReadable());
  }
  return rows.Take();
}

std::vector<FactRow> ClassRows(const ClassFacts& facts, Language language) {
  RowWriter rows(language);
  rows.Add("strsCLASS_NAME", facts.className);
  rows.Add("strAtom", FormatId(facts.atom));
  rows.Add("strClassStyle", styles::HexWord(facts.style));
  // Here NamesText folds any remainder into the names row, instead of adding a separate remainder
  // row as AddWord does.
  rows.Add("strClassStyleFlags",
           styles::NamesText(styles::Decode(styles::ClassStyles(), facts.style)));
  rows.Add("strClassKind",
           ClassKindName(styles::ClassKindOf(facts.className, facts.style), language));
  rows.Add("strClassExtra", std::to_string(facts.classExtraBytes));
  rows.Add("strWindowExtra", std::to_string(facts.windowExtraBytes));
  rows.AddHandle("strWindowProcedure", facts.windowProcedure);
  rows.AddHandle("strClassProcedure", facts.classProcedure);
  rows.Add("strInstance", HexHandle(facts.instance));
  rows.AddText("strInstanceModule", facts.instanceModule);
  rows.AddHandle("strIcon", facts.icon);
  rows.AddHandle("strSmallIcon", facts.smallIcon);
  // A known system cursor name is added in parentheses after the handle.
  rows.AddFact("strCursor", facts.cursor, [&facts](uint64_t cursor) {
    return facts.cursorName.empty() ? HexHandle(cursor)
                                    : HexHandle(cursor) + " (" + facts.cursorName + ")";
  });
  // A value that SystemColourName knows is a system colour index plus one: 6 shows as
  // "COLOR_WINDOW + 1". Any other value is shown as a brush handle in hex.
  rows.AddFact("strBackground", facts.background, [](uint64_t brush) {
    std::string_view colour = styles::SystemColourName(brush);
    return colour.empty() ? HexHandle(brush) : std::string(colour) + " + 1";
  });
  rows.AddText("strMenuName", facts.menuName);
  // A "+" marks a property list the reader cut short. The properties then follow as rows of their
  // own, indented by two spaces.
  std::string count = std::to_string(facts.properties.size());
  if (facts.propertiesCut) count += "+";
  rows.Add("strProperties", count);
  for (const WindowProperty& property : facts.properties)
    rows.AddNamed("  " + property.name, HexHandle(property.value));
  return rows.Take();
}

std::vector<FactRow> ProcessRows(const ProcessFacts& facts, Language language) {
  RowWriter rows(language);
  // The localized yes and no are looked up once and captured by the elevation lambda.
  const std::string yes = YesNoText(true, language), no = YesNoText(false, language);
  rows.Add("strPROCESSID", FormatId(facts.processId));
  rows.Add("strTHREAD_ID", FormatId(facts.threadId));
  if (!facts.openError.empty()) rows.Add("strOpenError", facts.openError);
  rows.AddText("strPROCESSPATH", facts.path);
  rows.AddText("strFileDescription", facts.fileDescription);
  rows.AddText("strCompany", facts.companyName);
  rows.AddText("strProductVersion", facts.productVersion);
  rows.AddText("strCommandLine", facts.commandLine);
  // The parent's path is added after its id only when it is known.
  rows.AddFact("strParentProcess", facts.parentId, [&facts](uint32_t id) {
    return facts.parentPath.empty() ? FormatId(id) : FormatId(id) + " " + facts.parentPath;
  });
  rows.AddText("strUser", facts.user);
  rows.AddNumber("strSession", facts.session);
  rows.AddFact("strBitness", facts.is64Bit,
               [](bool is64) { return std::string(is64 ? "64 Bit" : "32 Bit"); });
  rows.AddFact("strElevated", facts.elevated, [&](bool on) { return on ? yes : no; });
  rows.AddFact("strIntegrity", facts.integrityLevel,
               [language](uint32_t rid) { return IntegrityLevelName(rid, language); });
  rows.AddFact("strPriority", facts.priorityClass,
               [language](uint32_t value) { return PriorityClassName(value, language); });
  rows.AddText("strStartTime", facts.startTime);
  rows.AddFact("strCpuTime", facts.cpuTime100ns, CpuTimeText);
  rows.AddFact("strWorkingSet", facts.workingSetBytes, KilobytesText);
  rows.AddFact("strPrivateBytes", facts.privateBytes, KilobytesText);
  rows.AddNumber("strHandleCount", facts.handleCount);
  rows.AddNumber("strGdiObjects", facts.gdiObjects);
  rows.AddNumber("strUserObjects", facts.userObjects);
  // DPI awareness always has a value (Unknown by default), so it is written directly rather than
  // as a fact.
  rows.Add("strDpiAwareness", DpiAwarenessName(facts.dpiAwareness, language));
  rows.AddNumber("strDpi", facts.dpi);
  return rows.Take();
}

std::string RowText(const FactRow& row) {
  std::string line;
  // Only flag rows get the "[x] " or "[ ] " prefix; other rows start with the name.
  if (row.flag) line = row.checked ? "[x] " : "[ ] ";
  return line + row.name + "\t" + row.value;
}

std::string PageText(const std::vector<FactRow>& rows) {
  std::string text;
  // Every line ends in CR LF, the last one included; no rows give an empty text.
  for (const FactRow& row : rows) text += RowText(row) + "\r\n";
  return text;
}

}  // namespace quilbo
