#pragma once
// One logged message as the hook library writes it and Quilbo reads it. The
// layout is the same in 32- and 64-bit builds (fixed-width fields, explicit
// alignment), so a 64-bit Quilbo reads what the 32-bit library wrote.
#include <cstddef>
#include <cstdint>

namespace quilbo::messages {

enum class RecordKind : uint8_t { Sent = 0, Posted = 1, Returned = 2 };

// What the payload holds, copied in the target while the pointer was its own.
enum class PayloadKind : uint8_t {
  None = 0,
  Text,          // UTF-16 text (WM_SETTEXT, WM_GETTEXT on return)
  Rect,          // left, top, right, bottom
  Point,         // x, y
  WindowPos,     // WINDOWPOS
  CreateStruct,  // class and name texts, position and styles
  NotifyHeader,  // NMHDR
  MinMaxInfo,    // five points
  StyleStruct,   // old and new style
};

inline constexpr size_t kPayloadTextChars = 256;  // at most this many UTF-16 units of a text
inline constexpr size_t kCreateClassChars = 64;   // of CREATESTRUCT: the class name
inline constexpr size_t kCreateNameChars = 180;   // and the window name, both cut when longer

struct PayloadRect {
  int32_t left, top, right, bottom;
};
struct PayloadPoint {
  int32_t x, y;
};
struct PayloadWindowPos {
  uint64_t window;
  uint64_t insertAfter;
  int32_t x, y, cx, cy;
  uint32_t flags;
  uint32_t unused;
};
struct PayloadCreate {
  int32_t x, y, cx, cy;
  uint32_t style;
  uint32_t extendedStyle;
  uint32_t classAtom;  // non-zero when the class was given as an atom
  uint16_t classLength;
  uint16_t nameLength;
  uint16_t className[kCreateClassChars];
  uint16_t windowName[kCreateNameChars];
};
struct PayloadNotify {
  uint64_t from;
  uint64_t id;
  int32_t code;
  uint32_t unused;
};
struct PayloadMinMax {
  PayloadPoint reserved, maxSize, maxPosition, minTrackSize, maxTrackSize;
};
struct PayloadStyles {
  uint32_t oldStyle, newStyle;
};
struct PayloadText {
  uint16_t length;  // units held in `chars`
  uint16_t unused[3];
  uint16_t chars[kPayloadTextChars];
};

// Flags of a record.
inline constexpr uint8_t kTextCut = 1;  // the text went on beyond what the payload holds
inline constexpr uint8_t kPayloadUnread =
    2;  // the pointer was not the target's own or not readable

struct alignas(8) MessageRecord {
  uint64_t sequence;          // 1, 2, … in the order records entered the ring
  uint64_t timeMicroseconds;  // since the session started
  uint64_t window;
  uint64_t wParam;
  uint64_t lParam;
  int64_t result;  // returned records only
  uint32_t thread;
  uint32_t message;
  RecordKind kind;
  uint8_t depth;  // sends the thread was inside when this one came (0: none)
  PayloadKind payloadKind;
  uint8_t flags;
  uint32_t unused;
  union {
    PayloadText text;
    PayloadRect rect;
    PayloadPoint point;
    PayloadWindowPos windowPos;
    PayloadCreate create;
    PayloadNotify notify;
    PayloadMinMax minMax;
    PayloadStyles styles;
  } payload;
};

static_assert(offsetof(MessageRecord, payload) == 64);
static_assert(sizeof(MessageRecord) == 64 + 8 + 2 * kPayloadTextChars);
static_assert(sizeof(PayloadCreate) <= sizeof(PayloadText));

}  // namespace quilbo::messages
