/*
 * Gathers what can be learned about one process, from its ID or from one of its windows, into a
 * ProcessFacts. ReadProcessFactsById opens the process once, with the widest access it is granted,
 * and then asks for each fact separately. A read that fails leaves only that Fact empty, so one
 * refused question does not hide the others. Account names are looked up on detached threads, with
 * one thread shared by every caller asking about the same SID, so a slow lookup costs each caller
 * at most its time-out. Functions the running Windows may lack are looked up by name, and when one
 * is absent its fact is left unknown.
 */
#include <windows.h>
// After windows.h, which they need.
#include <psapi.h>
#include <sddl.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "core/window_facts.h"
#include "win/dpi.h"
#include "win/handles.h"
#include "win/system_error.h"
#include "win/unicode.h"

namespace quilbo {

namespace {

// A version resource larger than this makes all three version texts unreadable rather than empty.
constexpr DWORD kMaxVersionInfoBytes = 1024 * 1024;

// Functions of later Windows versions (or of ntdll), looked up so that
// Windows 7 still starts.
template <typename Function>
Function SystemFunction(const wchar_t* module, const char* name) {
  HMODULE handle = ::GetModuleHandleW(module);
  // A module this process has not loaded, or a missing export, gives a null function; every caller
  // checks for null before calling.
  FARPROC address = handle ? ::GetProcAddress(handle, name) : nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
}

// The layouts ntdll fills; only the fields read here are named.
struct BasicInformation {
  // The unread fields still fix the offsets of the two read ones and the size handed to the query,
  // so none may be dropped.
  LONG exitStatus;
  void* pebBaseAddress;
  ULONG_PTR affinityMask;
  LONG basePriority;
  ULONG_PTR uniqueProcessId;
  ULONG_PTR inheritedFromUniqueProcessId;
};
struct CountedString {
  // Counts bytes, not characters, which is why every reader divides by sizeof(wchar_t).
  USHORT length;
  USHORT maximumLength;
  wchar_t* buffer;
};
constexpr int kProcessBasicInformation = 0;
constexpr int kProcessCommandLineInformation = 60;
using QueryInformationProcess = LONG(NTAPI*)(HANDLE, int, void*, ULONG, ULONG*);

QueryInformationProcess NtQuery() {
  // Looked up once per run; a function-local static is initialised once even when several threads
  // call at the same time.
  static const auto query =
      SystemFunction<QueryInformationProcess>(L"ntdll.dll", "NtQueryInformationProcess");
  return query;
}

std::string Narrowed(const wchar_t* text, size_t length) {
  // Caps the wide text at kMaxFactTextLength characters before converting it, so an oversized
  // command line cannot make a fact grow without bound.
  return win::Narrow(std::wstring_view(text, std::min(length, kMaxFactTextLength)));
}

template <typename T>
bool ReadRemote(HANDLE process, const void* address, T& value) {
  SIZE_T read = 0;
  // A partial read counts as a failure, so value is never used half-filled.
  return ::ReadProcessMemory(process, address, &value, sizeof value, &read) && read == sizeof value;
}

// Windows 8.1 and later answer the command line directly; before, it is
// read from the process parameters its environment block points to, which
// have this program's own layout (a 32-bit build does not read 64-bit processes).
Fact<std::string> CommandLineOf(HANDLE process) {
  QueryInformationProcess query = NtQuery();
  if (!query) return std::nullopt;
  // The answer is a CountedString followed by its text; because length is a USHORT, the text is at
  // most 65535 bytes, which fits behind the header.
  std::vector<unsigned char> buffer(sizeof(CountedString) + 65536);
  ULONG needed = 0;
  if (query(process, kProcessCommandLineInformation, buffer.data(),
            static_cast<ULONG>(buffer.size()), &needed) >= 0) {
    CountedString line{};
    std::memcpy(&line, buffer.data(), sizeof line);
    const auto* begin = reinterpret_cast<const unsigned char*>(line.buffer);
    // The text is used only if it lies wholly inside this buffer; otherwise the path through the
    // process parameters below is tried.
    if (begin >= buffer.data() && begin + line.length <= buffer.data() + buffer.size())
      return Narrowed(line.buffer, line.length / sizeof(wchar_t));
  }
#ifndef _WIN64
  BOOL targetWow64 = FALSE, selfWow64 = FALSE;
  ::IsWow64Process(process, &targetWow64);
  ::IsWow64Process(::GetCurrentProcess(), &selfWow64);
  // A 32-bit build under emulation cannot follow a native 64-bit target's layout. On a 32-bit
  // system both flags stay FALSE and the read goes ahead.
  if (selfWow64 && !targetWow64) return std::nullopt;
#endif
  BasicInformation basic{};
  if (query(process, kProcessBasicInformation, &basic, sizeof basic, nullptr) < 0 ||
      !basic.pebBaseAddress)
    return std::nullopt;
  // PEB.ProcessParameters and RTL_USER_PROCESS_PARAMETERS.CommandLine.
  constexpr size_t kParametersOffset = sizeof(void*) == 8 ? 0x20 : 0x10;
  constexpr size_t kCommandLineOffset = sizeof(void*) == 8 ? 0x70 : 0x40;
  const auto* peb = static_cast<const unsigned char*>(basic.pebBaseAddress);
  const unsigned char* parameters = nullptr;
  CountedString line{};
  // The first read fetches the pointer to the parameters and the second fetches the counted string
  // inside them. Its buffer still points into the target's memory, which is why one more read
  // follows.
  if (!ReadRemote(process, peb + kParametersOffset, parameters) || !parameters ||
      !ReadRemote(process, parameters + kCommandLineOffset, line))
    return std::nullopt;
  std::wstring text(line.length / sizeof(wchar_t), L'\0');
  SIZE_T read = 0;
  // An empty command line skips the read and yields "".
  if (!text.empty() &&
      !::ReadProcessMemory(process, line.buffer, text.data(), text.size() * sizeof(wchar_t), &read))
    return std::nullopt;
  return Narrowed(text.data(), text.size());
}

Fact<uint32_t> ParentOf(HANDLE process) {
  QueryInformationProcess query = NtQuery();
  BasicInformation basic{};
  if (!query || query(process, kProcessBasicInformation, &basic, sizeof basic, nullptr) < 0)
    return std::nullopt;
  // The ID recorded when the process was created; that process may since have exited and its ID
  // been reused, which ParentPath checks.
  return static_cast<uint32_t>(basic.inheritedFromUniqueProcessId);
}

uint64_t Ticks(const FILETIME& time) {
  // FILETIME counts 100-ns units in two halves; for example high 1 and low 5 give 4294967301.
  return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

Fact<std::string> ImagePathOf(HANDLE process) {
  std::vector<wchar_t> path(32768);
  DWORD size = static_cast<DWORD>(path.size());
  // On success, size holds the number of characters written, without the terminator.
  if (!::QueryFullProcessImageNameW(process, 0, path.data(), &size)) return std::nullopt;
  return Narrowed(path.data(), size);
}

// The parent's path, unless the ID now names a younger process that took it over.
std::string ParentPath(uint32_t parentId, uint64_t childCreated) {
  win::UniqueHandle parent(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, parentId));
  if (!parent) return {};
  FILETIME created{}, exited{}, kernel{}, user{};
  // A process that started after the child cannot be its parent. A childCreated of 0 (times
  // unknown) skips this check, and so does a failed GetProcessTimes.
  if (::GetProcessTimes(parent.get(), &created, &exited, &kernel, &user) && childCreated &&
      Ticks(created) > childCreated)
    return {};
  return ImagePathOf(parent.get()).value_or("");
}

struct VersionStrings {
  Fact<std::string> description, company, productVersion;
};

// A file without version information (or without one of the texts) has
// none: empty, not unreadable.
VersionStrings VersionStringsOf(const std::string& path) {
  // Starting from three empty strings makes a file without version information an empty answer,
  // while the two `return {}` below mark all three texts unreadable.
  VersionStrings strings{std::string(), std::string(), std::string()};
  std::wstring file = win::Widen(path);
  DWORD ignored = 0;
  DWORD size = ::GetFileVersionInfoSizeW(file.c_str(), &ignored);
  if (size == 0) return strings;
  if (size > kMaxVersionInfoBytes) return {};
  std::vector<BYTE> data(size);
  if (!::GetFileVersionInfoW(file.c_str(), 0, size, data.data())) return {};
  struct Translation {
    WORD language, codePage;
  };
  std::vector<Translation> tried;
  Translation* translations = nullptr;
  UINT bytes = 0;
  // The first translation the file declares is tried first, then the two fixed pairs, in that
  // order.
  if (::VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation",
                       reinterpret_cast<void**>(&translations), &bytes) &&
      translations && bytes >= sizeof(Translation))
    tried.push_back(translations[0]);
  tried.push_back({0x0409, 0x04B0});
  tried.push_back({0x0409, 0x04E4});
  auto value = [&](const wchar_t* name) -> Fact<std::string> {
    for (const Translation& t : tried) {
      wchar_t key[64];
      // Each pair becomes eight hex digits in the key, language first and code page second.
      std::swprintf(key, std::size(key), L"\\StringFileInfo\\%04x%04x\\%ls", t.language, t.codePage,
                    name);
      wchar_t* text = nullptr;
      UINT length = 0;
      if (::VerQueryValueW(data.data(), key, reinterpret_cast<void**>(&text), &length) && text)
        return Narrowed(text, wcsnlen(text, length));
    }
    return std::string();
  };
  strings.description = value(L"FileDescription");
  strings.company = value(L"CompanyName");
  strings.productVersion = value(L"ProductVersion");
  return strings;
}

template <typename T>
bool TokenFact(HANDLE token, TOKEN_INFORMATION_CLASS kind, std::vector<unsigned char>& buffer) {
  DWORD needed = 0;
  ::GetTokenInformation(token, kind, nullptr, 0, &needed);
  // The first call, with no buffer, only learns the size. A size smaller than T or over 64 KiB is
  // refused, and the caller's buffer is resized and reused across kinds.
  if (needed < sizeof(T) || needed > 64 * 1024) return false;
  buffer.resize(needed);
  return ::GetTokenInformation(token, kind, buffer.data(), needed, &needed) != 0;
}

std::optional<std::string> SidText(PSID sid) {
  wchar_t* text = nullptr;
  if (!::ConvertSidToStringSidW(sid, &text)) return std::nullopt;
  std::string narrow = win::Narrow(text);
  ::LocalFree(text);
  return narrow;
}

std::optional<std::string> LookUpAccount(const std::vector<unsigned char>& sidBytes) {
  PSID sid = const_cast<unsigned char*>(sidBytes.data());
  wchar_t name[256] = {}, domain[256] = {};
  DWORD nameLength = 256, domainLength = 256;
  SID_NAME_USE use{};
  if (::LookupAccountSidW(nullptr, sid, name, &nameLength, domain, &domainLength, &use))
    return win::Narrow(domain) + (domain[0] ? "\\" : "") + win::Narrow(name);
  return SidText(sid);
}

// One lookup of one SID, shared by its thread and every question that waits
// for it: whoever ends last frees it.
struct AccountQuestion {
  std::mutex lock;
  std::condition_variable answered;
  // Set once by the lookup thread, under lock, and never cleared.
  bool done = false;
  bool late = false;  // a question already waited its full time for it
  std::optional<std::string> answer;
};

// The lookups asked so far by SID; those still running count against the cap.
struct AccountQuestions {
  std::mutex lock;
  // Entries are never removed, so each SID gets at most one lookup thread per run, and its answer
  // serves every later question.
  std::map<std::string, std::shared_ptr<AccountQuestion>> bySid;  // by the SID's bytes
  // Lookup threads not yet finished; decremented by each thread as it ends.
  size_t running = 0;
};
// With four lookups running, a question about a new SID gets no answer at once, and that SID is
// not remembered.
constexpr size_t kMostRunningLookups = 4;

AccountQuestions& Questions() {
  // Never destroyed: a lookup thread may still finish after the program's end began.
  static AccountQuestions* questions = new AccountQuestions;
  return *questions;
}

// Without a token (access refused), user, elevation and integrity all stay unset.
void ReadTokenFacts(HANDLE process, ProcessFacts& facts) {
  HANDLE raw = nullptr;
  if (!::OpenProcessToken(process, TOKEN_QUERY, &raw)) return;
  win::UniqueHandle token(raw);
  std::vector<unsigned char> buffer;
  if (TokenFact<TOKEN_USER>(token.get(), TokenUser, buffer)) {
    // AccountName copies the SID's bytes before returning, which lets buffer be reused for the
    // integrity label below.
    facts.user = AccountName(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid);
  }
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  if (::GetTokenInformation(token.get(), TokenElevation, &elevation, sizeof elevation, &size))
    facts.elevated = elevation.TokenIsElevated != 0;
  if (TokenFact<TOKEN_MANDATORY_LABEL>(token.get(), TokenIntegrityLevel, buffer)) {
    PSID sid = reinterpret_cast<TOKEN_MANDATORY_LABEL*>(buffer.data())->Label.Sid;
    // The integrity level is the label SID's last subauthority; the count is checked first so that
    // count-1 cannot wrap.
    if (::IsValidSid(sid) && *::GetSidSubAuthorityCount(sid) > 0)
      facts.integrityLevel = *::GetSidSubAuthority(sid, *::GetSidSubAuthorityCount(sid) - 1);
  }
}

}  // namespace

