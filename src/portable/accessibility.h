#pragma once
// What the accessibility interfaces say about a control, as data read once:
// the accessible object of a window or of a point (name, role, states,
// value, ...), its children up to a limit, and the automation element's
// facts where the system has them; the names of roles, states and control
// types; and the rows the inspector's Accessibility page shows.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "portable/language.h"
#include "portable/window_facts.h"

namespace quilbo {

// Children listed per object; more are counted but not read.
inline constexpr int kMaxAccessibleChildren = 100;
// Texts taken from an object (characters); longer ones are cut.
inline constexpr size_t kMaxAccessibleText = 4096;

struct AccessibleLocation {
  int32_t x = 0, y = 0, width = 0, height = 0;
  bool operator==(const AccessibleLocation&) const = default;
};

// One accessible object or simple element. A fact the object does not give
// (an error, or nothing) stays empty.
struct AccessibleFacts {
  int32_t childId = 0;  // 0: the object itself; else a simple element's ID
  Fact<std::string> name;
  Fact<uint32_t> role;
  Fact<uint32_t> state;
  Fact<std::string> value;
  Fact<std::string> description;
  Fact<std::string> help;
  Fact<std::string> shortcut;
  Fact<std::string> defaultAction;
  Fact<AccessibleLocation> location;
  Fact<int32_t> childCount;
};

// An object with the children it lists: up to the limit, or fewer when the
// object stops answering in time.
struct AccessibleNode {
  AccessibleFacts self;
  std::vector<AccessibleFacts> children;
  bool childrenCut = false;  // fewer children read than it has
};

// The automation element's facts (UI Automation); the patterns it supports
// and, for some, their values.
struct AutomationFacts {
  Fact<int32_t> controlType;
  Fact<std::string> localizedControlType;
  Fact<std::string> automationId;
  Fact<std::string> frameworkId;
  Fact<std::string> className;
  Fact<AccessibleLocation> boundingRectangle;
  Fact<bool> isEnabled;
  Fact<bool> isOffscreen;
  Fact<bool> hasKeyboardFocus;
  bool invoke = false;
  bool value = false;
  Fact<std::string> valueValue;
  bool toggle = false;
  Fact<int32_t> toggleState;  // 0 off, 1 on, 2 indeterminate
  bool selection = false;
  bool expandCollapse = false;
  bool rangeValue = false;
};

// Which object of a window a read asks for.
enum class AccessibleSource { Client, Window, Point };

// What one read found. `answered` is false when the program did not answer
// within the time-out: then nothing else is known.
struct AccessibilityReport {
  bool answered = true;
  std::optional<AccessibleNode> atPoint;      // the object under the point asked about
  std::optional<AccessibleNode> client;       // OBJID_CLIENT
  std::optional<AccessibleNode> window;       // OBJID_WINDOW, where it answers
  std::optional<AutomationFacts> automation;  // empty: UI Automation not available
  // Set when the read also performed a default action: whether it was done.
  std::optional<bool> actionDone;
};

// "push button" / "Schaltfläche"; a number without a name gives "#N".
std::string RoleName(uint32_t role, Language language);
// The names of the set state flags, lowest bit first; bits without a name
// come last as one hexadecimal number.
std::vector<std::string> StateNames(uint32_t state, Language language);
// "Button" for 50000; "#N" for an unknown type.
std::string ControlTypeName(int32_t controlType);

// The page's row for each fact, and, per row, the object a default action
// on that row would go to.
struct AccessibleTarget {
  AccessibleSource source = AccessibleSource::Client;
  int child = -1;  // the child's index in its parent's list; -1 the object itself
  bool operator==(const AccessibleTarget&) const = default;
};
struct AccessibilityPage {
  std::vector<FactRow> rows;
  std::vector<std::optional<AccessibleTarget>> targets;  // one per row
  std::vector<bool> hasAction;                           // one per row
};
AccessibilityPage AccessibilityRows(const AccessibilityReport& report, Language language);

// "x, y, width x height"
std::string LocationText(const AccessibleLocation& location);

}  // namespace quilbo
