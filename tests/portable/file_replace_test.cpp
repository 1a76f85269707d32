// Replacing a file: the new bytes arrive whole, and a write that fails (a
// full volume, a folder that refuses) keeps the old file and says why.
#include "portable/file_replace.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace quilbo {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteOld(const fs::path& path) { std::ofstream(path, std::ios::binary) << "old content"; }

size_t FilesIn(const fs::path& folder) {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++count;
  return count;
}

TEST(WriteFileReplacing, ReplacesTheFileAndLeavesNothingBeside) {
  const fs::path folder = fs::temp_directory_path() / "quilbo_file_replace";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path target = folder / "list.txt";
  WriteOld(target);
  const FileWriteResult result = WriteFileReplacing(target.string(), "new content");
  EXPECT_TRUE(result.Ok) << result.Error;
  EXPECT_EQ(ReadAll(target), "new content");
  EXPECT_EQ(FilesIn(folder), 1u);

  const FileWriteResult missing = WriteFileReplacing((folder / "none" / "x.txt").string(), "x");
  EXPECT_FALSE(missing.Ok);
  EXPECT_NE(missing.Error.find("x.txt: No such file or directory"), std::string::npos)
      << missing.Error;
  fs::remove_all(folder);
}

// The volumes come from the test's script (tests/portable/small_volumes.sh),
// which mounts them as root: a 64 KiB tmpfs, and a tmpfs mounted read-only
// (as root, a folder without write permission would still be written).
struct VolumeCase {
  const char* variable;
  size_t bytes;
  const char* reason;
};

TEST(WriteFileReplacing, AFailedWriteKeepsTheOldFileAndNamesTheReason) {
  const VolumeCase cases[] = {
      {"QUILBO_FULL_VOLUME", 1u << 20, "No space left on device"},
      {"QUILBO_READONLY_VOLUME", 10, "Read-only file system"},
  };
  for (const VolumeCase& c : cases) {
    const char* folder = std::getenv(c.variable);
    if (!folder) GTEST_SKIP() << c.variable << " not set: run through small_volumes.sh as root";
    SCOPED_TRACE(c.variable);
    const fs::path target = fs::path(folder) / "kept.txt";
    ASSERT_EQ(ReadAll(target), "old content") << "the script puts the old file there";
    const size_t before = FilesIn(folder);
    const FileWriteResult result = WriteFileReplacing(target.string(), std::string(c.bytes, 'n'));
    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(result.Error, target.string() + ": " + c.reason);
    EXPECT_EQ(ReadAll(target), "old content");
    EXPECT_EQ(FilesIn(folder), before) << "no temporary file is left behind";
  }
}

}  // namespace
}  // namespace quilbo
