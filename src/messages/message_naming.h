#pragma once
// Names and decoded fields of records, with what only the system knows: the
// class of each window (by which control messages and notifications are
// named) and the names of registered messages. Both are asked once and kept,
// in tables of bounded size.
#include <windows.h>

#include <string>
#include <unordered_map>

#include "portable/message_decode.h"
#include "portable/message_filter.h"

namespace quilbo::messages {

class RecordNaming {
 public:
  std::string Name(const MessageRecord& record);
  DecodedFields Fields(const MessageRecord& record);
  std::string Line(const MessageRecord& record);
  std::string ClassOf(uint64_t window);  // UTF-8; empty for a window that is gone

 private:
  std::unordered_map<uint64_t, std::string> classes_;
  std::unordered_map<uint32_t, std::string> registered_;
};

}  // namespace quilbo::messages