// The SID's bytes, as a string, key the shared question. An existing question is joined; otherwise
// a new lookup thread starts, unless the cap is reached. Every caller then waits on the question's
// own lock, not on the map's.
Fact<std::string> AccountName(PSID sid, DWORD timeoutMs, AccountLookup lookup) {
  if (!sid || !::IsValidSid(sid)) return std::nullopt;
  const auto* bytes = static_cast<const unsigned char*>(sid);
  const std::vector<unsigned char> sidBytes(bytes, bytes + ::GetLengthSid(sid));
  const std::string key(sidBytes.begin(), sidBytes.end());
  if (!lookup) lookup = LookUpAccount;

  AccountQuestions& questions = Questions();
  std::shared_ptr<AccountQuestion> question;
  {
    std::lock_guard<std::mutex> guard(questions.lock);
    auto found = questions.bySid.find(key);
    if (found != questions.bySid.end()) {
      question = found->second;
    } else {
      if (questions.running >= kMostRunningLookups) return std::nullopt;
      question = std::make_shared<AccountQuestion>();
      std::thread lookupThread;
      try {
        // The thread captures copies of the SID bytes and of the shared_ptr, so it never touches
        // the caller's memory and the question outlives whoever waits on it.
        lookupThread = std::thread([question, sidBytes, lookup] {
          std::optional<std::string> answer = lookup(sidBytes);
          {
            std::lock_guard<std::mutex> done(question->lock);
            question->answer = std::move(answer);
            question->done = true;
          }
          question->answered.notify_all();
          AccountQuestions& all = Questions();
          // The creator holds this lock until after ++running, so this decrement always comes
          // after its increment and running never drops below zero.
          std::lock_guard<std::mutex> guard(all.lock);
          --all.running;
        });
      } catch (const std::system_error&) {
        // Nothing was put in the map, so a later call for this SID tries again.
        return std::nullopt;  // no thread to ask with: nothing is waited for
      }
      questions.bySid.emplace(key, question);
      ++questions.running;
      lookupThread.detach();
    }
  }
  std::unique_lock<std::mutex> wait(question->lock);
  // A lookup that kept one question waiting in vain costs the next ones nothing.
  if (question->late && !question->done) return std::nullopt;
  // The predicate covers spurious wake-ups and an answer that arrived before the wait began; with
  // timeoutMs 0, only an answer already there is returned.
  if (!question->answered.wait_for(wait, std::chrono::milliseconds(timeoutMs),
                                   [&question] { return question->done; })) {
    // Set under the question's lock, so the next caller sees it and returns at once while the
    // lookup is still running.
    question->late = true;
    return std::nullopt;
  }
  return question->answer;
}

