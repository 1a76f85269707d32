#pragma once
// Memory inside the process that owns a window: buffers for the control
// messages whose structures and texts the control fills in where it lives.
// A manager serves one read and releases everything it reserved when it goes,
// also after an error or when the other process died meanwhile.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "portable/chunk_list.h"
#include "portable/remote_structures.h"
#include "win/handles.h"

namespace quilbo::readers {

// A failing system call: the last error code and the system's text for it.
class EOSError : public std::runtime_error {
 public:
  EOSError(const char* call, DWORD code);
  DWORD Code() const { return code_; }

 private:
  DWORD code_;
};

// The window's program ended (or the window went) while it was being read.
class ETargetGone : public std::runtime_error {
 public:
  ETargetGone();
};

// A 64-bit program cannot be read by the 32-bit build: its structures hold
// pointers this build cannot express.
class ETargetTooWide : public std::runtime_error {
 public:
  ETargetTooWide();
};

class TProcessMemMgr {
 public:
  virtual ~TProcessMemMgr() = default;
  TProcessMemMgr(const TProcessMemMgr&) = delete;
  TProcessMemMgr& operator=(const TProcessMemMgr&) = delete;

  virtual uint64_t AllocMem(uint32_t size) = 0;
  virtual void FreeMem(uint64_t address) = 0;
  virtual void Read(uint64_t source, void* destination, size_t size) = 0;
  virtual std::string ReadStr(uint64_t address) = 0;
  virtual void Write(const void* source, uint64_t destination, size_t size) = 0;
  virtual void WriteStr(const std::string& text, uint64_t destination) = 0;

  // The zero-terminated UTF-16 string at the address (the W messages' texts).
  std::wstring ReadWideStr(uint64_t address);
  void Write(const StructureBytes& bytes, uint64_t destination) {
    Write(bytes.data(), destination, bytes.size());
  }
  // The layout the managed process expects its structures in.
  TargetBitness Bitness() const { return bitness_; }
  // True once the managed process has ended (never for the tool's own).
  virtual bool TargetEnded() const { return false; }

 protected:
  explicit TProcessMemMgr(TargetBitness bitness) : bitness_(bitness) {}
  // The bytes of a zero-terminated string of 1- or 2-byte characters.
  virtual std::string ReadTerminated(uint64_t address, unsigned unitSize) = 0;

 private:
  TargetBitness bitness_;
};

// The tool's own process: plain heap memory.
class TOwnProcessMemMgr : public TProcessMemMgr {
 public:
  TOwnProcessMemMgr();
  ~TOwnProcessMemMgr() override;

  uint64_t AllocMem(uint32_t size) override;
  void FreeMem(uint64_t address) override;
  void Read(uint64_t source, void* destination, size_t size) override;
  std::string ReadStr(uint64_t address) override;
  void Write(const void* source, uint64_t destination, size_t size) override;
  void WriteStr(const std::string& text, uint64_t destination) override;
  using TProcessMemMgr::Write;

 protected:
  std::string ReadTerminated(uint64_t address, unsigned unitSize) override;

 private:
  std::mutex lock_;
  std::vector<void*> FMemList;
};

// Another process: pieces carved first-fit out of blocks reserved in it.
class TForeignProcessMemMgr : public TProcessMemMgr {
 public:
  ~TForeignProcessMemMgr() override = default;

  uint64_t AllocMem(uint32_t size) override;
  void FreeMem(uint64_t address) override;
  void Read(uint64_t source, void* destination, size_t size) override;
  std::string ReadStr(uint64_t address) override;
  void Write(const void* source, uint64_t destination, size_t size) override;
  void WriteStr(const std::string& text, uint64_t destination) override;
  using TProcessMemMgr::Write;
  bool TargetEnded() const override;

  HANDLE Process() const { return FProcess.get(); }
  std::vector<TProcessMemChunk> Chunks() const { return FMemList.Chunks(); }

 protected:
  // Opens the process (raising the system's error when that fails) and
  // learns its bitness.
  explicit TForeignProcessMemMgr(DWORD processId);
  // Obtains a new block of `size` bytes in the target; returns its base.
  virtual uint64_t AllocBlock(uint64_t size) = 0;
  std::string ReadTerminated(uint64_t address, unsigned unitSize) override;

  win::UniqueHandle FProcess;

 private:
  explicit TForeignProcessMemMgr(win::UniqueHandle process);
  ProcessMemChunkList FMemList;
};

// The NT family: blocks reserved with VirtualAllocEx, all released with
// VirtualFreeEx when the manager goes.
class TWinNTProcessMemMgr : public TForeignProcessMemMgr {
 public:
  explicit TWinNTProcessMemMgr(DWORD processId);
  ~TWinNTProcessMemMgr() override;

  const std::vector<uint64_t>& Blocks() const { return FBlockList; }

 protected:
  uint64_t AllocBlock(uint64_t size) override;

 private:
  std::vector<uint64_t> FBlockList;
};

// A new manager for the process that owns the window: the own-process one for
// the tool's own windows, else one for the other process (whose opening fails
// for a handle that names no window).
std::unique_ptr<TProcessMemMgr> MemMgrForWindow(HWND window);

// The layout a process expects: 32-bit for a WOW64 process or on a 32-bit
// system. The 32-bit build raises ETargetTooWide for a 64-bit process.
TargetBitness BitnessOfProcess(HANDLE process);

}  // namespace quilbo::readers
