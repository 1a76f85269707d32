// The shared ring: order, drops when full, several writers, and the checks a
// writer makes before it trusts a block.
#include "portable/record_ring.h"

#include "portable/hook_board.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace quilbo::ring {
namespace {

// One ring record. Write fills in the ticket, so the reader can check the order.
struct Item {
  uint64_t ticket;
  uint64_t writer;
  uint64_t value;
};

struct Block {
  explicit Block(uint32_t capacity)
      : bytes(RingBytes(capacity, sizeof(Item))), memory(bytes / 8 + 8, 0) {
    // 77 and 3 are the session and the version that IsRing checks below.
    header = FormatRing(memory.data(), 77, 3, capacity, sizeof(Item), 1234);
  }
  size_t bytes;
  std::vector<uint64_t> memory;
  RingHeader* header;
};

// Writes one record; false means the ring was full and the record was dropped.
bool Put(RingHeader* header, uint64_t writer, uint64_t value) {
  return Write(header, [&](void* slot, uint64_t ticket) {
    *static_cast<Item*>(slot) = {ticket, writer, value};
  });
}

// Reads up to limit records, oldest first.
std::vector<Item> Drain(RingHeader* header, size_t limit = 1 << 20) {
  std::vector<Item> items;
  Read(header, limit, [&](const void* slot) { items.push_back(*static_cast<const Item*>(slot)); });
  return items;
}

TEST(RecordRing, KeepsOrderAndCountsDropsWhenFull) {
  Block block(4);
  // With four slots the first four puts succeed and the last two are counted as dropped.
  for (uint64_t i = 0; i < 6; ++i) EXPECT_EQ(Put(block.header, 0, i), i < 4) << i;
  EXPECT_EQ(block.header->dropped.load(), 2u);
  // Draining three frees three slots, while record 3 stays queued.
  auto first = Drain(block.header, 3);
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(first[0].value, 0u);
  EXPECT_EQ(first[2].value, 2u);
  // Freed slots are used again, past the end of the block.
  for (uint64_t i = 10; i < 13; ++i) EXPECT_TRUE(Put(block.header, 0, i));
  auto rest = Drain(block.header);
  ASSERT_EQ(rest.size(), 4u);
  EXPECT_EQ(rest[0].value, 3u);
  EXPECT_EQ(rest[1].value, 10u);
  EXPECT_EQ(rest[3].value, 12u);
  // Tickets run 0 to 3 for the first four records and 4 to 6 for 10 to 12, so dropped writes took
  // no ticket.
  EXPECT_EQ(rest[3].ticket, 6u);
  EXPECT_TRUE(Drain(block.header).empty());
}

TEST(RecordRing, WritersAtOnceLoseNothingButTheDropsTheyCount) {
  // Only 64 slots for 80000 writes, so drops are likely while the reader races the writers.
  Block block(64);
  constexpr uint64_t kWriters = 4, kEach = 20000;
  std::atomic<uint64_t> finished{0};
  std::vector<std::thread> writers;
  for (uint64_t w = 0; w < kWriters; ++w)
    writers.emplace_back([&, w] {
      for (uint64_t i = 0; i < kEach; ++i) Put(block.header, w, i);
      finished.fetch_add(1);
    });
  std::vector<uint64_t> lastSeen(kWriters, 0);
  std::vector<bool> seenAny(kWriters, false);
  uint64_t read = 0, expectedTicket = 0;
  auto take = [&](const void* slot) {
    const Item& item = *static_cast<const Item*>(slot);
    // Tickets must arrive without gaps, even with drops in between.
    EXPECT_EQ(item.ticket, expectedTicket++);
    // Each writer's records arrive in the order it wrote them.
    if (seenAny[item.writer]) {
      EXPECT_GT(item.value, lastSeen[item.writer]);
    }
    seenAny[item.writer] = true;
    lastSeen[item.writer] = item.value;
    ++read;
  };
  while (finished.load() < kWriters) Read(block.header, 1000, take);
  for (auto& writer : writers) writer.join();
  // A final drain after the joins collects whatever is still queued.
  Read(block.header, 1 << 20, take);
  // Every write is either read or counted as dropped; none goes missing.
  EXPECT_EQ(read + block.header->dropped.load(), kWriters * kEach);
  EXPECT_GT(read, 0u);
}

TEST(RecordRing, AWriterChecksSessionVersionAndSize) {
  Block block(8);
  // The block formatted with session 77, version 3 and sizeof(Item) passes. Any other session,
  // version or record size fails, as do a block too small for its slots or its header and an
  // unformatted block.
  EXPECT_TRUE(IsRing(block.memory.data(), block.bytes, 77, 3, sizeof(Item)));
  EXPECT_FALSE(IsRing(block.memory.data(), block.bytes, 78, 3, sizeof(Item)));  // another session
  EXPECT_FALSE(IsRing(block.memory.data(), block.bytes, 77, 4, sizeof(Item)));  // another build
  EXPECT_FALSE(IsRing(block.memory.data(), block.bytes, 77, 3, sizeof(Item) + 8));
  EXPECT_FALSE(
      IsRing(block.memory.data(), block.bytes - 1, 77, 3, sizeof(Item)));  // slots beyond the block
  EXPECT_FALSE(IsRing(block.memory.data(), sizeof(RingHeader) - 1, 77, 3, sizeof(Item)));
  std::vector<uint64_t> blank(block.memory.size(), 0);
  EXPECT_FALSE(IsRing(blank.data(), block.bytes, 0, 0, 0));  // not formatted
}

TEST(RecordRing, AnUnfinishedSlotIsGivenUpAsDropped) {
  Block block(4);
  // A writer claims a slot and never finishes it (its thread died).
  block.header->claimed.fetch_add(1);
  EXPECT_TRUE(Put(block.header, 0, 5));
  EXPECT_TRUE(Drain(block.header).empty());  // the reader waits at the unfinished slot
  // Pending counts both claimed slots, the unfinished one included.
  EXPECT_EQ(Pending(block.header), 2u);
  // Giving up the stuck slot counts it as dropped and lets the reader move on to value 5.
  EXPECT_TRUE(SkipUnfinished(block.header));
  auto items = Drain(block.header);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].value, 5u);
  EXPECT_EQ(block.header->dropped.load(), 1u);
  EXPECT_FALSE(SkipUnfinished(block.header));  // nothing left to give up
}

TEST(HookBoard, ObjectNamesCarryTheProcessAndTheSession) {
  wchar_t name[hook::kObjectNameLength];
  hook::BoardName(0x4D2, name);
  EXPECT_EQ(std::wstring(name), L"Local\\QuilboHookBoard.000004D2");
  hook::RingName(0xDEADBEEF12345678ull, name);
  EXPECT_EQ(std::wstring(name), L"Local\\QuilboMessageRing.DEADBEEF12345678");
  hook::RingName(1, name);
  EXPECT_EQ(std::wstring(name), L"Local\\QuilboMessageRing.0000000000000001");
}

}  // namespace
}  // namespace quilbo::ring
