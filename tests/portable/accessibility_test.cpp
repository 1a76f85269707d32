/*
 * Tests for the accessibility helpers. RoleName, StateNames and ControlTypeName turn numbers into
 * names in English or German, and fall back to "#" plus the number when a value is outside the
 * known range. AccessibilityRows turns an AccessibilityReport into a page: a list of named rows,
 * plus targets and hasAction vectors that run parallel to it. SampleReport builds one client
 * object with two listed children, and the page tests find rows by name with RowNamed. IndexOf
 * then maps a found row to its slot in the parallel vectors.
 */
#include "portable/accessibility.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace quilbo {
namespace {

TEST(AccessibleNames, RolesByNumberInBothLanguages) {
  struct Case {
    uint32_t role;
    const char* english;
    const char* german;
  };
  // Roles 0 and 65 fall outside the named range and are expected as "#" plus the number in both
  // languages.
  const Case cases[] = {
      {1, "title bar", "Titelleiste"},
      {10, "client", "Client"},
      {41, "text", "Text"},
      {42, "editable text", "bearbeitbarer Text"},
      {43, "push button", "Schaltfläche"},
      {34, "list item", "Listenelement"},
      {64, "outline button", "Gliederungsschaltfläche"},
      {0, "#0", "#0"},
      {65, "#65", "#65"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RoleName(c.role, Language::English), c.english) << c.role;
    EXPECT_EQ(RoleName(c.role, Language::German), c.german) << c.role;
  }
  // Every role from 1 to 64 has its own name in each language: no gap, no
  // row that names two roles.
  for (Language language : {Language::English, Language::German}) {
    std::set<std::string> names;
    for (uint32_t role = 1; role <= 64; ++role) {
      const std::string name = RoleName(role, language);
      // A leading '#' would mean the fallback form, that is, a role with no name.
      EXPECT_NE(name[0], '#') << role;
      EXPECT_TRUE(names.insert(name).second) << name;
    }
  }
}

TEST(AccessibleNames, StatesLowestBitFirstAndTheRestAsANumber) {
  using Names = std::vector<std::string>;
  // No bits set gives an empty list, not an empty string.
  EXPECT_EQ(StateNames(0, Language::English), Names{});
  // 0x100004 is the bits 0x4 and 0x100000. Lowest bit first gives "focused" and then "focusable".
  EXPECT_EQ(StateNames(0x100004, Language::English), (Names{"focused", "focusable"}));
  EXPECT_EQ(StateNames(0x100004, Language::German), (Names{"fokussiert", "fokussierbar"}));
  // 0x80000041 is 0x1, 0x40 and 0x80000000. Bit 31 has no name, so it is left over and shown as
  // hex after the names.
  EXPECT_EQ(StateNames(0x80000041, Language::English),
            (Names{"unavailable", "read only", "0x80000000"}));
  // Each of the 31 flags has a name of its own.
  std::set<std::string> names;
  // Bits 0 to 30 each yield exactly one name, and none of them falls back to hex.
  for (int bit = 0; bit < 31; ++bit) {
    const Names one = StateNames(1u << bit, Language::English);
    ASSERT_EQ(one.size(), 1u) << bit;
    EXPECT_NE(one[0].rfind("0x", 0), 0u) << bit;
    EXPECT_TRUE(names.insert(one[0]).second) << one[0];
  }
}

TEST(AccessibleNames, ControlTypesFromButtonToAppBar) {
  // Names are expected for 50000 through 50040; the neighbours 49999 and 50041 use the "#"
  // fallback.
  EXPECT_EQ(ControlTypeName(50000), "Button");
  EXPECT_EQ(ControlTypeName(50004), "Edit");
  EXPECT_EQ(ControlTypeName(50032), "Window");
  EXPECT_EQ(ControlTypeName(50033), "Pane");
  EXPECT_EQ(ControlTypeName(50040), "AppBar");
  EXPECT_EQ(ControlTypeName(49999), "#49999");
  EXPECT_EQ(ControlTypeName(50041), "#50041");
}

// The page's rows for a read, searched by the row's name.
const FactRow* RowNamed(const AccessibilityPage& page, const std::string& name, size_t from = 0) {
  // Returns the first row at or after from with that name, or null if there is none. from lets a
  // caller find a later row that repeats a name.
  for (size_t i = from; i < page.rows.size(); ++i)
    if (page.rows[i].name == name) return &page.rows[i];
  return nullptr;
}

size_t IndexOf(const AccessibilityPage& page, const FactRow* row) {
  // Pointer difference into rows. It is only valid for a row of this same page, and it gives the
  // slot to read in targets and hasAction.
  return static_cast<size_t>(row - page.rows.data());
}

// childCount says 250 but only two children are listed and childrenCut is set, which the
// "Children" row reports. No automation facts are filled in.
AccessibilityReport SampleReport() {
  AccessibilityReport report;
  AccessibleNode client;
  client.self.name = "Sample";
  client.self.role = 43;
  client.self.state = 0x100004;
  client.self.defaultAction = "Press";
  client.self.location = AccessibleLocation{10, 20, 30, 40};
  client.self.childCount = 250;
  for (int i = 0; i < 2; ++i) {
    AccessibleFacts child;
    child.childId = i + 1;
    child.name = "item " + std::to_string(i);
    child.role = 34;
    child.state = i == 0 ? 0x2 : 0;
    if (i == 1) child.defaultAction = "Double Click";
    client.children.push_back(child);
  }
  client.childrenCut = true;
  report.client = client;
  return report;
}

TEST(AccessibilityPage, ObjectRowsChildrenAndTheirTargets) {
  const AccessibilityPage page = AccessibilityRows(SampleReport(), Language::English);
  // targets and hasAction must have exactly one entry per row.
  ASSERT_EQ(page.targets.size(), page.rows.size());
  ASSERT_EQ(page.hasAction.size(), page.rows.size());
  const FactRow* role = RowNamed(page, "Role");
  ASSERT_TRUE(role);
  EXPECT_EQ(role->value, "push button (43)");
  EXPECT_EQ(RowNamed(page, "State")->value, "focused, focusable");
  // Location {10, 20, 30, 40} is shown as "10, 20, 30 x 40".
  EXPECT_EQ(RowNamed(page, "Location")->value, "10, 20, 30 x 40");
  EXPECT_EQ(RowNamed(page, "Default action")->value, "Press");
  // Index -1 targets the object itself.
  EXPECT_EQ(page.targets[IndexOf(page, role)], (AccessibleTarget{AccessibleSource::Client, -1}));
  EXPECT_TRUE(page.hasAction[IndexOf(page, role)]);
  // The children: how many were listed of how many, then one row each.
  EXPECT_EQ(RowNamed(page, "Children")->value, "2 listed of 250 (limit 100)");
  const FactRow* first = RowNamed(page, "Child 1");
  const FactRow* second = RowNamed(page, "Child 2");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->value, "list item: item 0 [selected]");
  EXPECT_EQ(second->value, "list item: item 1");
  // Children are targeted by their position in the children list (0, 1), not by their childId (1,
  // 2).
  EXPECT_EQ(page.targets[IndexOf(page, first)], (AccessibleTarget{AccessibleSource::Client, 0}));
  EXPECT_EQ(page.targets[IndexOf(page, second)], (AccessibleTarget{AccessibleSource::Client, 1}));
  EXPECT_FALSE(page.hasAction[IndexOf(page, first)]);
  // Only the second child has a default action, so only its row can act.
  EXPECT_TRUE(page.hasAction[IndexOf(page, second)]);
  // Headings and the children's summary act on nothing.
  EXPECT_FALSE(page.targets[IndexOf(page, RowNamed(page, "Children"))]);
  EXPECT_FALSE(page.targets[IndexOf(page, RowNamed(page, "[Client object]"))]);
}

