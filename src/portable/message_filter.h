#pragma once
// Which messages a logging session keeps. The part that needs only the
// message's number is decided here, in the target's thread, before a record
// enters the ring; the session area of the ring carries it to the hook.
// Header-only and free of allocation: the hook library uses it as it is.
#include <cstddef>
#include <cstdint>

namespace quilbo::messages {

// The layout of the session area; the hook library refuses a ring of another.
inline constexpr uint32_t kLogLayoutVersion = 1;

enum class MessageGroup : uint32_t {
  Mouse,
  Keyboard,
  Painting,
  NonClient,
  PositionAndSize,
  FocusAndActivation,
  Clipboard,
  Ime,
  Timers,
  Controls,
  Notifications,
  Other,
};
inline constexpr uint32_t kGroupCount = 12;
inline constexpr uint32_t kAllGroups = (1u << kGroupCount) - 1;
inline constexpr uint32_t GroupBit(MessageGroup group) {
  return 1u << static_cast<uint32_t>(group);
}

inline constexpr uint32_t kFirstUserMessage = 0x0400;  // WM_USER
inline constexpr uint32_t kFirstAppMessage = 0x8000;   // WM_APP
inline constexpr uint32_t kFirstRegisteredMessage = 0xC000;

// The group of a message by its number alone. The controls' own messages are
// those of the standard controls below WM_USER and every message from WM_USER
// up to WM_APP (the common controls' ranges lie there).
constexpr MessageGroup GroupOf(uint32_t message) {
  using G = MessageGroup;
  if ((message >= 0x0200 && message <= 0x020E) || message == 0x02A1 || message == 0x02A3 ||
      message == 0x0215 /* WM_CAPTURECHANGED */)
    return G::Mouse;
  if ((message >= 0x0100 && message <= 0x0109) || message == 0x0312 /* WM_HOTKEY */ ||
      message == 0x0032 || message == 0x0033 /* WM_SETHOTKEY, WM_GETHOTKEY */)
    return G::Keyboard;
  switch (message) {
    case 0x000B:
    case 0x000F:
    case 0x0014:
    case 0x0026:
    case 0x0027:
    case 0x002B:
    case 0x002C:
    case 0x0088:
    case 0x0317:
    case 0x0318:
      return G::Painting;  // WM_SETREDRAW, WM_PAINT, WM_ERASEBKGND, …, WM_PRINT, WM_PRINTCLIENT
    case 0x0003:
    case 0x0005:
    case 0x0018:
    case 0x0024:
    case 0x0046:
    case 0x0047:
    case 0x0214:
    case 0x0216:
    case 0x0231:
    case 0x0232:
    case 0x02E0:
      return G::PositionAndSize;  // WM_MOVE, WM_SIZE, WM_SHOWWINDOW, …, WM_DPICHANGED
    case 0x0006:
    case 0x0007:
    case 0x0008:
    case 0x000A:
    case 0x001C:
    case 0x0021:
    case 0x0022:
      return G::FocusAndActivation;  // WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS, WM_ENABLE, …
    case 0x0113:
    case 0x0118:
      return G::Timers;  // WM_TIMER and the system's own timer
    case 0x004E:
    case 0x0111:
    case 0x0210:
    case 0x0055:
      return G::Notifications;  // WM_NOTIFY, WM_COMMAND, WM_PARENTNOTIFY, WM_NOTIFYFORMAT
    case 0x031D:
      return G::Clipboard;  // WM_CLIPBOARDUPDATE
    default:
      break;
  }
  if ((message >= 0x0081 && message <= 0x0087) || (message >= 0x00A0 && message <= 0x00AD) ||
      message == 0x02A0 || message == 0x02A2)
    return G::NonClient;
  if (message >= 0x0132 && message <= 0x0138) return G::Painting;  // WM_CTLCOLOR*
  if (message >= 0x0300 && message <= 0x030E) return G::Clipboard;
  if ((message >= 0x010D && message <= 0x010F) || (message >= 0x0281 && message <= 0x0291) ||
      message == 0x0050 || message == 0x0051)
    return G::Ime;
  if ((message >= 0x00B0 && message <= 0x00FD) || (message >= 0x0140 && message <= 0x01B0) ||
      (message >= kFirstUserMessage && message < kFirstAppMessage))
    return G::Controls;
  return G::Other;
}

// The messages the quiet switch hides: many per second and rarely what one looks for.
constexpr bool IsNoisy(uint32_t message) {
  return message == 0x0113 /* WM_TIMER */ || message == 0x0200 /* WM_MOUSEMOVE */ ||
         message == 0x0084 /* WM_NCHITTEST */ || message == 0x0020 /* WM_SETCURSOR */ ||
         message == 0x00A0 /* WM_NCMOUSEMOVE */;
}

enum class WindowScope : uint32_t {
  Window,    // the chosen window only
  Children,  // and every window below it
  Thread,    // every window of its thread
  Process,   // every window of its process
};

inline constexpr size_t kFilterListLength = 32;

// Plain data, the same in 32- and 64-bit builds: it lives in shared memory.
struct MessageFilter {
  uint64_t window;
  WindowScope scope;
  uint32_t groups;     // GroupBit()s of the groups shown
  uint32_t quiet;      // non-zero: IsNoisy() messages hidden
  uint32_t onlyCount;  // non-zero: only these messages
  uint32_t skipCount;
  uint32_t unused;
  uint32_t only[kFilterListLength];
  uint32_t skip[kFilterListLength];
};

// What a logging session keeps in its ring's session area for the hook.
struct LogSessionArea {
  MessageFilter filter;
  int64_t startTicks;      // the performance counter when the session began
  int64_t ticksPerSecond;  // its frequency
};

constexpr bool ListHolds(const uint32_t* list, uint32_t count, uint32_t message) {
  for (uint32_t i = 0; i < count && i < kFilterListLength; ++i)
    if (list[i] == message) return true;
  return false;
}

// The decision by number: what the hook asks before it writes a record.
constexpr bool Keeps(const MessageFilter& filter, uint32_t message) {
  if (filter.onlyCount != 0 && !ListHolds(filter.only, filter.onlyCount, message)) return false;
  if (ListHolds(filter.skip, filter.skipCount, message)) return false;
  if (filter.quiet != 0 && IsNoisy(message)) return false;
  return (filter.groups & GroupBit(GroupOf(message))) != 0;
}

}  // namespace quilbo::messages
