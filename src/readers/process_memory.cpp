/*
 * Memory managers let a reader place buffers where a control's process can reach them, and read
 * and write them by 64-bit address. The own-process manager uses calloc blocks and plain copies.
 * The foreign manager opens the target, finds its bitness, reads and writes with ReadProcessMemory
 * and WriteProcessMemory, and gets its blocks from VirtualAllocEx through FMemList's callback.
 * MemMgrForWindow picks the manager by the window's process. Failures throw EOSError, or
 * ETargetGone when the target has ended by then.
 */
#include "readers/process_memory.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/system_facts.h"
#include "portable/texts/texts.h"
#include "win/system_error.h"
#include "win/unicode.h"

namespace quilbo::readers {

namespace {

// The localized format gets the code and the system message. A negative snprintf result gives an
// empty text, and the failing call's name is appended in parentheses.
std::string OsErrorText(const char* call, DWORD code) {
  const std::string format = texts::kControlReaders.Text("strOS_ERROR");
  const std::string system = win::Narrow(win::SystemErrorText(code));
  std::string text(format.size() + system.size() + 16, '\0');
  const int length = std::snprintf(text.data(), text.size(), format.c_str(), static_cast<int>(code),
                                   system.c_str());
  text.resize(length > 0 ? static_cast<size_t>(length) : 0);
  return text + " (" + call + ")";
}

// Addresses are kept as uint64_t whatever the tool's own pointer width, and converted through
// uintptr_t.
uint64_t AddressOf(const void* pointer) { return reinterpret_cast<uintptr_t>(pointer); }
void* PointerOf(uint64_t address) {
  return reinterpret_cast<void*>(static_cast<uintptr_t>(address));
}

}  // namespace

EOSError::EOSError(const char* call, DWORD code)
    : std::runtime_error(OsErrorText(call, code)), code_(code) {}

ETargetGone::ETargetGone() : std::runtime_error(texts::kControlReaders.Text("strTARGET_GONE")) {}

ETargetTooWide::ETargetTooWide() : std::runtime_error(texts::kControlReaders.Text("strTOO_WIDE")) {}

TargetBitness BitnessOfProcess(HANDLE process) {
  BOOL targetWow64 = FALSE;
  if (!IsWow64Process(process, &targetWow64)) throw EOSError("IsWow64Process", GetLastError());
  // In a 64-bit tool, a WOW64 target is 32-bit and any other target is 64-bit.
  if constexpr (sizeof(void*) == 8) {
    return targetWow64 ? TargetBitness::Bits32 : TargetBitness::Bits64;
  } else {
    // A 32-bit tool under WOW64 sees a 64-bit target as the one that is not.
    BOOL selfWow64 = FALSE;
    if (!IsWow64Process(GetCurrentProcess(), &selfWow64))
      throw EOSError("IsWow64Process", GetLastError());
    // A non-WOW64 target is 64-bit only when the tool itself runs under WOW64. A 32-bit tool on a
    // 32-bit system sees every target as 32-bit.
    if (selfWow64 && !targetWow64) throw ETargetTooWide();
    return TargetBitness::Bits32;
  }
}

std::wstring TProcessMemMgr::ReadWideStr(uint64_t address) {
  // Each two bytes become one wide character, so 10 bytes give 5 characters.
  const std::string bytes = ReadTerminated(address, 2);
  std::wstring text(bytes.size() / 2, L'\0');
  std::memcpy(text.data(), bytes.data(), text.size() * 2);
  return text;
}

// The tool's own process.

TOwnProcessMemMgr::TOwnProcessMemMgr()
    : TProcessMemMgr(sizeof(void*) == 8 ? TargetBitness::Bits64 : TargetBitness::Bits32) {}

TOwnProcessMemMgr::~TOwnProcessMemMgr() {
  std::lock_guard guard(lock_);
  for (void* block : FMemList) std::free(block);
}

uint64_t TOwnProcessMemMgr::AllocMem(uint32_t size) {
  // A zero size still gets one byte, so every call returns a non-null address that FreeMem can
  // find.
  void* block = std::calloc(std::max<uint32_t>(size, 1), 1);
  if (!block) throw EProcessMemMgr("ProcessMemMgr.AllocMem: not enough memory");
  std::lock_guard guard(lock_);
  FMemList.push_back(block);
  return AddressOf(block);
}

void TOwnProcessMemMgr::FreeMem(uint64_t address) {
  std::lock_guard guard(lock_);
  auto found = std::find(FMemList.begin(), FMemList.end(), PointerOf(address));
  // Only addresses from AllocMem are accepted. A second free of the same address finds nothing and
  // throws.
  if (found == FMemList.end()) throw std::logic_error("ProcessMemMgr.FreeMem: unknown pointer");
  std::free(*found);
  FMemList.erase(found);
}

void TOwnProcessMemMgr::Read(uint64_t source, void* destination, size_t size) {
  std::memcpy(destination, PointerOf(source), size);
}

std::string TOwnProcessMemMgr::ReadStr(uint64_t address) { return ReadTerminated(address, 1); }

void TOwnProcessMemMgr::Write(const void* source, uint64_t destination, size_t size) {
  std::memcpy(PointerOf(destination), source, size);
}

void TOwnProcessMemMgr::WriteStr(const std::string& text, uint64_t destination) {
  // The terminating zero is copied too, so size plus one bytes must fit at the destination.
  Write(text.c_str(), destination, text.size() + 1);
}

std::string TOwnProcessMemMgr::ReadTerminated(uint64_t address, unsigned unitSize) {
  return ReadZeroTerminated(address, unitSize, [](uint64_t from, char* into, size_t size) {
    std::memcpy(into, PointerOf(from), size);
  });
}

// Another process.

namespace {

// SYNCHRONIZE lets a failed read tell a dead target from a refused one; a
// target that grants the memory rights but not that one is still read.
win::UniqueHandle OpenTarget(DWORD processId) {
  // The first attempt asks for limited query rights and SYNCHRONIZE. If that is refused, the
  // second asks for full query rights without SYNCHRONIZE, and only the second failure's error is
  // thrown.
  constexpr DWORD kMemoryRights = PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE;
  HANDLE process = OpenProcess(kMemoryRights | PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE,
                               FALSE, processId);
  if (!process) process = OpenProcess(kMemoryRights | PROCESS_QUERY_INFORMATION, FALSE, processId);
  if (!process) throw EOSError("OpenProcess", GetLastError());
  return win::UniqueHandle(process);
}

}  // namespace

TForeignProcessMemMgr::TForeignProcessMemMgr(DWORD processId)
    : TForeignProcessMemMgr(OpenTarget(processId)) {}

// The bitness is read from the handle before FProcess takes it over, because bases are initialized
// before members. FMemList gets its blocks through AllocBlock.
TForeignProcessMemMgr::TForeignProcessMemMgr(win::UniqueHandle process)
    : TProcessMemMgr(BitnessOfProcess(process.get())),
      FProcess(std::move(process)),
      FMemList([this](uint64_t size) { return AllocBlock(size); }) {}

// Without SYNCHRONIZE the wait fails rather than returning WAIT_OBJECT_0. In that case the exit
// code decides: the target has ended once its code is no longer STILL_ACTIVE.
bool TForeignProcessMemMgr::TargetEnded() const {
  DWORD exitCode = 0;
  if (WaitForSingleObject(FProcess.get(), 0) == WAIT_OBJECT_0) return true;
  return GetExitCodeProcess(FProcess.get(), &exitCode) && exitCode != STILL_ACTIVE;
}

uint64_t TForeignProcessMemMgr::AllocMem(uint32_t size) { return FMemList.AllocMem(size); }

void TForeignProcessMemMgr::FreeMem(uint64_t address) { FMemList.FreeMem(address); }

void TForeignProcessMemMgr::Read(uint64_t source, void* destination, size_t size) {
  SIZE_T done = 0;
  // A short read also counts as a failure. The error code is saved before TargetEnded, whose calls
  // may overwrite it.
  if (!ReadProcessMemory(FProcess.get(), PointerOf(source), destination, size, &done) ||
      done != size) {
    const DWORD error = GetLastError();
    if (TargetEnded()) throw ETargetGone();
    throw EOSError("ReadProcessMemory", error);
  }
}

std::string TForeignProcessMemMgr::ReadStr(uint64_t address) { return ReadTerminated(address, 1); }

void TForeignProcessMemMgr::Write(const void* source, uint64_t destination, size_t size) {
  SIZE_T done = 0;
  if (!WriteProcessMemory(FProcess.get(), PointerOf(destination), source, size, &done) ||
      done != size) {
    const DWORD error = GetLastError();
    if (TargetEnded()) throw ETargetGone();
    throw EOSError("WriteProcessMemory", error);
  }
}

void TForeignProcessMemMgr::WriteStr(const std::string& text, uint64_t destination) {
  Write(text.c_str(), destination, text.size() + 1);
}

std::string TForeignProcessMemMgr::ReadTerminated(uint64_t address, unsigned unitSize) {
  return ReadZeroTerminated(address, unitSize, [this](uint64_t from, char* into, size_t size) {
    Read(from, into, size);
  });
}

// The NT family.

TWinNTProcessMemMgr::TWinNTProcessMemMgr(DWORD processId) : TForeignProcessMemMgr(processId) {}

// MEM_RELEASE requires a size of 0 and frees each whole block AllocBlock recorded.
TWinNTProcessMemMgr::~TWinNTProcessMemMgr() {
  // A target that died took its blocks along; the call then fails harmlessly.
  for (uint64_t base : FBlockList) VirtualFreeEx(FProcess.get(), PointerOf(base), 0, MEM_RELEASE);
}

uint64_t TWinNTProcessMemMgr::AllocBlock(uint64_t size) {
  void* base = VirtualAllocEx(FProcess.get(), nullptr, static_cast<SIZE_T>(size), MEM_COMMIT,
                              PAGE_READWRITE);
  if (!base) {
    const DWORD error = GetLastError();
    if (TargetEnded()) throw ETargetGone();
    throw EOSError("VirtualAllocEx", error);
  }
  FBlockList.push_back(AddressOf(base));
  return AddressOf(base);
}

std::unique_ptr<TProcessMemMgr> MemMgrForWindow(HWND window) {
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  // A window of this process gets the own manager, which opens no handle and copies memory
  // directly.
  if (processId == GetCurrentProcessId()) return std::make_unique<TOwnProcessMemMgr>();
  // A handle that names no window gives process 0, whose opening fails with
  // the system's error.
  return std::make_unique<TWinNTProcessMemMgr>(processId);
}

}  // namespace quilbo::readers
