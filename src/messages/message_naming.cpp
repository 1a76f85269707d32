#include "messages/message_naming.h"

#include "win/unicode.h"

namespace quilbo::messages {

namespace {
constexpr size_t kKeptNames = 4096;  // a table this full starts afresh
}

std::string RecordNaming::ClassOf(uint64_t window) {
  if (window == 0) return {};
  auto found = classes_.find(window);
  if (found != classes_.end()) return found->second;
  wchar_t name[257];
  int length = ::GetClassNameW(reinterpret_cast<HWND>(static_cast<uintptr_t>(window)), name, 257);
  std::string utf8 = length > 0 ? win::Narrow(std::wstring(name, length)) : std::string();
  if (classes_.size() >= kKeptNames) classes_.clear();
  if (!utf8.empty()) classes_.emplace(window, utf8);  // a gone window may be asked again
  return utf8;
}

std::string RecordNaming::Name(const MessageRecord& record) {
  std::string registered;
  if (record.message >= kFirstRegisteredMessage && record.message <= 0xFFFF) {
    auto found = registered_.find(record.message);
    if (found == registered_.end()) {
      wchar_t name[256];
      int length = ::GetClipboardFormatNameW(record.message, name, 256);
      if (registered_.size() >= kKeptNames) registered_.clear();
      found = registered_
                  .emplace(record.message,
                           length > 0 ? win::Narrow(std::wstring(name, length)) : std::string())
                  .first;
    }
    registered = found->second;
  }
  return MessageName(record.message, FamilyOfClass(ClassOf(record.window)), registered);
}

DecodedFields RecordNaming::Fields(const MessageRecord& record) {
  return Decode(record, [this](uint64_t window) { return ClassOf(window); });
}

std::string RecordNaming::Line(const MessageRecord& record) {
  return RecordLine(record, Name(record), Fields(record));
}

}  // namespace quilbo::messages
