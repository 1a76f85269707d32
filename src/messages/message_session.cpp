#include "messages/message_session.h"

#include <tlhelp32.h>

#include <algorithm>
#include <cstring>

#include "portable/hook_board.h"
#include "portable/record_ring.h"

namespace quilbo::messages {

namespace {

constexpr size_t kMaxThreads = 512;  // a process-wide session hooks no more threads than this
constexpr ULONGLONG kUnfinishedSlotMs = 1000;  // a writer that has not finished by then is gone

hook::HookBoard* Board(const win::UniqueMappedView& view) {
  return static_cast<hook::HookBoard*>(view.get());
}
ring::RingHeader* Ring(const win::UniqueMappedView& view) {
  return static_cast<ring::RingHeader*>(view.get());
}

std::wstring LibraryPath() {
  wchar_t path[MAX_PATH];
  DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  std::wstring folder(path, length);
  folder.erase(folder.find_last_of(L"\\/") + 1);
  return folder + L"quilbo-hook.dll";
}

bool IsWow64(HANDLE process) {
  BOOL wow64 = FALSE;
  return ::IsWow64Process(process, &wow64) && wow64;
}

// The threads of a process, at most kMaxThreads.
std::vector<DWORD> ThreadsOf(DWORD processId) {
  std::vector<DWORD> threads;
  win::UniqueFileHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
  if (!snapshot) return threads;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = ::Thread32First(snapshot.get(), &entry); more && threads.size() < kMaxThreads;
       more = ::Thread32Next(snapshot.get(), &entry)) {
    if (entry.th32OwnerProcessID == processId) threads.push_back(entry.th32ThreadID);
  }
  return threads;
}

uint64_t NewSessionId() {
  LARGE_INTEGER counter;
  ::QueryPerformanceCounter(&counter);
  uint64_t id = (static_cast<uint64_t>(::GetCurrentProcessId()) << 40) ^
                static_cast<uint64_t>(counter.QuadPart) ^
                (static_cast<uint64_t>(::GetTickCount64()) << 20);
  return id == 0 ? 1 : id;
}

}  // namespace

std::unique_ptr<MessageSession> MessageSession::Start(const SessionOptions& options,
                                                      StartError& error, DWORD& systemError) {
  error = StartError::None;
  systemError = 0;
  auto fail = [&](StartError why) {
    error = why;
    if (why == StartError::SystemRefused) systemError = ::GetLastError();
    return std::unique_ptr<MessageSession>();
  };
  if (!options.window || !::IsWindow(options.window)) return fail(StartError::NoWindow);
  if (options.only.size() > kFilterListLength || options.skip.size() > kFilterListLength)
    return fail(StartError::TooManyNames);
  DWORD processId = 0;
  const DWORD threadId = ::GetWindowThreadProcessId(options.window, &processId);
  if (threadId == 0) return fail(StartError::NoWindow);
  if (processId == ::GetCurrentProcessId()) return fail(StartError::OwnWindow);

  std::unique_ptr<MessageSession> s(new MessageSession);
  s->window_ = options.window;
  s->process_.reset(
      ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, processId));
  if (s->process_ && IsWow64(s->process_.get()) != IsWow64(::GetCurrentProcess()))
    return fail(StartError::OtherBitness);

  // The board: made here, or found still open in the target from an earlier session.
  wchar_t name[hook::kObjectNameLength];
  hook::BoardName(processId, name);
  s->boardMapping_.reset(::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                              sizeof(hook::HookBoard), name));
  if (!s->boardMapping_) return fail(StartError::SystemRefused);
  s->boardView_.reset(::MapViewOfFile(s->boardMapping_.get(), FILE_MAP_READ | FILE_MAP_WRITE, 0, 0,
                                      sizeof(hook::HookBoard)));
  if (!s->boardView_) return fail(StartError::SystemRefused);
  hook::HookBoard* board = Board(s->boardView_);
  if (board->magic == hook::kBoardMagic && board->session.load() != 0) {
    // Taken while its owner lives; an owner that ended left it to us.
    win::UniqueHandle owner(::OpenProcess(SYNCHRONIZE, FALSE, board->ownerProcess.load()));
    if (owner && ::WaitForSingleObject(owner.get(), 0) == WAIT_TIMEOUT &&
        board->ownerProcess.load() != ::GetCurrentProcessId())
      return fail(StartError::Busy);
  }

  // The ring, named after a new session.
  s->session_ = NewSessionId();
  const uint32_t capacity = std::clamp<uint32_t>(options.ringRecords, 1, 1u << 20);
  const size_t bytes = ring::RingBytes(capacity, sizeof(MessageRecord));
  hook::RingName(s->session_, name);
  s->ringMapping_.reset(::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                             static_cast<DWORD>(bytes), name));
  if (!s->ringMapping_) return fail(StartError::SystemRefused);
  s->ringView_.reset(
      ::MapViewOfFile(s->ringMapping_.get(), FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, bytes));
  if (!s->ringView_) return fail(StartError::SystemRefused);
  ring::RingHeader* header =
      ring::FormatRing(s->ringView_.get(), s->session_, hook::kHookProtocolVersion, capacity,
                       sizeof(MessageRecord), ::GetCurrentProcessId());
  static_assert(sizeof(LogSessionArea) <= ring::kSessionAreaBytes);
  auto* area = new (header->sessionArea) LogSessionArea{};
  area->filter.window = reinterpret_cast<uintptr_t>(options.window);
  area->filter.scope = options.scope;
  area->filter.groups = options.groups;
  area->filter.quiet = options.quiet ? 1 : 0;
  area->filter.onlyCount = static_cast<uint32_t>(options.only.size());
  std::copy(options.only.begin(), options.only.end(), area->filter.only);
  area->filter.skipCount = static_cast<uint32_t>(options.skip.size());
  std::copy(options.skip.begin(), options.skip.end(), area->filter.skip);
  LARGE_INTEGER now, frequency;
  ::QueryPerformanceCounter(&now);
  ::QueryPerformanceFrequency(&frequency);
  area->startTicks = now.QuadPart;
  area->ticksPerSecond = frequency.QuadPart;

  // Announce the session, then hook: the library reads the board at its first message.
  board->version = hook::kHookProtocolVersion;
  board->ringBytes = static_cast<uint32_t>(bytes);
  board->refusedVersion.store(0);
  board->ownerProcess.store(::GetCurrentProcessId());
  board->magic = hook::kBoardMagic;
  board->session.store(s->session_, std::memory_order_release);

  const std::wstring path = LibraryPath();
  s->library_.reset(::LoadLibraryW(path.c_str()));
  if (!s->library_) {
    board->session.store(0);
    return fail(StartError::NoLibrary);
  }
  struct Procedure {
    int kind;
    const char* name;
  } constexpr kProcedures[] = {{WH_CALLWNDPROC, "QuilboCallWndProc"},
                               {WH_CALLWNDPROCRET, "QuilboCallWndRetProc"},
                               {WH_GETMESSAGE, "QuilboGetMsgProc"}};
  s->threads_ =
      options.scope == WindowScope::Process ? ThreadsOf(processId) : std::vector<DWORD>{threadId};
  for (DWORD thread : s->threads_) {
    for (const Procedure& procedure : kProcedures) {
      auto proc = reinterpret_cast<HOOKPROC>(
          reinterpret_cast<void*>(::GetProcAddress(s->library_.get(), procedure.name)));
      if (!proc) {
        s->Stop();
        return fail(StartError::NoLibrary);
      }
      HHOOK hook = ::SetWindowsHookExW(procedure.kind, proc, s->library_.get(), thread);
      if (!hook) {
        // A thread of the process may have ended meanwhile; the window's own must hook.
        if (thread != threadId) continue;
        systemError = ::GetLastError();
        s->Stop();
        error = StartError::SystemRefused;
        return nullptr;
      }
      s->hooks_.emplace_back(hook);
    }
  }
  // The library loads at the target's first hooked message: give it one.
  ::PostThreadMessageW(threadId, WM_NULL, 0, 0);
  return s;
}