TEST(AccessibilityPage, WithoutAutomationItsRowsSayNotAvailable) {
  for (Language language : {Language::English, Language::German}) {
    const AccessibilityPage page = AccessibilityRows(SampleReport(), language);
    const std::string notAvailable =
        language == Language::English ? "not available" : "nicht verfügbar";
    const FactRow* heading = RowNamed(page, "[UI Automation]");
    ASSERT_TRUE(heading);
    int said = 0;
    // Every row after the heading must read "not available". said counts them to the end of the
    // page, so the automation section is the last one.
    for (size_t i = IndexOf(page, heading) + 1; i < page.rows.size(); ++i, ++said)
      EXPECT_EQ(page.rows[i].value, notAvailable) << page.rows[i].name;
    EXPECT_EQ(said, 10);  // control type ... patterns
  }
}

TEST(AccessibilityPage, AutomationFactsAndPatterns) {
  AccessibilityReport report = SampleReport();
  AutomationFacts automation;
  automation.controlType = 50002;
  automation.localizedControlType = "check box";
  automation.automationId = "42";
  automation.isEnabled = true;
  automation.isOffscreen = false;
  automation.invoke = true;
  automation.toggle = true;
  automation.toggleState = 1;
  automation.value = true;
  automation.valueValue = "typed";
  report.automation = automation;
  const AccessibilityPage page = AccessibilityRows(report, Language::English);
  // The control type is shown by name with its number, 50002 as "CheckBox".
  EXPECT_EQ(RowNamed(page, "Control type")->value, "CheckBox (50002)");
  EXPECT_EQ(RowNamed(page, "Automation ID")->value, "42");
  EXPECT_EQ(RowNamed(page, "Is enabled")->value, "True");
  EXPECT_EQ(RowNamed(page, "Is offscreen")->value, "False");
  // A fact left unset shows as an empty value.
  EXPECT_EQ(RowNamed(page, "Has keyboard focus")->value, "");
  // Patterns are listed in a fixed order, Invoke, Value, Toggle, whatever order the fields were
  // set in.
  EXPECT_EQ(RowNamed(page, "Patterns")->value, "Invoke, Value, Toggle");
  EXPECT_EQ(RowNamed(page, "Value (Value pattern)")->value, "typed");
  // A toggle state of 1 is shown as "on".
  EXPECT_EQ(RowNamed(page, "Toggle state")->value, "on");
}

