#pragma once
// The pieces of memory a foreign-process memory manager hands out from the
// blocks it reserved in the other process: first fit with split on
// allocation; on release a piece absorbs the free pieces after it in the same
// block. Addresses are plain numbers here; the manager does the reserving.
#include <cstdint>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace quilbo {

// Raised when no piece can be provided.
class EProcessMemMgr : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TProcessMemChunk {
  uint64_t Address = 0;
  uint64_t Size = 0;
  int BlockIndex = 0;
  bool InUse = false;
};

class ProcessMemChunkList {
 public:
  // Reserves a block of `size` bytes in the target and returns its base address.
  using ReserveBlock = std::function<uint64_t(uint64_t size)>;

  explicit ProcessMemChunkList(ReserveBlock reserve) : reserve_(std::move(reserve)) {}

  // The block size for a request: 16384 bytes below that, else rounded up to 4096.
  static uint64_t BlockSizeFor(uint64_t requested);

  // First fit with split; reserves a new block when nothing fits. Sizes are
  // neither rounded nor aligned: pieces follow each other byte by byte.
  uint64_t AllocMem(uint64_t size);
  // Throws std::logic_error "ProcessMemMgr.FreeMem: unknown pointer" for an
  // address never handed out.
  void FreeMem(uint64_t address);

  int BlockCount() const { return blocks_; }
  std::vector<TProcessMemChunk> Chunks() const;

 private:
  bool TakeFirstFit(uint64_t size, uint64_t& address);
  void AllocBlock(uint64_t size);

  mutable std::mutex lock_;
  ReserveBlock reserve_;
  std::vector<TProcessMemChunk> chunks_;  // address order within a block, blocks in creation order
  int blocks_ = 0;
};

}  // namespace quilbo
