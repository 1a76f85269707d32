/*
 * Turns one AccessibilityReport into the inspector's Accessibility page rows, and gives names for
 * accessible roles, state flags and automation control types. Role and state names come from key
 * tables looked up in the inspector's text table for the chosen language; numbers without an entry
 * become "#N", or one hexadecimal remainder for state bits. PageWriter fills the page's three
 * parallel vectors together, so row i, targets[i] and hasAction[i] always describe the same line.
 * AccessibilityRows decides which sections appear and in what order.
 */
#include "portable/accessibility.h"

#include <cstdio>
#include <iterator>

#include "portable/text_forms.h"
#include "portable/texts/texts.h"

namespace quilbo {

namespace {

// Pairs a system number with the key of its text; the tables below are searched front to back, so
// the first match wins.
struct NamedValue {
  uint32_t value;
  const char* key;  // in the inspector's table
};

// The roles of accessible objects (ROLE_SYSTEM_TITLEBAR = 1 ... ROLE_SYSTEM_OUTLINEBUTTON = 64).
constexpr NamedValue kRoles[] = {
    {1, "roleTitleBar"},      {2, "roleMenuBar"},
    {3, "roleScrollBar"},     {4, "roleGrip"},
    {5, "roleSound"},         {6, "roleCursor"},
    {7, "roleCaret"},         {8, "roleAlert"},
    {9, "roleWindow"},        {10, "roleClient"},
    {11, "roleMenuPopup"},    {12, "roleMenuItem"},
    {13, "roleToolTip"},      {14, "roleApplication"},
    {15, "roleDocument"},     {16, "rolePane"},
    {17, "roleChart"},        {18, "roleDialog"},
    {19, "roleBorder"},       {20, "roleGrouping"},
    {21, "roleSeparator"},    {22, "roleToolBar"},
    {23, "roleStatusBar"},    {24, "roleTable"},
    {25, "roleColumnHeader"}, {26, "roleRowHeader"},
    {27, "roleColumn"},       {28, "roleRow"},
    {29, "roleCell"},         {30, "roleLink"},
    {31, "roleHelpBalloon"},  {32, "roleCharacter"},
    {33, "roleList"},         {34, "roleListItem"},
    {35, "roleOutline"},      {36, "roleOutlineItem"},
    {37, "rolePageTab"},      {38, "rolePropertyPage"},
    {39, "roleIndicator"},    {40, "roleGraphic"},
    {41, "roleStaticText"},   {42, "roleText"},
    {43, "rolePushButton"},   {44, "roleCheckButton"},
    {45, "roleRadioButton"},  {46, "roleComboBox"},
    {47, "roleDropList"},     {48, "roleProgressBar"},
    {49, "roleDial"},         {50, "roleHotkeyField"},
    {51, "roleSlider"},       {52, "roleSpinButton"},
    {53, "roleDiagram"},      {54, "roleAnimation"},
    {55, "roleEquation"},     {56, "roleButtonDropDown"},
    {57, "roleButtonMenu"},   {58, "roleButtonDropDownGrid"},
    {59, "roleWhiteSpace"},   {60, "rolePageTabList"},
    {61, "roleClock"},        {62, "roleSplitButton"},
    {63, "roleIpAddress"},    {64, "roleOutlineButton"},
};

// The state flags (STATE_SYSTEM_UNAVAILABLE = 1 ... STATE_SYSTEM_HASPOPUP = 0x40000000).
constexpr NamedValue kStates[] = {
    {0x1, "stateUnavailable"},
    {0x2, "stateSelected"},
    {0x4, "stateFocused"},
    {0x8, "statePressed"},
    {0x10, "stateChecked"},
    {0x20, "stateMixed"},
    {0x40, "stateReadOnly"},
    {0x80, "stateHotTracked"},
    {0x100, "stateDefault"},
    {0x200, "stateExpanded"},
    {0x400, "stateCollapsed"},
    {0x800, "stateBusy"},
    {0x1000, "stateFloating"},
    {0x2000, "stateMarqueed"},
    {0x4000, "stateAnimated"},
    {0x8000, "stateInvisible"},
    {0x10000, "stateOffscreen"},
    {0x20000, "stateSizeable"},
    {0x40000, "stateMoveable"},
    {0x80000, "stateSelfVoicing"},
    {0x100000, "stateFocusable"},
    {0x200000, "stateSelectable"},
    {0x400000, "stateLinked"},
    {0x800000, "stateTraversed"},
    {0x1000000, "stateMultiSelectable"},
    {0x2000000, "stateExtSelectable"},
    {0x4000000, "stateAlertLow"},
    {0x8000000, "stateAlertMedium"},
    {0x10000000, "stateAlertHigh"},
    {0x20000000, "stateProtected"},
    {0x40000000, "stateHasPopup"},
};

// UI Automation's control types, from UIA_ButtonControlTypeId = 50000 on.
constexpr const char* kControlTypes[] = {
    "Button",      "Calendar",    "CheckBox",  "ComboBox",     "Edit",     "Hyperlink",
    "Image",       "ListItem",    "List",      "Menu",         "MenuBar",  "MenuItem",
    "ProgressBar", "RadioButton", "ScrollBar", "Slider",       "Spinner",  "StatusBar",
    "Tab",         "TabItem",     "Text",      "ToolBar",      "ToolTip",  "Tree",
    "TreeItem",    "Custom",      "Group",     "Thumb",        "DataGrid", "DataItem",
    "Document",    "SplitButton", "Window",    "Pane",         "Header",   "HeaderItem",
    "Table",       "TitleBar",    "Separator", "SemanticZoom", "AppBar",
};
// A control type's index in kControlTypes is its value minus this base: 50002 gives index 2,
// "CheckBox".
constexpr int32_t kFirstControlType = 50000;

// Fallback name for a number no table knows: 70 gives "#70".
std::string Unnamed(uint32_t value) { return "#" + std::to_string(value); }

// Translates one key of the inspector's text table into the given language.
std::string T(const char* key, Language language) {
  return texts::kObjectInspector.Text(key, language);
}

// Collects rows one by one; each Add appends to rows, targets and hasAction in the same call,
// which keeps the vectors the same length. Take moves the page out, so the writer is finished
// after it.
class PageWriter {
 public:
  explicit PageWriter(Language language) : language_(language) {}

