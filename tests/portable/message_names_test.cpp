// Message names by family, numbers by name, and the small name tables.
#include "portable/message_names.h"

#include <gtest/gtest.h>

#include "portable/message_filter.h"

namespace quilbo::messages {
namespace {

using F = ControlFamily;

// With no family, control numbers below WM_USER print as four hex digits. Numbers from 0x0400
// print as WM_USER+n in decimal until 0x8000, then as WM_APP+n up to 0xBFFF, and as plain hex
// above that. So 0x2001 under Button is WM_USER+7169.
TEST(MessageNames, NamesByFamily) {
  struct Case {
    uint32_t message;
    ControlFamily family;
    const char* name;
  } cases[] = {
      {0x0000, F::None, "WM_NULL"},
      {0x000C, F::None, "WM_SETTEXT"},
      {0x0047, F::None, "WM_WINDOWPOSCHANGED"},
      {0x020E, F::None, "WM_MOUSEHWHEEL"},
      {0x0138, F::None, "WM_CTLCOLORSTATIC"},
      // A control's messages below WM_USER are named only for its own class.
      {0x00F5, F::Button, "BM_CLICK"},
      {0x00F5, F::None, "0x00F5"},
      {0x00B1, F::Edit, "EM_SETSEL"},
      {0x0172, F::Static, "STM_SETIMAGE"},
      {0x018B, F::ListBox, "LB_GETCOUNT"},
      {0x0146, F::ComboBox, "CB_GETCOUNT"},
      {0x00E9, F::ScrollBar, "SBM_SETSCROLLINFO"},
      // The same number above WM_USER means something else in each class.
      {0x1004, F::ListView, "LVM_GETITEMCOUNT"},
      {0x1105, F::TreeView, "TVM_GETCOUNT"},
      {0x130B, F::Tab, "TCM_GETCURSEL"},
      {0x1200, F::Header, "HDM_GETITEMCOUNT"},
      {0x0404, F::StatusBar, "SB_SETPARTS"},
      {0x0404, F::ToolBar, "TB_HIDEBUTTON"},
      {0x0404, F::Rebar, "RB_SETBARINFO"},
      {0x0404, F::ToolTip, "TTM_ADDTOOLA"},
      {0x0404, F::Progress, "PBM_SETSTEP"},
      {0x0404, F::TrackBar, "TBM_SETTIC"},
      {0x0467, F::UpDown, "UDM_SETPOS"},
      {0x0404, F::None, "WM_USER+4"},
      {0x0434, F::Edit, "EM_EXGETSEL"},
      // The common controls share CCM_; a control's own name wins.
      {0x2005, F::ListView, "CCM_SETUNICODEFORMAT"},
      {0x2001, F::StatusBar, "SB_SETBKCOLOR"},
      {0x2001, F::Button, "WM_USER+7169"},
      {0x8000, F::None, "WM_APP+0"},
      {0x8010, F::ListView, "WM_APP+16"},
      {0xBFFF, F::None, "WM_APP+16383"},
      {0xC123, F::None, "0xC123"},
      {0x10000, F::None, "0x10000"},
  };
  // std::hex makes a failing row report its number in hex.
  for (const Case& c : cases)
    EXPECT_EQ(MessageName(c.message, c.family), c.name) << std::hex << c.message;
}

// A supplied name is used only for a number the tables and the WM_APP range leave unnamed.
// Otherwise the table name or WM_APP+n wins.
TEST(MessageNames, RegisteredNamesOnlyInTheirRange) {
  EXPECT_EQ(MessageName(0xC0F3, F::None, "TaskbarCreated"), "TaskbarCreated");
  EXPECT_EQ(MessageName(0x000C, F::None, "Spoofed"), "WM_SETTEXT");
  EXPECT_EQ(MessageName(0x8001, F::None, "Spoofed"), "WM_APP+1");
}

// Names match without regard to case. WM_USER+ and WM_APP+ take a decimal or 0x offset. Bare
// numbers may be decimal or hex written with 0x or $. Rejected: an offset past the WM_APP range
// (16384 reaches 0xC000), an empty offset, an unknown name, trailing characters and a value over
// 32 bits.
TEST(MessageNames, NumbersByName) {
  struct Case {
    const char* name;
    std::optional<uint32_t> number;
  } cases[] = {
      {"WM_SIZE", 0x0005},
      {"wm_settext", 0x000C},
      {"LVM_GETITEMCOUNT", 0x1004},
      {"TB_HIDEBUTTON", 0x0404},
      {"BM_CLICK", 0x00F5},
      {"CCM_SETVERSION", 0x2007},
      {"WM_USER", 0x0400},
      {"WM_USER+5", 0x0405},
      {"WM_APP+0x10", 0x8010},
      {"wm_app+3", 0x8003},
      {"0x0113", 0x0113},
      {"275", 0x0113},
      {"$113", 0x0113},
      {"WM_APP+16384", {}},
      {"WM_USER+", {}},
      {"WM_NOPE", {}},
      {"", {}},
      {"0x", {}},
      {"12abc", {}},
      {"99999999999", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(MessageNumber(c.name), c.number) << c.name;
}

TEST(MessageNames, EveryNameLeadsBackToItsNumber) {
  // That is 0x2100 numbers times eight families, 67584 round trips. ASSERT_EQ stops at the first
  // broken name instead of flooding the report.
  for (uint32_t message = 0; message < 0x2100; ++message) {
    for (ControlFamily family : {F::None, F::Button, F::Edit, F::ListView, F::TreeView, F::ToolBar,
                                 F::StatusBar, F::UpDown}) {
      std::string name = MessageName(message, family);
      ASSERT_EQ(MessageNumber(name), message) << name;
    }
  }
}

TEST(MessageNames, FamiliesByClass) {
  struct Case {
    const char* className;
    ControlFamily family;
  } cases[] = {
      {"Button", F::Button},
      {"BUTTON", F::Button},
      {"RichEdit20W", F::Edit},
      {"edit", F::Edit},
      {"ComboLBox", F::ListBox},
      {"ComboBox", F::ComboBox},
      {"SysListView32", F::ListView},
      {"msctls_updown32", F::UpDown},
      {"ToolbarWindow32", F::ToolBar},
      {"TButton", F::None},
      {"", F::None},
  };
  // Matching ignores case. RichEdit20W counts as an edit, and ComboLBox as a list box rather than
  // a combo box. Extra letters, as in TButton, or an empty name give None.
  for (const Case& c : cases) EXPECT_EQ(FamilyOfClass(c.className), c.family) << c.className;
}

TEST(MessageNames, NotificationCodesBySendersClass) {
  EXPECT_EQ(CommandCodeName(0, F::Button), "BN_CLICKED");
  EXPECT_EQ(CommandCodeName(0x0300, F::Edit), "EN_CHANGE");
  EXPECT_EQ(CommandCodeName(1, F::ListBox), "LBN_SELCHANGE");
  EXPECT_EQ(CommandCodeName(1, F::ComboBox), "CBN_SELCHANGE");
  EXPECT_EQ(CommandCodeName(0xFFFF, F::ComboBox), "CBN_ERRSPACE");
  EXPECT_EQ(CommandCodeName(1, F::Static), "STN_DBLCLK");
  // Without a family, command codes have no names and come back empty.
  EXPECT_EQ(CommandCodeName(1, F::None), "");

  EXPECT_EQ(NotifyCodeName(-2, F::None), "NM_CLICK");
  EXPECT_EQ(NotifyCodeName(-12, F::ListView), "NM_CUSTOMDRAW");
  EXPECT_EQ(NotifyCodeName(-101, F::ListView), "LVN_ITEMCHANGED");
  EXPECT_EQ(NotifyCodeName(-451, F::TreeView), "TVN_SELCHANGEDW");
  EXPECT_EQ(NotifyCodeName(-551, F::Tab), "TCN_SELCHANGE");
  EXPECT_EQ(NotifyCodeName(-322, F::Header), "HDN_ITEMCLICKW");
  EXPECT_EQ(NotifyCodeName(-530, F::ToolTip), "TTN_GETDISPINFOW");
  EXPECT_EQ(NotifyCodeName(-710, F::ToolBar), "TBN_DROPDOWN");
  EXPECT_EQ(NotifyCodeName(-831, F::Rebar), "RBN_HEIGHTCHANGE");
  // -722 is a tool bar's TBN_SAVE and an up-down's UDN_DELTAPOS.
  EXPECT_EQ(NotifyCodeName(-722, F::ToolBar), "TBN_SAVE");
  EXPECT_EQ(NotifyCodeName(-722, F::UpDown), "UDN_DELTAPOS");
  // A code that only another family names comes back empty, not borrowed.
  EXPECT_EQ(NotifyCodeName(-101, F::TreeView), "");
}

TEST(MessageNames, SmallTables) {
  EXPECT_EQ(SystemCommandName(0xF060), "SC_CLOSE");
  EXPECT_EQ(SystemCommandName(0xF012), "SC_MOVE");  // the low four bits are the system's own
  EXPECT_EQ(SystemCommandName(0x1234), "");
  // Hit-test codes are signed, so -1 has a name.
  EXPECT_EQ(HitTestName(-1), "HTTRANSPARENT");
  EXPECT_EQ(HitTestName(2), "HTCAPTION");
  EXPECT_EQ(HitTestName(99), "");
  EXPECT_EQ(VirtualKeyName(0x0D), "VK_RETURN");
  // Letter and digit keys are named by their own character.
  EXPECT_EQ(VirtualKeyName('Q'), "Q");
  EXPECT_EQ(VirtualKeyName('7'), "7");
  EXPECT_EQ(VirtualKeyName(0x87), "VK_F24");
  EXPECT_EQ(VirtualKeyName(0xFF), "");
  // Bits with no name are appended as one hex value after the named ones.
  EXPECT_EQ(FlagNames(WindowPosFlags(), 0x0001 | 0x0002 | 0x10000),
            "SWP_NOSIZE | SWP_NOMOVE | 0x10000");
  // A value with no bits set prints as 0, not as an empty string.
  EXPECT_EQ(FlagNames(MouseKeyFlags(), 0), "0");
}

TEST(MessageGroups, ByNumber) {
  using G = MessageGroup;
  struct Case {
    uint32_t message;
    MessageGroup group;
  } cases[] = {
      {0x0200, G::Mouse},
      {0x020E, G::Mouse},
      {0x02A3, G::Mouse},
      {0x0100, G::Keyboard},
      {0x0109, G::Keyboard},
      {0x000F, G::Painting},
      {0x0133, G::Painting},
      {0x0084, G::NonClient},
      {0x00A0, G::NonClient},
      {0x0005, G::PositionAndSize},
      {0x0047, G::PositionAndSize},
      {0x0007, G::FocusAndActivation},
      {0x0006, G::FocusAndActivation},
      {0x0301, G::Clipboard},
      {0x010F, G::Ime},
      {0x0282, G::Ime},
      {0x0113, G::Timers},
      {0x00F5, G::Controls},
      {0x0186, G::Controls},
      {0x1004, G::Controls},
      {0x004E, G::Notifications},
      {0x0111, G::Notifications},
      {0x000C, G::Other},
      {0x8001, G::Other},
      {0xC100, G::Other},
  };
  for (const Case& c : cases) EXPECT_EQ(GroupOf(c.message), c.group) << std::hex << c.message;
}

TEST(MessageGroups, FilterDecidesByNumber) {
  MessageFilter filter{};
  filter.groups = kAllGroups;
  EXPECT_TRUE(Keeps(filter, 0x0113));
  // quiet drops the noisy numbers in the list but still keeps a button click (0x0201).
  filter.quiet = 1;
  for (uint32_t noisy : {0x0113u, 0x0200u, 0x0084u, 0x0020u, 0x00A0u})
    EXPECT_FALSE(Keeps(filter, noisy)) << noisy;
  EXPECT_TRUE(Keeps(filter, 0x0201));

  filter.groups = kAllGroups & ~GroupBit(MessageGroup::Mouse);
  EXPECT_FALSE(Keeps(filter, 0x0201));
  EXPECT_TRUE(Keeps(filter, 0x000C));

  filter.skipCount = 1;
  filter.skip[0] = 0x000C;
  // The skip list drops a number that its group would otherwise keep.
  EXPECT_FALSE(Keeps(filter, 0x000C));

  // Resetting clears quiet and the skip list, so the groups and the only list decide what comes
  // next.
  filter = {};
  filter.groups = kAllGroups;
  filter.onlyCount = 2;
  filter.only[0] = 0x0005;
  filter.only[1] = 0x8001;
  EXPECT_TRUE(Keeps(filter, 0x0005));
  EXPECT_TRUE(Keeps(filter, 0x8001));
  EXPECT_FALSE(Keeps(filter, 0x0003));
  // A count beyond the list (a damaged session area) reads no further than the list.
  filter.onlyCount = 1000;
  EXPECT_FALSE(Keeps(filter, 0x0003));
}

}  // namespace
}  // namespace quilbo::messages
