/*
 * Implements the accessible and contrast commands. Accessible turns its arguments into one
 * AccessibleQuery, either a handle with optional --children and --default-action or a screen
 * point, and calls ReadAccessibility once. It then prints the report either as JSON, built from
 * the helpers here, or as fact rows in the interface language. In JSON, a fact that could not be
 * read becomes null instead of being left out, so the same keys appear every time. Contrast parses
 * two colours and prints the verdict of JudgeContrast.
 */
#include "cli/accessibility_commands.h"

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>

#include "cli/output.h"
#include "core/accessible_objects.h"
#include "core/window_system.h"
#include "portable/colours.h"
#include "portable/language.h"

namespace quilbo::cli {

namespace {

using Json = nlohmann::ordered_json;

// A fact that was not read becomes null, so the key is still written and readers can rely on a
// fixed set of keys.
template <typename T>
Json OrNull(const Fact<T>& fact) {
  return fact ? Json(*fact) : Json(nullptr);
}

Json LocationJson(const Fact<AccessibleLocation>& location) {
  if (!location) return nullptr;
  return Json{{"x", location->x},
              {"y", location->y},
              {"width", location->width},
              {"height", location->height}};
}

Json ObjectJson(const AccessibleFacts& facts) {
  Json o;
  o["childId"] = facts.childId;
  o["name"] = OrNull(facts.name);
  o["role"] = OrNull(facts.role);
  // roleText and states are always English, whatever the interface language, while the text output
  // uses CurrentLanguage. When the state was not read, states is an empty array, but state itself
  // is null.
  o["roleText"] = facts.role ? Json(RoleName(*facts.role, Language::English)) : Json(nullptr);
  o["state"] = OrNull(facts.state);
  o["states"] = facts.state ? Json(StateNames(*facts.state, Language::English)) : Json::array();
  o["value"] = OrNull(facts.value);
  o["description"] = OrNull(facts.description);
  o["help"] = OrNull(facts.help);
  o["shortcut"] = OrNull(facts.shortcut);
  o["defaultAction"] = OrNull(facts.defaultAction);
  o["location"] = LocationJson(facts.location);
  o["childCount"] = OrNull(facts.childCount);
  return o;
}

// With children false, the children key is null and childrenCut is not written at all. With
// children true, each child is listed through ObjectJson, so only one level is shown, and
// childrenCut copies node.childrenCut.
Json NodeJson(const AccessibleNode& node, bool children) {
  Json o = ObjectJson(node.self);
  if (!children) {
    o["children"] = nullptr;
    return o;
  }
  Json list = Json::array();
  for (const AccessibleFacts& child : node.children) list.push_back(ObjectJson(child));
  o["children"] = list;
  o["childrenCut"] = node.childrenCut;
  return o;
}

Json AutomationJson(const std::optional<AutomationFacts>& facts) {
  if (!facts) return nullptr;
  Json o;
  o["controlType"] = OrNull(facts->controlType);
  o["controlTypeName"] =
      facts->controlType ? Json(ControlTypeName(*facts->controlType)) : Json(nullptr);
  o["localizedControlType"] = OrNull(facts->localizedControlType);
  o["automationId"] = OrNull(facts->automationId);
  o["frameworkId"] = OrNull(facts->frameworkId);
  o["className"] = OrNull(facts->className);
  o["boundingRectangle"] = LocationJson(facts->boundingRectangle);
  o["isEnabled"] = OrNull(facts->isEnabled);
  o["isOffscreen"] = OrNull(facts->isOffscreen);
  o["hasKeyboardFocus"] = OrNull(facts->hasKeyboardFocus);
  Json patterns = Json::object();
  patterns["invoke"] = facts->invoke;
  // The value and toggle patterns become objects holding their current value when present, and
  // null when absent. The other patterns are written as bare flags.
  patterns["value"] = facts->value ? Json{{"value", OrNull(facts->valueValue)}} : Json(nullptr);
  patterns["toggle"] = facts->toggle ? Json{{"state", OrNull(facts->toggleState)}} : Json(nullptr);
  patterns["selection"] = facts->selection;
  patterns["expandCollapse"] = facts->expandCollapse;
  patterns["rangeValue"] = facts->rangeValue;
  o["patterns"] = patterns;
  return o;
}

// The whole text must be a number: "12" and "-5" pass, but "12px" fails because rest stops before
// end. Empty text and a value too large for LONG also fail through the error code.
bool ParseCoordinate(const std::string& text, LONG& value) {
  const char* end = text.data() + text.size();
  auto [rest, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && rest == end;
}

// An exact match anywhere in the arguments, so a flag counts whatever its position.
bool Has(const Arguments& args, const char* flag) {
  return std::find(args.begin(), args.end(), flag) != args.end();
}

}  // namespace

int Accessible(const Arguments& args, bool json) {
  const char* usage =
      "usage: quilbo-cli accessible HANDLE [--children] [--default-action] [--json]\n"
      "       quilbo-cli accessible --point X Y [--json]\n";
  AccessibleQuery query;
  std::string target;
  const bool children = Has(args, "--children");
  const bool action = Has(args, "--default-action");
  if (!args.empty() && args[0] == "--point") {
    POINT point{};
    // The point form takes exactly three arguments, so adding --children or --default-action to it
    // is a usage error.
    if (args.size() != 3 || !ParseCoordinate(args[1], point.x) ||
        !ParseCoordinate(args[2], point.y)) {
      Err(usage);
      return 1;
    }
    query.point = point;
    // For a point, only the object at that point is read: no client and window pair, and no
    // children.
    query.clientAndWindow = false;
    query.children = false;
    target = "the point " + args[1] + "," + args[2];
  } else {
    // The handle plus one argument for each flag found. A repeated flag or an unknown word makes
    // the count differ. For example, "123 --children" expects 2. A flag placed first, as in
    // "--children 123", is refused, so the handle must come first.
    const size_t expected = 1 + (children ? 1 : 0) + (action ? 1 : 0);
    if (args.size() != expected || args[0].rfind("--", 0) == 0) {
      Err(usage);
      return 1;
    }
    int exitCode = 0;
    query.window = TargetWindow(args[0], usage, exitCode);
    if (!query.window) return exitCode;
    query.children = children;
    // Asks for the client object's default action; its outcome comes back in report.actionDone.
    if (action) query.defaultAction = AccessibleTarget{AccessibleSource::Client, -1};
    target = args[0];
  }

  const AccessibilityReport report = ReadAccessibility(query);
  if (!report.answered) {
    Err("quilbo-cli: " + target + " not answering\n");
    return 2;
  }
  // The point form prints the object at the point, and the handle form prints the client object.
  const std::optional<AccessibleNode>& object = query.point ? report.atPoint : report.client;
  if (!object) {
    Err("quilbo-cli: " + target + " has no accessible object\n");
    return 2;
  }
  if (json) {
    Json o = NodeJson(*object, query.children);
    if (query.point) {
      // The handle is found by a new WindowFromPoint call, not taken from the report.
      o["handle"] = HandleValue(::WindowFromPoint(*query.point));
    } else {
      // The window object is written without its children.
      o["window"] = report.window ? NodeJson(*report.window, false) : Json(nullptr);
      if (report.actionDone) o["defaultActionDone"] = *report.actionDone;
    }
    o["uia"] = AutomationJson(report.automation);
    OutJson(o);
  } else {
    std::string text;
    for (const FactRow& row : AccessibilityRows(report, CurrentLanguage()).rows)
      text += row.name + ": " + OneLine(row.value) + "\n";
    Out(text);
  }
  // The report is printed before this check, so a failed default action still writes its data and
  // then exits with 2.
  if (report.actionDone && !*report.actionDone) {
    Err("quilbo-cli: the default action was not performed\n");
    return 2;
  }
  return 0;
}

int Contrast(const Arguments& args, bool json) {
  const char* usage = "usage: quilbo-cli contrast COLOUR COLOUR [--json]\n";
  if (args.size() != 2) {
    Err(usage);
    return 1;
  }
  std::optional<Colour> colours[2];
  for (int i = 0; i < 2; ++i) {
    colours[i] = ParseColour(args[i]);
    if (!colours[i]) {
      Err("quilbo-cli: not a colour: " + args[i] + " (#RRGGBB, $00BBGGRR or a name like clRed)\n");
      return 1;
    }
  }
  const ContrastVerdict verdict = JudgeContrast(*colours[0], *colours[1]);
  if (json) {
    Json o;
    // JSON gives the ratio through RatioHundredths, while the text output uses RatioText with ":1"
    // appended.
    o["ratio"] = RatioHundredths(verdict.ratio);
    o["aa"] = verdict.aa;
    o["aaLarge"] = verdict.aaLarge;
    o["aaa"] = verdict.aaa;
    o["aaaLarge"] = verdict.aaaLarge;
    OutJson(o);
    return 0;
  }
  auto verdictText = [](bool passes) { return passes ? "pass" : "fail"; };
  Out("ratio: " + RatioText(verdict.ratio) + ":1\n" + "AA: " + verdictText(verdict.aa) + "\n" +
      "AA large: " + verdictText(verdict.aaLarge) + "\n" + "AAA: " + verdictText(verdict.aaa) +
      "\n" + "AAA large: " + verdictText(verdict.aaaLarge) + "\n");
  return 0;
}

}  // namespace quilbo::cli
