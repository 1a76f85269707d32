// Decoded parameters: a table of records per family of messages, and the
// text form a log line shows.
#include "portable/message_decode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace quilbo::messages {
namespace {

// Builds a record from just the numbers a case needs. Every record gets window 0x100, which
// FakeClass names "Button", so any decoder that looks up the record's own window sees a button.
MessageRecord Record(uint32_t message, uint64_t wParam, uint64_t lParam,
                     RecordKind kind = RecordKind::Sent, int64_t result = 0) {
  MessageRecord r{};
  r.message = message;
  r.wParam = wParam;
  r.lParam = lParam;
  r.kind = kind;
  r.result = result;
  r.window = 0x100;
  return r;
}

// Copies two bytes per UTF-16 unit with no size check, so the text must fit the payload's chars
// array. The length counts units, not bytes. cut sets kTextCut, which the "cut text" case expects
// to see as a mark after the text.
void SetText(MessageRecord& r, std::u16string_view text, bool cut = false) {
  r.payloadKind = PayloadKind::Text;
  r.payload.text.length = static_cast<uint16_t>(text.size());
  std::memcpy(r.payload.text.chars, text.data(), text.size() * 2);
  if (cut) r.flags |= kTextCut;
}

// Windows the tests name by class.
std::string FakeClass(uint64_t window) {
  // Built once on first call. A window missing from the map gives an empty class name, which the
  // "sender gone" case uses to get the raw notify code.
  static const std::map<uint64_t, std::string> classes = {{0x200, "Button"},
                                                          {0x300, "Edit"},
                                                          {0x400, "SysListView32"},
                                                          {0x500, "SysTreeView32"},
                                                          {0x100, "Button"}};
  auto found = classes.find(window);
  return found == classes.end() ? std::string() : found->second;
}

// Takes the same path a log line does: Decode with FakeClass, then FieldsText to join the fields.
// An empty string means no fields were produced.
std::string Text(const MessageRecord& r) { return FieldsText(Decode(r, &FakeClass)); }

struct Case {
  const char* what;
  MessageRecord record;
  const char* text;
};

// EXPECT_EQ rather than ASSERT, so every case in a list runs and each failure is reported under
// its label.
void Check(std::initializer_list<Case> cases) {
  for (const Case& c : cases) EXPECT_EQ(Text(c.record), c.text) << c.what;
}

TEST(MessageDecode, PositionAndSize) {
  MessageRecord pos = Record(0x0046, 0, 0x1234);
  pos.payloadKind = PayloadKind::WindowPos;
  // Flags 0x0001 | 0x0004 | 0x0010 are expected as three SWP_ names joined by " | ", in rising bit
  // order.
  pos.payload.windowPos = {0x100, 0, 10, -20, 300, 200, 0x0001 | 0x0004 | 0x0010, 0};
  // The expected text leaves out the payload's first pair and shows only the four later pairs,
  // each as WxH.
  MessageRecord minmax = Record(0x0024, 0, 0x1000, RecordKind::Returned);
  minmax.payloadKind = PayloadKind::MinMaxInfo;
  minmax.payload.minMax = {{0, 0}, {1024, 768}, {-4, -4}, {100, 50}, {2000, 1500}};
  MessageRecord sizing = Record(0x0214, 8, 0x2000);
  sizing.payloadKind = PayloadKind::Rect;
  sizing.payload.rect = {1, 2, 300, 400};
  // Packed words split low first. For size, (200 << 16) | 300 gives width=300 and height=200. For
  // move, 0xFFF6FFEC gives a low word 0xFFEC, read signed as x=-20, and a high word 0xFFF6, read
  // as y=-10. A size type with no name, such as 9, prints as a number. A record whose payload was
  // never set decodes to nothing.
  Check({
      {"size", Record(0x0005, 0, (200u << 16) | 300u), "width=300 height=200 type=SIZE_RESTORED"},
      {"size maximized", Record(0x0005, 2, (768u << 16) | 1024u),
       "width=1024 height=768 type=SIZE_MAXIMIZED"},
      {"size unknown type", Record(0x0005, 9, 0), "width=0 height=0 type=9"},
      {"move negative", Record(0x0003, 0, 0xFFF6FFEC), "x=-20 y=-10"},
      {"windowpos", pos,
       "x=10 y=-20 cx=300 cy=200 flags=\"SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE\" after=0"},
      {"windowpos without payload", Record(0x0047, 0, 0x1234), ""},
      {"minmax", minmax, "maxSize=1024x768 maxPosition=-4x-4 minTrack=100x50 maxTrack=2000x1500"},
      {"sizing", sizing, "edge=8 left=1 top=2 right=300 bottom=400"},
      {"show", Record(0x0018, 1, 0), "show=1 status=0"},
      {"show parent closing", Record(0x0018, 0, 1), "show=0 status=SW_PARENTCLOSING"},
  });
}

TEST(MessageDecode, MouseAndKeyboard) {
  // The wheel delta is -120 stored as the unsigned high word 0xFF88; the low word 4 is MK_SHIFT.
  // The key lParam 0xC01E0001 splits into repeat=1 (low word), scan=0x1E=30 (bits 16–23), and
  // previous=1, up=1 (the top two bits). 0x214B0003 sets bit 24 (extended) and bit 29 (alt). A
  // character that is a space is quoted.
  Check({
      {"button down", Record(0x0201, 0x0001 | 0x0008, (5u << 16) | 7u),
       "keys=\"MK_LBUTTON | MK_CONTROL\" x=7 y=5"},
      {"move negative", Record(0x0200, 0, 0xFFFEFFFF), "keys=0 x=-1 y=-2"},
      {"wheel",
       Record(0x020A, (static_cast<uint64_t>(static_cast<uint16_t>(-120)) << 16) | 4, 0x00640032),
       "keys=MK_SHIFT delta=-120 x=50 y=100"},
      {"x button", Record(0x020B, (2u << 16) | 0x40, 0), "keys=MK_XBUTTON2 button=2 x=0 y=0"},
      {"nc move", Record(0x00A0, 2, 0x00100020), "hit=HTCAPTION x=32 y=16"},
      {"key down", Record(0x0100, 0x0D, 0x001C0001),
       "key=VK_RETURN repeat=1 scan=28 extended=0 alt=0 previous=0 up=0"},
      {"key up letter", Record(0x0101, 'A', 0xC01E0001),
       "key=A repeat=1 scan=30 extended=0 alt=0 previous=1 up=1"},
      {"sys key extended", Record(0x0104, 0x25, 0x214B0003),
       "key=VK_LEFT repeat=3 scan=75 extended=1 alt=1 previous=0 up=0"},
      {"unknown key", Record(0x0100, 0xFF, 0),
       "key=255 repeat=0 scan=0 extended=0 alt=0 previous=0 up=0"},
      {"char", Record(0x0102, 0x00FC, 0x001A0001),
       "char=\xC3\xBC code=252 repeat=1 scan=26 extended=0 alt=0 previous=0 up=0"},
      {"char space", Record(0x0102, ' ', 1),
       "char=\" \" code=32 repeat=1 scan=0 extended=0 alt=0 previous=0 up=0"},
  });
}

TEST(MessageDecode, CommandsAndNotifications) {
  // The notify payload names its sender window first. That window's class under FakeClass picks
  // the code table: 0x400 is a list view and 0x500 a tree view, while 0x999 has no class and its
  // code stays numeric.
  MessageRecord notify = Record(0x004E, 7, 0x9000);
  notify.payloadKind = PayloadKind::NotifyHeader;
  notify.payload.notify = {0x400, 7, -101, 0};
  MessageRecord treeNotify = notify;
  treeNotify.payload.notify = {0x500, 8, -451, 0};
  MessageRecord common = notify;
  common.payload.notify = {0x500, 8, -2, 0};
  MessageRecord unknownSender = notify;
  unknownSender.payload.notify = {0x999, 3, -101, 0};
  // The command's high word is the code and its low word the id. With a control in lParam, the
  // code is named by that control's class. With lParam 0, the high word tells menu (0) from
  // accelerator (1).
  Check({
      {"button clicked", Record(0x0111, (0u << 16) | 1001u, 0x200),
       "id=1001 code=BN_CLICKED control=512"},
      {"edit change", Record(0x0111, (0x0300u << 16) | 5u, 0x300),
       "id=5 code=EN_CHANGE control=768"},
      {"menu", Record(0x0111, 40001, 0), "id=40001 source=menu"},
      {"accelerator", Record(0x0111, (1u << 16) | 40001u, 0), "id=40001 source=accelerator"},
      {"list view", notify, "from=1024 id=7 code=LVN_ITEMCHANGED"},
      {"tree view", treeNotify, "from=1280 id=8 code=TVN_SELCHANGEDW"},
      {"common code", common, "from=1280 id=8 code=NM_CLICK"},
      {"sender gone", unknownSender, "from=2457 id=3 code=-101"},
      {"notify unread", Record(0x004E, 7, 0x9000), "id=7"},
  });
}

TEST(MessageDecode, TextsAndCreation) {
  MessageRecord setText = Record(0x000C, 0, 0x5000);
  // The text mixes characters outside ASCII, a double quote, a newline and a surrogate pair. The
  // expected text is quoted, backslash-escapes the quote and the newline, and carries the rest as
  // UTF-8.
  SetText(setText, u"Gr\u00FC\u00DFe \"x\"\n\U0001F600");
  MessageRecord cut = Record(0x000C, 0, 0x5000);
  SetText(cut, u"abc", true);
  MessageRecord unread = Record(0x000C, 0, 0x5000);
  // kPayloadUnread with no payload yields no fields at all, not an empty text field.
  unread.flags = kPayloadUnread;
  MessageRecord broken = Record(0x000C, 0, 0x5000);
  // A lone high surrogate is expected to become one replacement sequence between a and z, not to
  // end the text.
  SetText(broken, u"a\xD800z");
  MessageRecord lying = Record(0x000C, 0, 0x5000);
  SetText(lying, u"ok");
  lying.payload.text.length = 60000;  // more than the payload holds: read no further
  // Text is shown for a returned record with result 5. The sent record with the same numbers shows
  // only max.
  MessageRecord getText = Record(0x000D, 64, 0x5000, RecordKind::Returned, 5);
  SetText(getText, u"Hello");
  MessageRecord create = Record(0x0001, 0, 0x6000);
  create.payloadKind = PayloadKind::CreateStruct;
  create.payload.create.x = 1;
  create.payload.create.y = 2;
  create.payload.create.cx = 30;
  create.payload.create.cy = 40;
  create.payload.create.style = 0x50010000;
  const char16_t cls[] = u"Button";
  const char16_t name[] = u"OK";
  // 12 bytes are the six UTF-16 units of the class name, with no terminator. The decoder relies on
  // classLength, as it does on nameLength for the 4-byte name.
  std::memcpy(create.payload.create.className, cls, 12);
  create.payload.create.classLength = 6;
  std::memcpy(create.payload.create.windowName, name, 4);
  create.payload.create.nameLength = 2;
  // The copy keeps className "Button", but with classAtom 0xC012 set the class is expected as the
  // number 49170.
  MessageRecord atom = create;
  atom.message = 0x0081;
  atom.payload.create.classAtom = 0xC012;

  Check({
      {"set text", setText,
       "text=\"Gr\xC3\xBC\xC3\x9F"
       "e \\\"x\\\"\\n\xF0\x9F\x98\x80\""},
      {"cut text", cut, "text=abc\xE2\x80\xA6"},
      {"unread text", unread, ""},
      {"lone surrogate", broken, "text=a\xEF\xBF\xBDz"},
      {"get text on return", getText, "max=64 text=Hello"},
      {"get text on the way in", Record(0x000D, 64, 0x5000), "max=64"},
      {"create", create,
       "class=Button name=OK x=1 y=2 cx=30 cy=40 style=\"WS_CHILD | WS_VISIBLE | WS_TABSTOP\""},
      {"create by atom", atom,
       "class=49170 name=OK x=1 y=2 cx=30 cy=40 style=\"WS_CHILD | WS_VISIBLE | WS_TABSTOP\""},
  });
  // With a length beyond the array, the expected field is exactly kPayloadTextChars bytes: the two
  // letters plus one byte for each zeroed unit after them up to the array's end.
  EXPECT_EQ(Decode(lying, &FakeClass).at(0).text.size(), 2u + (kPayloadTextChars - 2));
}

TEST(MessageDecode, FocusActivationAndSystem) {
  // Activation splits wParam into state (low word) and minimized (high word). Window values print
  // in decimal, so 0x77 shows as other=119. Coordinates appear for SC_CLOSE but not for
  // SC_KEYMENU, whose lParam is a character. The hit-test result is named only on return. A
  // timer's callback shows only when lParam is nonzero.
  Check({
      {"activate", Record(0x0006, 2, 0x77), "state=WA_CLICKACTIVE minimized=0 other=119"},
      {"activate minimized", Record(0x0006, (1u << 16) | 0u, 0),
       "state=WA_INACTIVE minimized=1 other=0"},
      {"set focus", Record(0x0007, 0x42, 0), "previous=66"},
      {"kill focus", Record(0x0008, 0x43, 0), "next=67"},
      {"sys command", Record(0x0112, 0xF060, 0x00050006), "command=SC_CLOSE x=6 y=5"},
      {"key menu", Record(0x0112, 0xF100, 'f'), "command=SC_KEYMENU"},
      {"hit test in", Record(0x0084, 0, 0x00140010), "x=16 y=20"},
      {"hit test out", Record(0x0084, 0, 0x00140010, RecordKind::Returned, 2),
       "x=16 y=20 hit=HTCAPTION"},
      {"set cursor", Record(0x0020, 0x100, (0x0201u << 16) | 1u),
       "window=256 hit=HTCLIENT mouse=WM_LBUTTONDOWN"},
      {"ctl color", Record(0x0138, 0xDC, 0x300), "dc=220 control=768"},
      {"timer", Record(0x0113, 42, 0), "id=42"},
      {"timer callback", Record(0x0113, 1, 0x401000), "id=1 callback=4198400"},
      {"nothing to decode", Record(0x8001, 1, 2), ""},
  });
}

TEST(MessageDecode, StyleChangesByTheStyleTables) {
  // -16 stored as an unsigned wParam is expected to read as GWL_STYLE, and -20 as GWL_EXSTYLE.
  MessageRecord style = Record(0x007C, static_cast<uint64_t>(-16), 0x8000);
  style.payloadKind = PayloadKind::StyleStruct;
  style.payload.styles = {0x50010000, 0x58010003};  // a check box (BS_AUTOCHECKBOX) disabled
  MessageRecord extended = Record(0x007D, static_cast<uint64_t>(-20), 0x8000);
  extended.payloadKind = PayloadKind::StyleStruct;
  extended.payload.styles = {0, 0x00000008};
  // The record's window 0x100 is a Button under FakeClass. Its low style bits come out as button
  // styles: 0 as BS_PUSHBUTTON and 3 as BS_AUTOCHECKBOX. A zero extended style prints as 0.
  Check({
      {"style", style,
       "which=GWL_STYLE old=\"WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON\" "
       "new=\"WS_CHILD | WS_VISIBLE | WS_DISABLED | WS_TABSTOP | BS_AUTOCHECKBOX\""},
      {"extended", extended, "which=GWL_EXSTYLE old=0 new=WS_EX_TOPMOST"},
  });
}

TEST(MessageDecode, RecordLines) {
  MessageRecord sent = Record(0x000C, 0, 0x3FE10);
  sent.sequence = 12;
  sent.timeMicroseconds = 4512;
  sent.thread = 1234;
  sent.window = 65604;
  SetText(sent, u"Hi");
  // The fields run in order: sequence, time, thread, window, kind, name, then wParam and lParam in
  // uppercase hex, then the decoded fields. A sent record has no result field.
  EXPECT_EQ(RecordLine(sent, "WM_SETTEXT", Decode(sent, &FakeClass)),
            "12 4512 1234 65604 sent WM_SETTEXT wParam=0x0 lParam=0x3FE10 text=Hi");
  MessageRecord nested = Record(0x8003, 44, 55, RecordKind::Returned, -66);
  nested.depth = 2;
  // Depth 2 adds four spaces before the kind. A returned record ends with its signed result; 44
  // and 55 show as 0x2C and 0x37.
  EXPECT_EQ(RecordLine(nested, "WM_APP+3", {}),
            "0 0 0 256     returned WM_APP+3 wParam=0x2C lParam=0x37 result=-66");
}

TEST(MessageDecode, RecordCellsForTheLogWindow) {
  MessageRecord nested = Record(0x8003, 44, 55, RecordKind::Returned, 66);
  nested.sequence = 8;
  nested.timeMicroseconds = 120;
  nested.depth = 1;
  // The cells are sequence, time, window, name, kind, wParam, lParam, fields and result, with no
  // thread. Depth 1 indents the name by two spaces.
  EXPECT_EQ(RecordCells(nested, "WM_APP+3", {}),
            (std::vector<std::string>{"8", "120", "256", "  WM_APP+3", "returned", "0x2C", "0x37",
                                      "", "66"}));
  MessageRecord size = Record(0x0005, 0, (2u << 16) | 3u);
  auto cells = RecordCells(size, "WM_SIZE", Decode(size, &FakeClass));
  ASSERT_EQ(cells.size(), kRecordColumns);
  EXPECT_EQ(cells[7], "width=3 height=2 type=SIZE_RESTORED");
  EXPECT_EQ(cells[8], "");  // sent: no result yet
}

TEST(MessageDecode, KindNames) {
  EXPECT_EQ(KindName(RecordKind::Sent), "sent");
  EXPECT_EQ(KindName(RecordKind::Posted), "posted");
  EXPECT_EQ(KindName(RecordKind::Returned), "returned");
}

}  // namespace
}  // namespace quilbo::messages