  // Takes a text key for the row name; AddNamed is for names built at run time. A row without a
  // target gets an empty optional and no action.
  void Add(const char* key, std::string value, std::optional<AccessibleTarget> target = {},
           bool action = false) {
    AddNamed(T(key, language_), std::move(value), target, action);
  }
  // The only place rows are appended, so the one place to keep the three vectors in step.
  void AddNamed(std::string name, std::string value, std::optional<AccessibleTarget> target = {},
                bool action = false) {
    page_.rows.push_back({std::move(name), std::move(value)});
    page_.targets.push_back(target);
    page_.hasAction.push_back(action);
  }
  // A section's first row: its title in brackets, and the object's name.
  void Heading(const char* key, std::string value = {}) {
    AddNamed("[" + T(key, language_) + "]", std::move(value));
  }

  // Writes the object's rows, each pointing at the same target and sharing one action flag, so the
  // default action can be started from any of them. The flag needs a default action that is
  // present and not empty. Missing facts still give a row with an empty value; only the child ID
  // row is left out, when the ID is 0.
  void Object(const AccessibleFacts& facts, AccessibleTarget target) {
    const bool action = facts.defaultAction && !facts.defaultAction->empty();
    auto text = [](const Fact<std::string>& fact) { return fact.value_or(""); };
    Add("strAccName", text(facts.name), target, action);
    if (facts.childId != 0) Add("strAccChildId", std::to_string(facts.childId), target, action);
    // Shows name and number together: role 43 gives its name followed by " (43)".
    Add("strAccRole",
        facts.role ? RoleName(*facts.role, language_) + " (" + std::to_string(*facts.role) + ")"
                   : "",
        target, action);
    Add("strAccState", facts.state ? StatesText(*facts.state) : "", target, action);
    Add("strAccValue", text(facts.value), target, action);
    Add("strAccDescription", text(facts.description), target, action);
    Add("strAccHelp", text(facts.help), target, action);
    Add("strAccShortcut", text(facts.shortcut), target, action);
    Add("strAccDefaultAction", text(facts.defaultAction), target, action);
    Add("strAccLocation", facts.location ? LocationText(*facts.location) : "", target, action);
    Add("strAccChildCount", facts.childCount ? std::to_string(*facts.childCount) : "", target,
        action);
  }

