/*
 * Keeps every piece carved from reserved blocks in one vector, in address order within a block and
 * blocks in creation order. AllocMem takes the lock, tries a first fit, and only when nothing fits
 * reserves a new block through the reserve callback and tries again. FreeMem takes the same lock,
 * marks a piece free and joins it with the free pieces that follow it in its block. Chunks hands
 * out a copy of the vector, taken under the lock.
 */
#include "portable/chunk_list.h"

namespace quilbo {

uint64_t ProcessMemChunkList::BlockSizeFor(uint64_t requested) {
  // A 100-byte request gets 16384 bytes; a 20000-byte request rounds up to 20480, since (20000 +
  // 4095) / 4096 = 5 pages.
  if (requested < 16384) return 16384;
  return (requested + 4095) / 4096 * 4096;
}

bool ProcessMemChunkList::TakeFirstFit(uint64_t size, uint64_t& address) {
  for (size_t i = 0; i < chunks_.size(); ++i) {
    TProcessMemChunk& chunk = chunks_[i];
    // The first piece in vector order that is free and large enough wins, so older blocks fill
    // before newer ones.
    if (chunk.InUse || chunk.Size < size) continue;
    uint64_t rest = chunk.Size - size;
    chunk.InUse = true;
    chunk.Size = size;
    address = chunk.Address;
    // An exact fit splits nothing. Otherwise the rest becomes a free piece directly after it,
    // which keeps address order: taking 100 bytes of a 16384-byte piece at B leaves 16284 free
    // bytes at B + 100.
    if (rest > 0) {
      TProcessMemChunk free{chunk.Address + size, rest, chunk.BlockIndex, false};
      chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(i) + 1, free);
    }
    return true;
  }
  return false;
}

void ProcessMemChunkList::AllocBlock(uint64_t size) {
  uint64_t blockSize = BlockSizeFor(size);
  uint64_t base = reserve_(blockSize);
  // Block indexes count up from 0. The piece goes last, where the second search finds it.
  chunks_.push_back({base, blockSize, blocks_, false});
  ++blocks_;
}

uint64_t ProcessMemChunkList::AllocMem(uint64_t size) {
  std::lock_guard guard(lock_);
  uint64_t address = 0;
  if (TakeFirstFit(size, address)) return address;
  AllocBlock(size);
  // BlockSizeFor never returns less than the request, so the new block's piece is large enough.
  if (TakeFirstFit(size, address)) return address;
  // A fresh block always fits; reaching here means the reservation lied.
  throw EProcessMemMgr("ProcessMemMgr.AllocMem: not enough memory");
}

void ProcessMemChunkList::FreeMem(uint64_t address) {
  std::lock_guard guard(lock_);
  for (size_t i = 0; i < chunks_.size(); ++i) {
    // Only the start address of a piece matches; an address inside a piece does not.
    if (chunks_[i].Address != address) continue;
    TProcessMemChunk& chunk = chunks_[i];
    chunk.InUse = false;
    // Only the free pieces after it, and only within its own block.
    while (i + 1 < chunks_.size() && !chunks_[i + 1].InUse &&
           chunks_[i + 1].BlockIndex == chunk.BlockIndex) {
      // Pieces are joined forward only. A free piece before this one stays separate.
      chunk.Size += chunks_[i + 1].Size;
      chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    }
    return;
  }
  throw std::logic_error("ProcessMemMgr.FreeMem: unknown pointer");
}

std::vector<TProcessMemChunk> ProcessMemChunkList::Chunks() const {
  std::lock_guard guard(lock_);
  return chunks_;
}

}  // namespace quilbo