namespace {

Fact<bool> Is64BitProcess(HANDLE process) {
  // A WOW64 target is a 32-bit process on a 64-bit system. A target that is not emulated is
  // native, so its width follows the system's.
  BOOL wow64 = FALSE;
  if (!::IsWow64Process(process, &wow64)) return std::nullopt;
  if (wow64) return false;
#ifdef _WIN64
  return true;
#else
  BOOL selfWow64 = FALSE;
  ::IsWow64Process(::GetCurrentProcess(), &selfWow64);
  return selfWow64 != FALSE;  // not emulated on a 64-bit system: a native 64-bit process
#endif
}

std::string LocalTimeText(const FILETIME& time) {
  SYSTEMTIME utc{}, local{};
  // Converted with the current time zone's rules; an empty result leaves startTime unset.
  if (!::FileTimeToSystemTime(&time, &utc) ||
      !::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local))
    return {};
  char text[32];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", local.wYear, local.wMonth,
                local.wDay, local.wHour, local.wMinute, local.wSecond);
  return text;
}

Fact<uint32_t> GuiResources(HANDLE process, DWORD kind) {
  ::SetLastError(ERROR_SUCCESS);
  DWORD count = ::GetGuiResources(process, kind);
  if (count == 0 && ::GetLastError() != ERROR_SUCCESS) return std::nullopt;
  return count;
}

