#pragma once
// Writing a file so that a failed write leaves the old one as it was: the
// bytes go to a new file beside the target, which replaces the target only
// once every byte is written and flushed.
#include <string>
#include <string_view>

namespace quilbo {

struct FileWriteResult {
  bool Ok = false;
  // When not Ok: the file's name and the system's reason, for the user.
  std::string Error;
};

// The name is UTF-8; on Windows it is opened through its UTF-16 form.
FileWriteResult WriteFileReplacing(const std::string& utf8FileName, std::string_view bytes);

}  // namespace quilbo
