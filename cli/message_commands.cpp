#include "cli/message_commands.h"

#include <windows.h>

#include <charconv>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/output.h"
#include "core/window_system.h"
#include "messages/message_naming.h"
#include "messages/message_session.h"

namespace quilbo::cli {

namespace {

using messages::MessageRecord;

constexpr DWORD kPollMs = 20;  // how often the ring is read
constexpr size_t kReadBatch = 4096;

// "WM_SIZE,WM_APP+1,0x0113": every name known, else false after a message.
bool ParseNames(const std::string& list, std::vector<uint32_t>& numbers) {
  size_t start = 0;
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    std::string name =
        list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (!name.empty()) {
      auto number = messages::MessageNumber(name);
      if (!number) {
        Err("quilbo-cli: unknown message '" + name + "'\n");
        return false;
      }
      numbers.push_back(*number);
    }
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return true;
}

template <typename T>
bool ParseNumber(const std::string& text, T& value) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  int base = 10;
  bool negative = false;
  if (begin != end && *begin == '-') {
    negative = true;
    ++begin;
  }
  if (end - begin > 2 && begin[0] == '0' && (begin[1] == 'x' || begin[1] == 'X')) {
    begin += 2;
    base = 16;
  }
  unsigned long long magnitude = 0;
  auto [at, error] = std::from_chars(begin, end, magnitude, base);
  if (error != std::errc() || at != end || begin == end) return false;
  value = static_cast<T>(negative ? 0 - magnitude : magnitude);
  return true;
}

nlohmann::ordered_json RecordJson(const MessageRecord& r, messages::RecordNaming& naming) {
  nlohmann::ordered_json o;
  o["seq"] = r.sequence;
  o["time_us"] = r.timeMicroseconds;
  o["thread"] = r.thread;
  o["handle"] = r.window;
  o["msg"] = r.message;
  o["name"] = naming.Name(r);
  o["kind"] = std::string(messages::KindName(r.kind));
  o["wParam"] = r.wParam;
  o["lParam"] = r.lParam;
  if (r.kind == messages::RecordKind::Returned) o["result"] = r.result;
  o["depth"] = r.depth;
  nlohmann::ordered_json decoded = nlohmann::ordered_json::object();
  for (const messages::DecodedField& field : naming.Fields(r)) {
    if (field.isText)
      decoded[field.key] = field.text;
    else
      decoded[field.key] = field.number;
  }
  o["decoded"] = std::move(decoded);
  return o;
}

const char* StartErrorText(messages::StartError error) {
  using E = messages::StartError;
  switch (error) {
    case E::NoWindow:
      return "is no window";
    case E::OwnWindow:
      return "is a window of quilbo-cli itself and is not logged";
    case E::OtherBitness:
      return sizeof(void*) == 8
                 ? "belongs to a 32-bit program, which this 64-bit build does not log"
                 : "belongs to a 64-bit program, which the 32-bit build cannot log";
    case E::NoLibrary:
      return "cannot be logged: quilbo-hook.dll is missing beside quilbo-cli.exe";
    case E::Busy:
      return "is logged by another Quilbo already";
    case E::TooManyNames:
      return "cannot be logged: --only and --skip take 32 messages each at most";
    case E::SystemRefused:
      return "cannot be logged: the system refused the hook";
    case E::None:
      break;
  }
  return "cannot be logged";
}

}  // namespace