// The most the process grants, from everything down to what protected processes allow.
win::UniqueHandle OpenForFacts(uint32_t processId, DWORD& error) {
  // Tried from widest to narrowest, and the first handle that opens is kept. error keeps the first
  // refusal, the one the widest access met.
  const DWORD kAccess[] = {PROCESS_QUERY_INFORMATION | PROCESS_VM_READ,
                           PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ,
                           PROCESS_QUERY_LIMITED_INFORMATION};
  error = ERROR_SUCCESS;
  for (DWORD access : kAccess) {
    win::UniqueHandle process(::OpenProcess(access, FALSE, processId));
    if (process) return process;
    if (error == ERROR_SUCCESS) error = ::GetLastError();
  }
  return {};
}

DpiAwareness WindowDpiAwareness(HWND hwnd) {
  using GetContext = DPI_AWARENESS_CONTEXT(WINAPI*)(HWND);
  using GetAwareness = DPI_AWARENESS(WINAPI*)(DPI_AWARENESS_CONTEXT);
  using SameContexts = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT, DPI_AWARENESS_CONTEXT);
  static const auto getContext =
      SystemFunction<GetContext>(L"user32.dll", "GetWindowDpiAwarenessContext");
  static const auto getAwareness =
      SystemFunction<GetAwareness>(L"user32.dll", "GetAwarenessFromDpiAwarenessContext");
  static const auto same =
      SystemFunction<SameContexts>(L"user32.dll", "AreDpiAwarenessContextsEqual");
  // Without these functions the awareness is Unknown; without AreDpiAwarenessContextsEqual, a
  // per-monitor v2 window is reported as PerMonitor.
  if (!getContext || !getAwareness) return DpiAwareness::Unknown;
  DPI_AWARENESS_CONTEXT context = getContext(hwnd);
  if (!context) return DpiAwareness::Unknown;
  // Compared before the switch, because the awareness value alone cannot tell v2 from plain
  // per-monitor.
  if (same && same(context, DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2))
    return DpiAwareness::PerMonitorV2;
  switch (getAwareness(context)) {
    case DPI_AWARENESS_UNAWARE:
      return DpiAwareness::Unaware;
    case DPI_AWARENESS_SYSTEM_AWARE:
      return DpiAwareness::System;
    case DPI_AWARENESS_PER_MONITOR_AWARE:
      return DpiAwareness::PerMonitor;
    default:
      return DpiAwareness::Unknown;
  }
}

}  // namespace

