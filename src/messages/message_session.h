#pragma once
// A logging session as Quilbo runs it: the board and the ring in shared
// memory, the hook library loaded here and set on the target's threads, and
// the reading of the ring. Reading never waits for the target: a hung target
// only stops sending records.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "portable/message_filter.h"
#include "portable/message_record.h"
#include "win/handles.h"

namespace quilbo::messages {

inline constexpr uint32_t kDefaultRingRecords = 16384;

struct SessionOptions {
  HWND window = nullptr;
  WindowScope scope = WindowScope::Window;
  uint32_t groups = kAllGroups;
  bool quiet = false;
  std::vector<uint32_t> only;  // at most kFilterListLength each
  std::vector<uint32_t> skip;
  uint32_t ringRecords = kDefaultRingRecords;
};

// Why a session did not start.
enum class StartError {
  None,
  NoWindow,       // the handle names no window (any more)
  OwnWindow,      // one of this process's own windows
  OtherBitness,   // a 32-bit target for the 64-bit program, or the reverse
  NoLibrary,      // quilbo-hook.dll is not beside the program
  Busy,           // another Quilbo logs this process already
  SystemRefused,  // shared memory or the hook could not be set (the error is kept)
  TooManyNames,   // more than kFilterListLength messages to show or hide
};

// Why a running session ended by itself.
enum class EndReason {
  Running,
  TargetEnded,     // the window or its process is gone
  LibraryRefused,  // a hook library of another build is still loaded in the target
};

class MessageSession {
 public:
  // Starts logging; null with `error` set when it cannot.
  static std::unique_ptr<MessageSession> Start(const SessionOptions& options, StartError& error,
                                               DWORD& systemError);
  ~MessageSession();
  MessageSession(const MessageSession&) = delete;
  MessageSession& operator=(const MessageSession&) = delete;

  // Appends at most `limit` records that have arrived, oldest first. Never waits.
  size_t Read(std::vector<MessageRecord>& out, size_t limit);
  // Records the ring could not take, and slots given up after a writer vanished.
  uint64_t Dropped() const;
  // Checks whether the session still runs; a session that ended stays ended.
  EndReason Check();
  // The protocol of the library that refused (EndReason::LibraryRefused).
  uint32_t RefusedVersion() const;
  // Removes the hooks and tells the library in the target to let go of the
  // ring (waiting 200 ms at most for it). Called by the destructor too.
  void Stop();
  bool Stopped() const { return hooks_.empty(); }

 private:
  MessageSession() = default;

  win::UniqueHandle boardMapping_;
  win::UniqueMappedView boardView_;
  win::UniqueHandle ringMapping_;
  win::UniqueMappedView ringView_;
  win::UniqueModule library_;
  std::vector<win::UniqueHook> hooks_;
  std::vector<DWORD> threads_;
  win::UniqueHandle process_;
  HWND window_ = nullptr;
  uint64_t session_ = 0;
  uint64_t stuckSince_ = 0;  // tick count when the reader first found the oldest slot unfinished
  EndReason end_ = EndReason::Running;
};

}  // namespace quilbo::messages
