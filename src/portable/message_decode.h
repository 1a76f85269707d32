#pragma once
// What a logged message's parameters mean: named fields ("width", "type",
// "text", …) taken from wParam, lParam, the result and the payload the hook
// copied, with names from the message tables. Also the record as one text
// line and the rows of the log's export.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "portable/message_names.h"
#include "portable/message_record.h"

namespace quilbo::messages {

struct DecodedField {
  std::string key;
  bool isText = false;
  int64_t number = 0;
  std::string text;  // UTF-8
};
using DecodedFields = std::vector<DecodedField>;

// The class name of a window (UTF-8), asked of the system by the caller; empty
// when the window is gone. Decoding names notification codes by the sender's class.
using ClassOfWindow = std::function<std::string(uint64_t window)>;

// The fields of one record.
DecodedFields Decode(const MessageRecord& record, const ClassOfWindow& classOf);

// The log window's columns of a record: number, time (µs), window, message
// (indented two spaces per send level), kind, wParam, lParam (hex), decoded,
// result (returned records only).
inline constexpr size_t kRecordColumns = 9;
std::vector<std::string> RecordCells(const MessageRecord& record, std::string_view name,
                                     const DecodedFields& fields);

// "width=300 height=200 type=SIZE_RESTORED"; texts in double quotes with \",
// \\, \r, \n, \t escaped and a cut text ending in "…".
std::string FieldsText(const DecodedFields& fields);

std::string_view KindName(RecordKind kind);

// One record as a line of the log's text form, without line end:
// "12 4512 1234 65604 sent WM_SETTEXT wParam=0x0 lParam=0x3FE10 text=Hi";
// a send inside another is indented two spaces per level before its kind,
// a returned one adds "result=N".
std::string RecordLine(const MessageRecord& record, std::string_view name,
                       const DecodedFields& fields);  // "sent", "posted", "returned"

// A payload text as UTF-8 (unpaired surrogates become U+FFFD).
std::string PayloadTextUtf8(const uint16_t* units, size_t count);

}  // namespace quilbo::messages
