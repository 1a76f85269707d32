// Reading accessible objects of the fixture's windows: the window that
// answers with an object of its own, standard controls as the system
// describes them, the object under a point, default actions, and a program
// that stops answering.
#include "core/accessible_objects.h"

#include <gtest/gtest.h>

#include <string>

#include "../fixtures/fixture.h"
#include "support/fixture_process.h"
#include "win/unicode.h"

namespace quilbo {
namespace {

std::wstring Title(HWND window) {
  wchar_t text[128] = {};
  ::GetWindowTextW(window, text, 128);
  return text;
}

// Default actions arrive as posted messages: the title changes a moment later.
bool TitleBecomes(HWND window, const std::wstring& wanted) {
  for (int i = 0; i < 100 && Title(window) != wanted; ++i) ::Sleep(20);
  return Title(window) == wanted;
}

std::string U8(const wchar_t* text) { return win::Narrow(text); }

POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

class AccessibleObjects : public test::SharedFixtureTest<AccessibleObjects> {
 protected:
  static AccessibilityReport Read(HWND window, bool children = true) {
    AccessibleQuery query;
    query.window = window;
    query.children = children;
    return ReadAccessibility(query);
  }
};

TEST_F(AccessibleObjects, AnObjectOfItsOwnGivesEveryFactAndItsChildren) {
  HWND window = W("accessible");
  const AccessibilityReport report = Read(window);
  ASSERT_TRUE(report.answered);
  ASSERT_TRUE(report.client);
  const AccessibleFacts& self = report.client->self;
  EXPECT_EQ(self.childId, 0);
  EXPECT_EQ(self.name, U8(fixture::kAccessibleName));
  EXPECT_EQ(self.role, 33u);  // list
  EXPECT_EQ(self.state, static_cast<uint32_t>(fixture::kAccessibleState));
  EXPECT_EQ(self.value, U8(fixture::kAccessibleValue));
  EXPECT_EQ(self.description, U8(fixture::kAccessibleDescription));
  EXPECT_EQ(self.help, U8(fixture::kAccessibleHelp));
  EXPECT_EQ(self.shortcut, U8(fixture::kAccessibleShortcut));
  EXPECT_EQ(self.defaultAction, U8(fixture::kAccessibleDefaultAction));
  RECT client{};
  ::GetClientRect(window, &client);
  ::MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
  EXPECT_EQ(self.location, (AccessibleLocation{client.left, client.top, client.right - client.left,
                                               client.bottom - client.top}));
  EXPECT_EQ(self.childCount, 6);  // the button object and five items

  const auto& children = report.client->children;
  ASSERT_EQ(children.size(), 6u);
  EXPECT_FALSE(report.client->childrenCut);
  // The first child is an object of its own, the others simple elements.
  EXPECT_EQ(children[0].childId, 0);
  EXPECT_EQ(children[0].name, U8(fixture::kAccessibleButtonName));
  EXPECT_EQ(children[0].role, 43u);
  EXPECT_EQ(children[0].defaultAction, "Click");
  for (int i = 1; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(children[i].childId, i + 1);
    EXPECT_EQ(children[i].name, "item " + std::to_string(i));
    EXPECT_EQ(children[i].role, 34u);
    EXPECT_EQ(children[i].state, i == 1 ? 0x200002u : 0x200000u);  // selected, selectable
    const RECT row = fixture::AccessibleRowRect(window, i);
    EXPECT_EQ(children[i].location,
              (AccessibleLocation{row.left, row.top, row.right - row.left, row.bottom - row.top}));
  }
  // No UI Automation under Wine: its facts are missing, and asking cost no hang.
  EXPECT_FALSE(report.automation);
}

TEST_F(AccessibleObjects, ChildrenAreReadOnlyWhenAskedFor) {
  const AccessibilityReport report = Read(W("accessible"), false);
  ASSERT_TRUE(report.client);
  EXPECT_EQ(report.client->self.childCount, 6);
  EXPECT_TRUE(report.client->children.empty());
}

TEST_F(AccessibleObjects, DefaultActionsReachTheObjectTheButtonAndAnItem) {
  HWND window = W("accessible");
  struct Case {
    int child;
    const wchar_t* title;
  };
  const Case cases[] = {{-1, L"Pressed"}, {0, L"Clicked button"}, {3, L"Selected item 3"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.child);
    AccessibleQuery query;
    query.window = window;
    query.defaultAction = AccessibleTarget{AccessibleSource::Client, c.child};
    const AccessibilityReport report = ReadAccessibility(query);
    ASSERT_TRUE(report.answered);
    EXPECT_EQ(report.actionDone, true);
    EXPECT_TRUE(TitleBecomes(window, c.title)) << win::Narrow(Title(window));
  }
  // A child beyond the list does nothing.
  AccessibleQuery beyond;
  beyond.window = window;
  beyond.defaultAction = AccessibleTarget{AccessibleSource::Client, 40};
  EXPECT_EQ(ReadAccessibility(beyond).actionDone, false);
}

TEST_F(AccessibleObjects, TheObjectUnderAPointWithItsChildId) {
  HWND window = W("accessible");
  AccessibleQuery query;
  query.clientAndWindow = false;
  query.point = Centre(fixture::AccessibleRowRect(window, 2));
  AccessibilityReport report = ReadAccessibility(query);
  ASSERT_TRUE(report.answered);
  ASSERT_TRUE(report.atPoint);
  EXPECT_EQ(report.atPoint->self.childId, 3);
  EXPECT_EQ(report.atPoint->self.name, "item 2");
  EXPECT_EQ(report.atPoint->self.role, 34u);
  EXPECT_FALSE(report.client);

  // Over the button: the child object itself.
  query.point = Centre(fixture::AccessibleRowRect(window, 0));
  report = ReadAccessibility(query);
  ASSERT_TRUE(report.atPoint);
  EXPECT_EQ(report.atPoint->self.childId, 0);
  EXPECT_EQ(report.atPoint->self.name, U8(fixture::kAccessibleButtonName));

  // And its default action goes to that object.
  query.point = Centre(fixture::AccessibleRowRect(window, 4));
  query.defaultAction = AccessibleTarget{AccessibleSource::Point, -1};
  report = ReadAccessibility(query);
  EXPECT_EQ(report.actionDone, true);
  EXPECT_TRUE(TitleBecomes(window, L"Selected item 4")) << win::Narrow(Title(window));
}

// What Wine's own objects for standard controls say: the window text as the
// name, the edit's text as its value, a location, no item children.
TEST_F(AccessibleObjects, StandardControlsAsTheSystemDescribesThem) {
  HWND edit = W("edit_single");
  AccessibilityReport report = Read(edit);
  ASSERT_TRUE(report.answered);
  ASSERT_TRUE(report.client);
  EXPECT_EQ(report.client->self.role, 42u);  // editable text
  EXPECT_EQ(report.client->self.value, "single line");
  ASSERT_TRUE(report.client->self.state);
  EXPECT_TRUE(*report.client->self.state & 0x100000u) << "focusable";
  RECT client{};
  ::GetClientRect(edit, &client);
  ::MapWindowPoints(edit, nullptr, reinterpret_cast<POINT*>(&client), 2);
  ASSERT_TRUE(report.client->self.location);
  EXPECT_EQ(report.client->self.location->x, client.left);
  EXPECT_EQ(report.client->self.location->y, client.top);

  report = Read(W("button_enabled"));
  ASSERT_TRUE(report.client);
  EXPECT_EQ(report.client->self.name, "Press me");
  EXPECT_EQ(report.client->self.role, 10u);  // client: Wine has no button object

  report = Read(W("listbox"));
  ASSERT_TRUE(report.client);
  EXPECT_TRUE(report.client->children.empty()) << "Wine lists no items";
}

// A program whose thread stops answering: one time-out, and until it
// answers again its windows are not asked a second time.
TEST(AccessibleSilentProgram, CostsOneTimeOutAndIsAskedAgainWhenItAnswers) {
  test::FixtureProcess fixture;
  HWND window = fixture.Window("accessible");
  const DWORD thread = ::GetWindowThreadProcessId(window, nullptr);
  AccessibleQuery query;
  query.window = window;
  ASSERT_TRUE(ReadAccessibility(query).answered);
  ASSERT_FALSE(AccessibleThreadSilent(thread));

  // Asleep for four seconds: longer than the read waits.
  ::PostMessageW(window, fixture::kHangRequest, 4000, 0);
  ::Sleep(100);
  const AccessibilityReport silent = ReadAccessibility(query);
  EXPECT_FALSE(silent.answered);
  EXPECT_FALSE(silent.client);
  EXPECT_TRUE(AccessibleThreadSilent(thread));
  // The next read ends at once, without a thread of its own.
  const std::shared_ptr<AccessibleRead> again = AccessibleRead::Start(query);
  const std::optional<AccessibilityReport> at = again->Wait(0);
  ASSERT_TRUE(at);
  EXPECT_FALSE(at->answered);
  // The program's other threads still answer.
  AccessibleQuery edit;
  edit.window = fixture.Window("edit_single");
  EXPECT_TRUE(ReadAccessibility(edit).answered);

  // Awake again: the read given up on ends, and the window is asked again.
  for (int i = 0; i < 100 && AccessibleThreadSilent(thread); ++i) ::Sleep(50);
  EXPECT_FALSE(AccessibleThreadSilent(thread));
  const AccessibilityReport awake = ReadAccessibility(query);
  ASSERT_TRUE(awake.answered);
  ASSERT_TRUE(awake.client);
  EXPECT_EQ(awake.client->self.name, U8(fixture::kAccessibleName));
}

}  // namespace
}  // namespace quilbo