  // The heading carries the object's name, the object's own rows target child -1, and each listed
  // child gets a row whose target is its index. With no children and nothing cut, no summary row
  // is written.
  void Node(const char* headingKey, const AccessibleNode& node, AccessibleSource source) {
    Heading(headingKey, node.self.name.value_or(""));
    Object(node.self, AccessibleTarget{source, -1});
    if (node.children.empty() && !node.childrenCut) return;
    const std::string listed = std::to_string(node.children.size());
    std::string summary = listed + " " + T("strAccListed", language_);
    // Only when the list was cut: e.g. 100 listed of 250 with the limit of 100, in the translated
    // words; "?" stands in the total when the object gave no child count.
    if (node.childrenCut)
      summary += " " + T("strAccOf", language_) + " " +
                 (node.self.childCount ? std::to_string(*node.self.childCount) : "?") + " (" +
                 T("strAccLimit", language_) + " " + std::to_string(kMaxAccessibleChildren) + ")";
    Add("strAccChildren", summary);
    for (size_t i = 0; i < node.children.size(); ++i) {
      const AccessibleFacts& child = node.children[i];
      std::string value = child.role ? RoleName(*child.role, language_) : "";
      value += ": " + child.name.value_or("");
      // A child with state 0, or none, gets no bracketed states.
      if (child.state && *child.state) value += " [" + StatesText(*child.state) + "]";
      const bool action = child.defaultAction && !child.defaultAction->empty();
      // Row names count children from 1, while the target index stays 0-based.
      AddNamed(T("strAccChild", language_) + " " + std::to_string(i + 1), value,
               AccessibleTarget{source, static_cast<int>(i)}, action);
    }
  }

  // Without automation facts, each of the ten fixed rows shows the not-available text. The value
  // and toggle rows below appear only when the element supports that pattern.
  void Automation(const std::optional<AutomationFacts>& facts) {
    Heading("strUiaHeading");
    if (!facts) {
      for (const char* key : {"strUiaControlType", "strUiaLocalizedType", "strUiaAutomationId",
                              "strUiaFrameworkId", "strUiaClassName", "strUiaBounds",
                              "strUiaEnabled", "strUiaOffscreen", "strUiaFocus", "strUiaPatterns"})
        Add(key, T("strNotAvailable", language_));
      return;
    }
    const AutomationFacts& f = *facts;
    auto text = [](const Fact<std::string>& fact) { return fact.value_or(""); };
    auto flag = [](const Fact<bool>& fact) { return fact ? BoolToText(*fact) : std::string(); };
    Add("strUiaControlType", f.controlType ? ControlTypeName(*f.controlType) + " (" +
                                                 std::to_string(*f.controlType) + ")"
                                           : "");
    Add("strUiaLocalizedType", text(f.localizedControlType));
    Add("strUiaAutomationId", text(f.automationId));
    Add("strUiaFrameworkId", text(f.frameworkId));
    Add("strUiaClassName", text(f.className));
    Add("strUiaBounds", f.boundingRectangle ? LocationText(*f.boundingRectangle) : "");
    Add("strUiaEnabled", flag(f.isEnabled));
    Add("strUiaOffscreen", flag(f.isOffscreen));
    Add("strUiaFocus", flag(f.hasKeyboardFocus));
    std::string patterns;
    // Joins the supported pattern names with ", "; none supported leaves the row empty.
    auto pattern = [&patterns](bool supported, const char* name) {
      if (supported) patterns += (patterns.empty() ? "" : ", ") + std::string(name);
    };
    pattern(f.invoke, "Invoke");
    pattern(f.value, "Value");
    pattern(f.toggle, "Toggle");
    pattern(f.selection, "Selection");
    pattern(f.expandCollapse, "ExpandCollapse");
    pattern(f.rangeValue, "RangeValue");
    Add("strUiaPatterns", patterns);
    if (f.value) Add("strUiaValue", text(f.valueValue));
    if (f.toggle) {
      static constexpr const char* kToggleKeys[] = {"strToggleOff", "strToggleOn",
                                                    "strToggleIndeterminate"};
      // A missing state reads as -1, and the range check keeps the kToggleKeys index within its
      // three entries; any other value shows an empty row.
      const int32_t state = f.toggleState.value_or(-1);
      Add("strUiaToggleState", state >= 0 && state <= 2 ? T(kToggleKeys[state], language_) : "");
    }
  }

