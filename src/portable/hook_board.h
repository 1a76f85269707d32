#pragma once
// The board through which Quilbo tells a hook library, loaded into another
// process, which session is current. One board per target process, named
// after its process ID; each session's ring is named after the session's ID.
// A library that stays loaded after its session (unhooking does not unload
// it) finds a new session on the board and never writes into an old ring;
// a library of another build finds another version word, stays silent and
// says so on the board.
//
// The board's own layout never changes; what may change between builds is
// announced by `version` and checked before anything else is read.
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace quilbo::hook {

inline constexpr uint32_t kBoardMagic = 0x44524251;  // "QBRD"
// The version of the hook library's protocol: the ring's header, its session
// area and the record. A build that changes any of them raises it.
inline constexpr uint32_t kHookProtocolVersion = 1;

struct alignas(8) HookBoard {
  uint32_t magic;
  uint32_t version;                       // the protocol the current session speaks
  std::atomic<uint64_t> session;          // 0: no session; the library stays silent
  std::atomic<uint64_t> attachedSession;  // the session a library in the target writes for
  std::atomic<uint32_t> ownerProcess;     // the Quilbo process running the session
  std::atomic<uint32_t> loadedVersion;    // the protocol of the library that wrote last
  std::atomic<uint32_t> refusedVersion;  // non-zero: a library of this protocol refused the session
  uint32_t ringBytes;                    // the size of the session's ring
};
static_assert(sizeof(HookBoard) == 40);
static_assert(std::atomic<uint64_t>::is_always_lock_free);

// "Local\QuilboHookBoard.000004D2" and "Local\QuilboMessageRing.00000000DEADBEEF":
// written into a buffer, since the hook library allocates nothing.
inline constexpr size_t kObjectNameLength = 48;
inline void FormatObjectName(const char* stem, uint64_t number, int digits,
                             wchar_t (&out)[kObjectNameLength]) {
  constexpr char kHex[] = "0123456789ABCDEF";
  size_t at = 0;
  for (const char* c = "Local\\"; *c; ++c) out[at++] = static_cast<wchar_t>(*c);
  for (const char* c = stem; *c && at + digits + 2 < kObjectNameLength; ++c)
    out[at++] = static_cast<wchar_t>(*c);
  out[at++] = L'.';
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
    out[at++] = static_cast<wchar_t>(kHex[(number >> shift) & 0xF]);
  out[at] = 0;
}
inline void BoardName(uint32_t processId, wchar_t (&out)[kObjectNameLength]) {
  FormatObjectName("QuilboHookBoard", processId, 8, out);
}
inline void RingName(uint64_t session, wchar_t (&out)[kObjectNameLength]) {
  FormatObjectName("QuilboMessageRing", session, 16, out);
}

}  // namespace quilbo::hook
