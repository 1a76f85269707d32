#pragma once
// A ring of fixed-size records in one block of memory that several writers
// (threads of another process) fill and one reader empties. Writers never
// wait: a full ring counts the record as dropped. The block starts with a
// header that names the session and the layout's version, so a writer left
// over from an earlier session, or built from other sources, can tell that
// the block is not its own before it writes.
//
// Nothing here allocates or calls the system: the block may be shared
// memory mapped into two processes of different bitness.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

namespace quilbo::ring {

inline constexpr uint32_t kRingMagic = 0x474E5251;  // "QRNG"
// The bytes a session keeps beside the ring for its writers (their settings).
inline constexpr size_t kSessionAreaBytes = 512;

static_assert(std::atomic<uint64_t>::is_always_lock_free,
              "the ring's counters are shared between processes");

struct alignas(64) RingHeader {
  uint32_t magic;
  uint32_t version;  // of the record layout and the session area
  uint64_t session;
  uint32_t capacity;   // slots
  uint32_t slotBytes;  // a slot: its 8-byte stamp, then the record
  uint32_t recordBytes;
  uint32_t readerProcess;                      // writers in this process stay silent
  alignas(64) std::atomic<uint64_t> claimed;   // tickets handed to writers
  alignas(64) std::atomic<uint64_t> consumed;  // tickets the reader is done with
  std::atomic<uint64_t> dropped;               // records that found the ring full
  alignas(64) unsigned char sessionArea[kSessionAreaBytes];
};

inline constexpr size_t SlotBytes(size_t recordBytes) { return 8 + (recordBytes + 7) / 8 * 8; }
inline constexpr size_t RingBytes(uint32_t capacity, size_t recordBytes) {
  return sizeof(RingHeader) + capacity * SlotBytes(recordBytes);
}

// Lays out a fresh ring in `memory` (RingBytes(capacity, recordBytes) long, zeroed).
inline RingHeader* FormatRing(void* memory, uint64_t session, uint32_t version, uint32_t capacity,
                              uint32_t recordBytes, uint32_t readerProcess) {
  auto* header = new (memory) RingHeader{};
  header->version = version;
  header->session = session;
  header->capacity = capacity;
  header->recordBytes = recordBytes;
  header->slotBytes = static_cast<uint32_t>(SlotBytes(recordBytes));
  header->readerProcess = readerProcess;
  header->claimed.store(0);
  header->consumed.store(0);
  header->dropped.store(0);
  std::atomic_thread_fence(std::memory_order_release);
  // The magic last: a writer that sees it sees the rest.
  std::atomic_ref<uint32_t>(header->magic).store(kRingMagic, std::memory_order_release);
  return header;
}

// True when `memory` (of `bytes`) holds a ring of this session and version
// whose slots fit in it: what a writer checks once before it uses a block.
inline bool IsRing(const void* memory, size_t bytes, uint64_t session, uint32_t version,
                   uint32_t recordBytes) {
  if (bytes < sizeof(RingHeader)) return false;
  auto* header = static_cast<const RingHeader*>(memory);
  if (std::atomic_ref<const uint32_t>(header->magic).load(std::memory_order_acquire) != kRingMagic)
    return false;
  return header->session == session && header->version == version &&
         header->recordBytes == recordBytes && header->slotBytes == SlotBytes(recordBytes) &&
         header->capacity > 0 &&
         header->capacity <= (bytes - sizeof(RingHeader)) / header->slotBytes;
}

inline unsigned char* SlotAt(RingHeader* header, uint64_t ticket) {
  auto* slots = reinterpret_cast<unsigned char*>(header + 1);
  return slots + (ticket % header->capacity) * header->slotBytes;
}

// Puts one record into the ring: `fill(void* record, uint64_t ticket)` writes
// it in place. Returns false (and counts a drop) when the ring is full.
template <typename Fill>
bool Write(RingHeader* header, Fill&& fill) {
  uint64_t ticket = header->claimed.load(std::memory_order_relaxed);
  for (;;) {
    if (ticket - header->consumed.load(std::memory_order_acquire) >= header->capacity) {
      header->dropped.fetch_add(1, std::memory_order_relaxed);
      return false;
    }
    if (header->claimed.compare_exchange_weak(ticket, ticket + 1, std::memory_order_acq_rel,
                                              std::memory_order_relaxed))
      break;
  }
  unsigned char* slot = SlotAt(header, ticket);
  fill(static_cast<void*>(slot + 8), ticket);
  std::atomic_ref<uint64_t>(*reinterpret_cast<uint64_t*>(slot))
      .store(ticket + 1, std::memory_order_release);
  return true;
}

// The reader's side: hands each finished record, oldest first, to
// `take(const void* record)`, at most `limit` of them, and frees their slots.
// Stops at the first slot a writer claimed but has not finished.
template <typename Take>
size_t Read(RingHeader* header, size_t limit, Take&& take) {
  size_t count = 0;
  uint64_t ticket = header->consumed.load(std::memory_order_relaxed);
  while (count < limit) {
    unsigned char* slot = SlotAt(header, ticket);
    auto stamp = std::atomic_ref<uint64_t>(*reinterpret_cast<uint64_t*>(slot));
    if (stamp.load(std::memory_order_acquire) != ticket + 1) break;
    take(static_cast<const void*>(slot + 8));
    ++ticket;
    ++count;
    header->consumed.store(ticket, std::memory_order_release);
  }
  return count;
}

// A writer that claimed a slot and never finished it (its thread ended in
// the middle) would stop the reader for good: the reader gives the slot up,
// counted as dropped, once it has waited long enough. Returns whether there
// was such a slot.
inline bool SkipUnfinished(RingHeader* header) {
  uint64_t ticket = header->consumed.load(std::memory_order_relaxed);
  if (header->claimed.load(std::memory_order_acquire) == ticket) return false;
  unsigned char* slot = SlotAt(header, ticket);
  if (std::atomic_ref<uint64_t>(*reinterpret_cast<uint64_t*>(slot))
          .load(std::memory_order_acquire) == ticket + 1)
    return false;
  header->dropped.fetch_add(1, std::memory_order_relaxed);
  header->consumed.store(ticket + 1, std::memory_order_release);
  return true;
}

// Records claimed but not yet read.
inline uint64_t Pending(const RingHeader* header) {
  return header->claimed.load(std::memory_order_acquire) -
         header->consumed.load(std::memory_order_acquire);
}

}  // namespace quilbo::ring