ProcessFacts ReadProcessFactsById(uint32_t processId) {
  ProcessFacts facts;
  facts.processId = processId;
  DWORD session = 0;
  // The session needs no handle, so it is read even when opening fails.
  if (::ProcessIdToSessionId(processId, &session)) facts.session = session;
  DWORD error = ERROR_SUCCESS;
  win::UniqueHandle process = OpenForFacts(processId, error);
  if (!process) {
    // When opening fails, the facts carry only the ID, the session and this error text.
    facts.openError = win::Narrow(win::SystemErrorText(error));
    return facts;
  }
  HANDLE h = process.get();
  facts.path = ImagePathOf(h);
  if (facts.path) {
    VersionStrings strings = VersionStringsOf(*facts.path);
    facts.fileDescription = strings.description;
    facts.companyName = strings.company;
    facts.productVersion = strings.productVersion;
  }
  facts.commandLine = CommandLineOf(h);
  FILETIME created{}, exited{}, kernel{}, user{};
  const bool timesRead = ::GetProcessTimes(h, &created, &exited, &kernel, &user) != 0;
  if (timesRead) {
    std::string start = LocalTimeText(created);
    if (!start.empty()) facts.startTime = start;
    // Kernel plus user time in 100-ns units; for example, 20,000,000 + 5,000,000 gives 25,000,000,
    // which is 2.5 s.
    facts.cpuTime100ns = Ticks(kernel) + Ticks(user);
  }
  facts.parentId = ParentOf(h);
  if (facts.parentId)
    facts.parentPath = ParentPath(*facts.parentId, timesRead ? Ticks(created) : 0);
  ReadTokenFacts(h, facts);
  facts.is64Bit = Is64BitProcess(h);
  // GetPriorityClass returns 0 on failure, so 0 leaves the fact unset.
  if (DWORD priority = ::GetPriorityClass(h)) facts.priorityClass = priority;
  PROCESS_MEMORY_COUNTERS_EX memory{};
  memory.cb = sizeof memory;
  // The extended struct supplies PrivateUsage; cb tells the call which layout to fill.
  if (::GetProcessMemoryInfo(h, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                             sizeof memory)) {
    facts.workingSetBytes = memory.WorkingSetSize;
    facts.privateBytes = memory.PrivateUsage;
  }
  DWORD handles = 0;
  if (::GetProcessHandleCount(h, &handles)) facts.handleCount = handles;
  facts.gdiObjects = GuiResources(h, GR_GDIOBJECTS);
  facts.userObjects = GuiResources(h, GR_USEROBJECTS);
  return facts;
}

ProcessFacts ReadProcessFacts(HWND hwnd) {
  DWORD processId = 0;
  DWORD threadId = ::GetWindowThreadProcessId(hwnd, &processId);
  ProcessFacts facts = ReadProcessFactsById(processId);
  facts.threadId = threadId;
  // The DPI facts are read only while the window still exists.
  if (::IsWindow(hwnd)) {
    facts.dpiAwareness = WindowDpiAwareness(hwnd);
    facts.dpi = win::WindowDpi(hwnd);
  }
  return facts;
}

}  // namespace quilbo
