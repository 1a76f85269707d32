/*
 * Reads a window's style, class and process facts and renders them either as JSON objects (always
 * with English names) or as text sections in the interface language; inspect --all uses both
 * forms. Also implements the style command, which checks every +NAME or -NAME against the window's
 * class, applies the changes in order, and prints the styles re-read afterwards.
 */
#include "cli/facts_commands.h"

#include <vector>

#include "cli/output.h"
#include "core/window_facts.h"
#include "portable/texts/texts.h"

namespace quilbo::cli {

namespace {

using Json = nlohmann::ordered_json;

template <typename T>
Json OrNull(const Fact<T>& fact) {
  return fact ? Json(*fact) : Json(nullptr);
}

Json Names(const styles::DecodedWord& decoded) { return Json(decoded.names); }

Json StylesJson(const StyleFacts& facts) {
  Json o;
  o["style"] = facts.style;
  o["exStyle"] = facts.exStyle;
  // flags decodes the style word against the general window style table, and classFlags decodes it
  // against the class's own control table.
  o["flags"] = Names(styles::Decode(styles::WindowStyles(), facts.style));
  o["exFlags"] = Names(styles::Decode(styles::ExtendedStyles(), facts.exStyle));
  o["exRemainder"] = styles::Decode(styles::ExtendedStyles(), facts.exStyle).remainder;
  const styles::StyleTable* control = styles::ControlStylesFor(facts.className);
  o["classFlags"] = control ? Names(styles::Decode(*control, facts.style)) : Json::array();
  // Without a control table, the low 16 bits of the style, where control-specific styles live, are
  // reported raw: style 0x50010003 gives 3.
  o["classRemainder"] =
      control ? styles::Decode(*control, facts.style).remainder : facts.style & 0xFFFF;
  // The controlExStyle keys appear only for classes that have an extended control style table;
  // otherwise they are absent, not null.
  if (const styles::StyleTable* extended = styles::ControlExtendedStylesFor(facts.className)) {
    o["controlExStyle"] = OrNull(facts.controlExStyle);
    o["controlExFlags"] = facts.controlExStyle
                              ? Names(styles::Decode(*extended, *facts.controlExStyle))
                              : Json::array();
  }
  return o;
}

Json ClassJson(const ClassFacts& facts) {
  Json o;
  o["name"] = facts.className;
  o["atom"] = facts.atom;
  o["style"] = facts.style;
  o["styleFlags"] = Names(styles::Decode(styles::ClassStyles(), facts.style));
  o["kind"] = ClassKindName(styles::ClassKindOf(facts.className, facts.style), Language::English);
  o["classExtraBytes"] = facts.classExtraBytes;
  o["windowExtraBytes"] = facts.windowExtraBytes;
  o["windowProcedure"] = OrNull(facts.windowProcedure);
  o["classProcedure"] = OrNull(facts.classProcedure);
  o["instance"] = facts.instance;
  o["instanceModule"] = OrNull(facts.instanceModule);
  o["icon"] = OrNull(facts.icon);
  o["smallIcon"] = OrNull(facts.smallIcon);
  o["cursor"] = OrNull(facts.cursor);
  o["cursorName"] = facts.cursorName;
  o["background"] = OrNull(facts.background);
  // backgroundColour is null both when the background was not read and when it has no system
  // colour name.
  std::string_view colour = facts.background ? styles::SystemColourName(*facts.background) : "";
  o["backgroundColour"] = colour.empty() ? Json(nullptr) : Json(std::string(colour));
  o["menuName"] = OrNull(facts.menuName);
  Json properties = Json::array();
  for (const WindowProperty& property : facts.properties)
    properties.push_back({{"name", property.name}, {"value", property.value}});
  o["properties"] = properties;
  o["propertiesCut"] = facts.propertiesCut;
  return o;
}

Json ProcessJson(const ProcessFacts& facts) {
  Json o;
  o["processId"] = facts.processId;
  o["threadId"] = facts.threadId;
  o["openError"] = facts.openError.empty() ? Json(nullptr) : Json(facts.openError);
  o["path"] = OrNull(facts.path);
  o["fileDescription"] = OrNull(facts.fileDescription);
  o["companyName"] = OrNull(facts.companyName);
  o["productVersion"] = OrNull(facts.productVersion);
  o["commandLine"] = OrNull(facts.commandLine);
  o["parentId"] = OrNull(facts.parentId);
  o["parentPath"] = facts.parentPath;
  o["user"] = OrNull(facts.user);
  o["session"] = OrNull(facts.session);
  o["is64Bit"] = OrNull(facts.is64Bit);
  o["elevated"] = OrNull(facts.elevated);
  o["integrityLevel"] = OrNull(facts.integrityLevel);
  o["integrity"] = facts.integrityLevel
                       ? Json(IntegrityLevelName(*facts.integrityLevel, Language::English))
                       : Json(nullptr);
  o["priorityClass"] = OrNull(facts.priorityClass);
  o["priority"] = facts.priorityClass
                      ? Json(PriorityClassName(*facts.priorityClass, Language::English))
                      : Json(nullptr);
  o["startTime"] = OrNull(facts.startTime);
  // Integer division from 100 ns units to ms: 156250 becomes 15.
  o["cpuTimeMs"] = facts.cpuTime100ns ? Json(*facts.cpuTime100ns / 10000) : Json(nullptr);
  o["workingSetBytes"] = OrNull(facts.workingSetBytes);
  o["privateBytes"] = OrNull(facts.privateBytes);
  o["handleCount"] = OrNull(facts.handleCount);
  o["gdiObjects"] = OrNull(facts.gdiObjects);
  o["userObjects"] = OrNull(facts.userObjects);
  o["dpiAwareness"] = DpiAwarenessName(facts.dpiAwareness, Language::English);
  o["dpi"] = OrNull(facts.dpi);
  return o;
}

// Rows with flag set are left out of the text; the heading comes from the inspector's text table.
std::string Section(const char* pageKey, const std::vector<FactRow>& rows) {
  std::string text = "[" + texts::kObjectInspector.Text(pageKey) + "]\n";
  for (const FactRow& row : rows)
    if (!row.flag) text += row.name + ": " + OneLine(row.value) + "\n";
  return text;
}

// For example, a line reads "style: " followed by HexWord of the style, the decoded names in
// parentheses, and then the class's own names in brackets.
std::string StyleSummary(const StyleFacts& facts) {
  auto words = [](const styles::StyleTable& table, uint32_t word) {
    return styles::HexWord(word) + " (" + styles::NamesText(styles::Decode(table, word)) + ")";
  };
  std::string classNames;
  if (const styles::StyleTable* control = styles::ControlStylesFor(facts.className))
    classNames = " [" + styles::NamesText(styles::Decode(*control, facts.style)) + "]";
  std::string text = "style: " + words(styles::WindowStyles(), facts.style) + classNames + "\n";
  text += "exStyle: " + words(styles::ExtendedStyles(), facts.exStyle) + "\n";
  const styles::StyleTable* extended = styles::ControlExtendedStylesFor(facts.className);
  if (extended && facts.controlExStyle)
    text += "controlExStyle: " + words(*extended, *facts.controlExStyle) + "\n";
  return text;
}

}  // namespace

// Each of the three facts is read fresh, one after the other.
void AddFactsJson(HWND hwnd, nlohmann::ordered_json& o) {
  o["styles"] = StylesJson(ReadStyleFacts(hwnd));
  o["class"] = ClassJson(ReadClassFacts(hwnd));
  o["process"] = ProcessJson(ReadProcessFacts(hwnd));
}

std::string FactsText(HWND hwnd) {
  const Language language = CurrentLanguage();
  // Uses CurrentLanguage, while the JSON from AddFactsJson always uses English names.
  return Section("tsStyles", StyleRows(ReadStyleFacts(hwnd), language)) +
         Section("tsClass", ClassRows(ReadClassFacts(hwnd), language)) +
         Section("tsProcess", ProcessRows(ReadProcessFacts(hwnd), language));
}

int Style(const Arguments& args, bool json) {
  const char* usage = "usage: quilbo-cli style HANDLE (+|-)NAME... [--json]\n";
  if (args.size() < 2) {
    Err(usage);
    return 1;
  }
  int exitCode = 0;
  HWND hwnd = TargetWindow(args[0], usage, exitCode);
  if (!hwnd) return exitCode;
  // The class name is read once and decides which flag names are valid.
  const std::string className = ReadStyleFacts(hwnd).className;
  struct Change {
    styles::NamedFlag flag;
    bool on;
  };
  std::vector<Change> changes;
  // Every name is checked before anything changes.
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Each argument must be + or - followed by at least one character.
    if (arg.size() < 2 || (arg[0] != '+' && arg[0] != '-')) {
      Err(usage);
      return 1;
    }
    auto found = styles::FindFlag(className, std::string_view(arg).substr(1));
    if (!found) {
      Err("quilbo-cli: no style " + arg.substr(1) + " for class " + className + "\n");
      return 1;
    }
    changes.push_back({*found, arg[0] == '+'});
  }
  // Changes are applied in argument order. The first one that times out or fails stops the
  // command, and the earlier changes stay in place.
  for (const Change& change : changes) {
    SendOutcome outcome = SetStyleFlag(hwnd, change.flag.word, *change.flag.flag, change.on);
    if (outcome == SendOutcome::TimedOut) {
      Err("quilbo-cli: " + args[0] + " does not answer\n");
      return 2;
    }
    if (outcome == SendOutcome::Failed) {
      Err("quilbo-cli: " + std::string(change.flag.flag->name) + " could not be changed\n");
      return 2;
    }
  }
  const StyleFacts after = ReadStyleFacts(hwnd);
  // JSON gives only the re-read styles object, without the handle.
  if (json) OutJson(StylesJson(after)); else Out(StyleSummary(after));
  return 0;
}

}  // namespace quilbo::cli