  // Moves the page out; the writer holds an empty page afterwards.
  AccessibilityPage Take() { return std::move(page_); }

 private:
  // Joins the state names with ", " in the order StateNames returns them.
  std::string StatesText(uint32_t state) const {
    std::string text;
    for (const std::string& name : StateNames(state, language_))
      text += (text.empty() ? "" : ", ") + name;
    return text;
  }

  Language language_;
  AccessibilityPage page_;
};

}  // namespace

// Linear search over kRoles; a role not listed keeps its number, as "#N".
std::string RoleName(uint32_t role, Language language) {
  for (const NamedValue& named : kRoles)
    if (named.value == role) return T(named.key, language);
  return Unnamed(role);
}

// Walks kStates in ascending bit order, takes each set bit's name and clears that bit from `rest`.
// Whatever stays set has no entry: state 0x80000005 gives the names for 0x1 and 0x4, then
// "0x80000000". State 0 gives an empty list.
std::vector<std::string> StateNames(uint32_t state, Language language) {
  std::vector<std::string> names;
  uint32_t rest = state;
  for (const NamedValue& named : kStates) {
    if (!(state & named.value)) continue;
    names.push_back(T(named.key, language));
    rest &= ~named.value;
  }
  if (rest) {
    // "0x" plus eight hexadecimal digits and the terminator need 11 characters, so 16 always
    // suffices.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<unsigned>(rest));
    names.emplace_back(buffer);
  }
  return names;
}

// Below the base the index is negative and falls through: 49999 gives "#49999", as does any value
// past the table's end.
std::string ControlTypeName(int32_t controlType) {
  const int32_t index = controlType - kFirstControlType;
  if (index >= 0 && index < static_cast<int32_t>(std::size(kControlTypes)))
    return kControlTypes[index];
  return "#" + std::to_string(controlType);
}

// x 10, y 20, width 300, height 40 give "10, 20, 300 x 40".
std::string LocationText(const AccessibleLocation& location) {
  return std::to_string(location.x) + ", " + std::to_string(location.y) + ", " +
         std::to_string(location.width) + " x " + std::to_string(location.height);
}

// With no answer, the page is a single row saying the client object did not answer. Otherwise the
// order is: the default action's outcome if one was tried, the point object, the client object,
// the window object, then automation. A missing client object still gets a row saying so; missing
// point or window objects leave their sections out.
AccessibilityPage AccessibilityRows(const AccessibilityReport& report, Language language) {
  PageWriter page(language);
  if (!report.answered) {
    page.Add("strAccClientObject", T("strAccNotAnswering", language));
    return page.Take();
  }
  if (report.actionDone)
    page.Add("strAccDefaultAction",
             T(*report.actionDone ? "strAccActionDone" : "strAccActionNotDone", language));
  if (report.atPoint) page.Node("strAccPointObject", *report.atPoint, AccessibleSource::Point);
  if (report.client)
    page.Node("strAccClientObject", *report.client, AccessibleSource::Client);
  else
    page.Add("strAccClientObject", T("strAccNoObject", language));
  if (report.window) page.Node("strAccWindowObject", *report.window, AccessibleSource::Window);
  page.Automation(report.automation);
  return page.Take();
}

}  // namespace quilbo
