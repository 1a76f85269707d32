#include "portable/file_replace.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace quilbo {

namespace {

std::filesystem::path PathOf(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

FileWriteResult Failed(const std::string& fileName, int error) {
  // A stream that failed without telling why: most often the folder refuses.
  const std::string reason =
      error != 0 ? std::generic_category().message(error) : std::string("write failed");
  return {false, fileName + ": " + reason};
}

}  // namespace

FileWriteResult WriteFileReplacing(const std::string& utf8FileName, std::string_view bytes) {
  if (utf8FileName.empty()) return {false, "no file name"};
  const std::filesystem::path target = PathOf(utf8FileName);
  // Beside the target, so that the rename stays on one volume; a name of its
  // own per write, so that two writes never share a temporary file.
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  std::filesystem::path temporary = target;
  temporary += PathOf(".quilbo-" + std::to_string(stamp) + ".tmp");

  errno = 0;
  std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
  if (!file) return Failed(utf8FileName, errno);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  file.flush();
  const int writeError = errno;
  const bool written = static_cast<bool>(file);
  file.close();
  const int closeError = errno;
  std::error_code ignored;
  if (!written || !file) {
    std::filesystem::remove(temporary, ignored);
    return Failed(utf8FileName, writeError != 0 ? writeError : closeError);
  }
  std::error_code renameError;
  std::filesystem::rename(temporary, target, renameError);
  if (renameError) {
    std::filesystem::remove(temporary, ignored);
    return {false, utf8FileName + ": " + renameError.message()};
  }
  return {true, {}};
}

}  // namespace quilbo
