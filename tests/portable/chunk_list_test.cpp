/*
 * Drives ProcessMemChunkList against a fake reserver that hands out blocks 0x100000 apart and
 * records each size it is asked for. The tests check which block sizes are requested, where first
 * fit places each piece, and how freeing merges a piece with the free pieces after it inside one
 * block. A list gets its blocks only through the reserve callback passed to its constructor, so a
 * throwing callback shows how a failed reservation leaves the list.
 */
#include "portable/chunk_list.h"

#include <gtest/gtest.h>

namespace quilbo {
namespace {

// A pretend target process: blocks at well-apart addresses, their sizes noted.
struct FakeTarget {
  std::vector<uint64_t> sizes;
  uint64_t next = 0x10000;
  // The lambda captures this, so the FakeTarget must outlive every list built from it; successive
  // calls return 0x10000, 0x110000 and so on.
  ProcessMemChunkList::ReserveBlock Reserver() {
    return [this](uint64_t size) {
      sizes.push_back(size);
      uint64_t base = next;
      next += 0x100000;
      return base;
    };
  }
};

TEST(ChunkList, FirstFitSplitsOneBlockByteByByte) {
  FakeTarget target;
  ProcessMemChunkList list(target.Reserver());
  uint64_t text = list.AllocMem(1024);
  uint64_t column = list.AllocMem(32);
  uint64_t item = list.AllocMem(40);
  // 1024 + 32 + 40 = 1096 bytes fit in one block of the 16384-byte minimum, so only one
  // reservation is made.
  ASSERT_EQ(target.sizes, std::vector<uint64_t>{16384});
  EXPECT_EQ(text, 0x10000u);
  EXPECT_EQ(column, 0x10000u + 1024);
  EXPECT_EQ(item, 0x10000u + 1056);
  auto chunks = list.Chunks();
  // Three used pieces plus the free remainder of 16384 − 1096 = 15288 bytes.
  ASSERT_EQ(chunks.size(), 4u);
  EXPECT_EQ(chunks[3].Size, 16384u - 1096);
  EXPECT_FALSE(chunks[3].InUse);
}

TEST(ChunkList, BlockSizes) {
  EXPECT_EQ(ProcessMemChunkList::BlockSizeFor(1), 16384u);
  EXPECT_EQ(ProcessMemChunkList::BlockSizeFor(16383), 16384u);
  EXPECT_EQ(ProcessMemChunkList::BlockSizeFor(16384), 16384u);
  // One byte over 16384 costs a further 4096 bytes: 16385 gives 20480.
  EXPECT_EQ(ProcessMemChunkList::BlockSizeFor(16385), 20480u);
  FakeTarget target;
  ProcessMemChunkList list(target.Reserver());
  list.AllocMem(16385);
  EXPECT_EQ(target.sizes, std::vector<uint64_t>{20480});
}

TEST(ChunkList, ASecondBlockNeverMergesWithTheFirst) {
  FakeTarget target;
  ProcessMemChunkList list(target.Reserver());
  uint64_t a = list.AllocMem(16000);
  uint64_t b = list.AllocMem(1000);  // more than the 384 bytes left in block 0
  ASSERT_EQ(target.sizes.size(), 2u);
  EXPECT_EQ(list.BlockCount(), 2);
  list.FreeMem(a);
  list.FreeMem(b);
  auto chunks = list.Chunks();
  // Block 0: the freed piece has absorbed its free follower; block 1 likewise, apart.
  ASSERT_EQ(chunks.size(), 2u);
  EXPECT_EQ(chunks[0].BlockIndex, 0);
  // The 16000 used bytes and the 384 free bytes after them merge back into the whole 16384.
  EXPECT_EQ(chunks[0].Size, 16384u);
  EXPECT_EQ(chunks[1].BlockIndex, 1);
  EXPECT_EQ(chunks[1].Size, 16384u);
}

TEST(ChunkList, AFreedPieceAbsorbsOnlyFreePiecesAfterIt) {
  FakeTarget target;
  ProcessMemChunkList laterFirst(target.Reserver());
  uint64_t x = laterFirst.AllocMem(100);
  uint64_t y = laterFirst.AllocMem(100);
  laterFirst.AllocMem(100);  // keeps the rest of the block apart
  // y is freed first, so when x is freed it finds y free right after it and takes it in: 100 + 100
  // = 200.
  laterFirst.FreeMem(y);
  laterFirst.FreeMem(x);
  EXPECT_EQ(laterFirst.Chunks().size(), 3u) << "x absorbed y: one free piece of 200";
  EXPECT_EQ(laterFirst.Chunks()[0].Size, 200u);

  ProcessMemChunkList earlierFirst(target.Reserver());
  x = earlierFirst.AllocMem(100);
  y = earlierFirst.AllocMem(100);
  earlierFirst.AllocMem(100);
  earlierFirst.FreeMem(x);
  earlierFirst.FreeMem(y);
  // Here x is freed while y is still in use, and y, freed later, finds only the used third piece
  // after it, so the two free pieces of 100 stay apart.
  EXPECT_EQ(earlierFirst.Chunks().size(), 4u) << "y never merges into x before it";

  // A freed piece is found again first: first fit reuses it.
  EXPECT_EQ(earlierFirst.AllocMem(50), x);
}

TEST(ChunkList, UnknownAddressesAndFailedReservations) {
  FakeTarget target;
  ProcessMemChunkList list(target.Reserver());
  uint64_t a = list.AllocMem(10);
  try {
    // a + 1 lies inside a handed-out piece but is not its start, so the list does not know it.
    list.FreeMem(a + 1);
    ADD_FAILURE() << "an address never handed out must fail";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "ProcessMemMgr.FreeMem: unknown pointer");
  }
  ProcessMemChunkList failing([](uint64_t) -> uint64_t { throw std::runtime_error("VirtualAllocEx failed"); });
  EXPECT_THROW(failing.AllocMem(10), std::runtime_error);
  // A failed reservation leaves no block behind in the list.
  EXPECT_TRUE(failing.Chunks().empty());
}

}  // namespace
}  // namespace quilbo