int Messages(const Arguments& args, bool json) {
  constexpr char kUsage[] =
      "usage: quilbo-cli messages HANDLE [--children | --thread | --process] [--only NAMES]\n"
      "       [--skip NAMES] [--quiet-noise] [--count N] [--seconds S] [--ring RECORDS] [--json]\n";
  messages::SessionOptions options;
  std::string handle;
  uint64_t count = 0;  // 0: no limit
  double seconds = 10;
  int scopes = 0;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string text;
    if (arg == "--children") {
      options.scope = messages::WindowScope::Children;
      ++scopes;
    } else if (arg == "--thread") {
      options.scope = messages::WindowScope::Thread;
      ++scopes;
    } else if (arg == "--process") {
      options.scope = messages::WindowScope::Process;
      ++scopes;
    } else if (arg == "--quiet-noise") {
      options.quiet = true;
    } else if (arg == "--only" || arg == "--skip") {
      if (!value(text)) return Err(kUsage), 1;
      if (!ParseNames(text, arg == "--only" ? options.only : options.skip)) return 1;
    } else if (arg == "--count") {
      if (!value(text) || !ParseNumber(text, count) || count == 0) return Err(kUsage), 1;
    } else if (arg == "--seconds") {
      if (!value(text)) return Err(kUsage), 1;
      char* end = nullptr;
      seconds = std::strtod(text.c_str(), &end);
      if (end != text.c_str() + text.size() || !(seconds > 0) || seconds > 86400)
        return Err(kUsage), 1;
    } else if (arg == "--ring") {
      uint32_t records = 0;
      if (!value(text) || !ParseNumber(text, records) || records == 0 || records > (1u << 20))
        return Err(kUsage), 1;
      options.ringRecords = records;
    } else if (handle.empty() && arg.rfind("--", 0) != 0) {
      handle = arg;
    } else {
      Err(kUsage);
      return 1;
    }
  }
  if (handle.empty() || scopes > 1) {
    Err(kUsage);
    return 1;
  }
  if (options.only.size() > messages::kFilterListLength ||
      options.skip.size() > messages::kFilterListLength) {
    Err("quilbo-cli: --only and --skip take 32 messages each at most\n");
    return 1;
  }
  int exitCode = 0;
  options.window = TargetWindow(handle, kUsage, exitCode);
  if (!options.window) return exitCode;

  messages::StartError error;
  DWORD systemError = 0;
  auto session = messages::MessageSession::Start(options, error, systemError);
  if (!session) {
    std::string text = "quilbo-cli: " + handle + " " + StartErrorText(error);
    if (systemError != 0) text += " (error " + std::to_string(systemError) + ")";
    Err(text + "\n");
    return 2;
  }

  messages::RecordNaming naming;
  std::vector<MessageRecord> records;
  uint64_t written = 0;
  const ULONGLONG until = ::GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000);
  messages::EndReason end = messages::EndReason::Running;
  auto drain = [&] {
    records.clear();
    session->Read(records, count ? std::min<uint64_t>(kReadBatch, count - written) : kReadBatch);
    for (const MessageRecord& r : records) {
      if (json)
        OutJsonLine(RecordJson(r, naming));
      else
        Out(naming.Line(r) + "\n");
      ++written;
    }
    return records.size();
  };
  while ((count == 0 || written < count) && ::GetTickCount64() < until) {
    if (drain() == 0) {
      end = session->Check();
      if (end != messages::EndReason::Running) break;
      ::Sleep(kPollMs);
    }
  }
  session->Stop();
  // What the target wrote before the hooks went.
  while ((count == 0 || written < count) && drain() > 0) {
  }
  const uint64_t dropped = session->Dropped();
  if (json) {
    nlohmann::ordered_json summary;
    summary["summary"]["records"] = written;
    summary["summary"]["dropped"] = dropped;
    if (end == messages::EndReason::TargetEnded) summary["summary"]["targetEnded"] = true;
    OutJsonLine(summary);
  } else {
    std::string line =
        std::to_string(written) + " records, " + std::to_string(dropped) + " dropped";
    if (end == messages::EndReason::TargetEnded) line += "; the window has ended";
    Out(line + "\n");
  }
  if (end == messages::EndReason::LibraryRefused) {
    Err("quilbo-cli: the target still holds a hook library of another build (protocol " +
        std::to_string(session->RefusedVersion()) +
        "); its messages cannot be read until the program is started again\n");
    return 2;
  }
  return 0;
}

int Send(const Arguments& args, bool json) {
  constexpr char kUsage[] =
      "usage: quilbo-cli send HANDLE MESSAGE [WPARAM] [LPARAM] [--post] [--timeout MS] [--json]\n";
  Arguments rest;
  bool post = false;
  uint32_t timeout = 2000;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--post") {
      post = true;
    } else if (args[i] == "--timeout") {
      if (i + 1 >= args.size() || !ParseNumber(args[++i], timeout) || timeout == 0 ||
          timeout > 600000) {
        Err(kUsage);
        return 1;
      }
    } else {
      rest.push_back(args[i]);
    }
  }
  if (rest.size() < 2 || rest.size() > 4) {
    Err(kUsage);
    return 1;
  }
  auto message = messages::MessageNumber(rest[1]);
  uint64_t wParam = 0;
  int64_t lParam = 0;
  if (!message || *message > 0xFFFF || (rest.size() > 2 && !ParseNumber(rest[2], wParam)) ||
      (rest.size() > 3 && !ParseNumber(rest[3], lParam))) {
    Err(kUsage);
    return 1;
  }
  int exitCode = 0;
  HWND hwnd = TargetWindow(rest[0], kUsage, exitCode);
  if (!hwnd) return exitCode;
  if (post) {
    if (!::PostMessageW(hwnd, *message, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam))) {
      Err("quilbo-cli: the message could not be posted (error " + std::to_string(::GetLastError()) +
          ")\n");
      return 2;
    }
    if (json) {
      nlohmann::ordered_json o;
      o["handle"] = HandleValue(hwnd);
      o["msg"] = *message;
      o["posted"] = true;
      OutJson(o);
    }
    return 0;
  }
  DWORD_PTR result = 0;
  if (!::SendMessageTimeoutW(hwnd, *message, static_cast<WPARAM>(wParam),
                             static_cast<LPARAM>(lParam), SMTO_ABORTIFHUNG | SMTO_BLOCK, timeout,
                             &result)) {
    if (!::IsWindow(hwnd)) {
      Err("quilbo-cli: " + rest[0] + " is no window\n");
      return 2;
    }
    Err("quilbo-cli: " + rest[0] + " is not answering\n");
    return 2;
  }
  const auto value = static_cast<int64_t>(static_cast<LRESULT>(result));
  if (json) {
    nlohmann::ordered_json o;
    o["handle"] = HandleValue(hwnd);
    o["msg"] = *message;
    o["result"] = value;
    OutJson(o);
  } else {
    Out(std::to_string(value) + "\n");
  }
  return 0;
}

}  // namespace quilbo::cli