MessageSession::~MessageSession() { Stop(); }

size_t MessageSession::Read(std::vector<MessageRecord>& out, size_t limit) {
  ring::RingHeader* header = Ring(ringView_);
  if (!header) return 0;
  size_t count = ring::Read(header, limit, [&](const void* slot) {
    out.push_back(*static_cast<const MessageRecord*>(slot));
  });
  // A writer that claimed a slot and vanished (its thread ended mid-write)
  // would hold every later record back: give its slot up after a while.
  if (count == 0 && ring::Pending(header) > 0) {
    const ULONGLONG now = ::GetTickCount64();
    if (stuckSince_ == 0) {
      stuckSince_ = now;
    } else if (now - stuckSince_ > kUnfinishedSlotMs) {
      ring::SkipUnfinished(header);
      stuckSince_ = 0;
    }
  } else {
    stuckSince_ = 0;
  }
  return count;
}

uint64_t MessageSession::Dropped() const {
  ring::RingHeader* header = Ring(ringView_);
  return header ? header->dropped.load() : 0;
}

EndReason MessageSession::Check() {
  if (end_ != EndReason::Running) return end_;
  if (!::IsWindow(window_) ||
      (process_ && ::WaitForSingleObject(process_.get(), 0) == WAIT_OBJECT_0))
    end_ = EndReason::TargetEnded;
  else if (boardView_ && Board(boardView_)->refusedVersion.load() != 0)
    end_ = EndReason::LibraryRefused;
  return end_;
}

uint32_t MessageSession::RefusedVersion() const {
  return boardView_ ? Board(boardView_)->refusedVersion.load() : 0;
}

void MessageSession::Stop() {
  if (boardView_) {
    hook::HookBoard* board = Board(boardView_);
    if (board->session.load() == session_) {
      board->session.store(0);
      // The library lets go of the ring at its next message; nudge each
      // thread and give it a moment, never more (the target may hang).
      if (!hooks_.empty()) {
        for (DWORD thread : threads_) ::PostThreadMessageW(thread, WM_NULL, 0, 0);
        const ULONGLONG until = ::GetTickCount64() + 200;
        while (board->attachedSession.load() == session_ && ::GetTickCount64() < until) ::Sleep(5);
      }
      board->ownerProcess.store(0);
    }
  }
  hooks_.clear();
}

}  // namespace quilbo::messages