TEST(AccessibilityPage, ASilentProgramAndAPointObject) {
  AccessibilityReport silent;
  // A program that did not answer gets one row only, with a timeout message in place of any facts.
  silent.answered = false;
  const AccessibilityPage none = AccessibilityRows(silent, Language::German);
  ASSERT_EQ(none.rows.size(), 1u);
  EXPECT_EQ(none.rows[0].value, "antwortet nicht (Zeitlimit überschritten)");

  AccessibilityReport point = SampleReport();
  AccessibleNode item;
  item.self.childId = 3;
  item.self.name = "gamma";
  // With an object at the point, its rows come first and target AccessibleSource::Point with index
  // -1.
  point.atPoint = item;
  const AccessibilityPage page = AccessibilityRows(point, Language::English);
  // The object under the mouse comes first, with its child ID.
  EXPECT_EQ(page.rows[0].name, "[Object under the mouse]");
  EXPECT_EQ(page.rows[0].value, "gamma");
  const FactRow* childId = RowNamed(page, "Child ID");
  ASSERT_TRUE(childId);
  EXPECT_EQ(childId->value, "3");
  EXPECT_EQ(page.targets[IndexOf(page, childId)], (AccessibleTarget{AccessibleSource::Point, -1}));
  EXPECT_LT(IndexOf(page, childId), IndexOf(page, RowNamed(page, "[Client object]")));
}

}  // namespace
}  // namespace quilbo
