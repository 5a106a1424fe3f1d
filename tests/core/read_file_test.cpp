// The one whole-file reader: what it reads, and what it refuses at once instead of blocking,
// following a link or reading without end.
#include "core/read_file.hpp"

#include "core/scoped_temp_folder.hpp"
#include "core/sha256.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <fstream>
#include <string>

namespace zorvik::core {
namespace {

namespace fs = std::filesystem;

TEST(ReadFile, ReadsRegularFilesAndRefusesEverythingElseAtOnce) {
  const testing::ScopedTempFolder temp;
  const auto& dir = temp.path();
  std::ofstream(dir / "record.json") << "{\"a\":1}";
  std::ofstream(dir / "empty.json").close();
  std::ofstream(dir / "big.json") << std::string(100, 'x');
  fs::create_symlink(dir / "record.json", dir / "link.json");
  fs::create_directory(dir / "folder.json");
  // A named pipe nobody writes to: an ordinary open of it waits for a writer for ever.
  ASSERT_EQ(::mkfifo((dir / "pipe.json").c_str(), 0600), 0);

  const std::error_code missing = std::make_error_code(std::errc::no_such_file_or_directory);
  const std::error_code not_regular = FileReadRefusal::not_regular;
  const std::error_code too_large = FileReadRefusal::too_large;
  const struct {
    const char* name;
    std::uint64_t max_bytes;
    std::expected<std::string, std::error_code> read;
  } cases[] = {
      {"record.json", 7, "{\"a\":1}"},
      {"empty.json", 0, ""},
      {"big.json", 100, std::string(100, 'x')},
      {"big.json", 99, std::unexpected(too_large)},
      {"missing.json", 10, std::unexpected(missing)},
      {"link.json", 10, std::unexpected(not_regular)},
      {"folder.json", 10, std::unexpected(std::make_error_code(std::errc::is_a_directory))},
      {"pipe.json", 10, std::unexpected(not_regular)},
      {"record.json/x", 10, std::unexpected(std::make_error_code(std::errc::not_a_directory))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read_file(dir / c.name, c.max_bytes), c.read);
    const UniqueFd folder(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    EXPECT_EQ(read_file_at(folder.get(), c.name, c.max_bytes), c.read);
    if (!c.read) {
      EXPECT_EQ(is_missing_or_unusable(c.read.error()), c.name != std::string("folder.json"));
    }
  }
  EXPECT_EQ(not_regular.message(), "not a regular file");
  EXPECT_EQ(too_large.message(), "file too large");
  EXPECT_FALSE(is_missing_or_unusable(std::make_error_code(std::errc::permission_denied)));

  // The user's own files may be links; a pipe stays refused.
  EXPECT_EQ(read_file(dir / "link.json", 10, LastLink::follow), "{\"a\":1}");
  fs::create_symlink(dir / "pipe.json", dir / "pipe-link.json");
  EXPECT_EQ(read_file(dir / "pipe-link.json", 10, LastLink::follow), std::unexpected(not_regular));
  EXPECT_FALSE(sha256_file_hex(dir / "pipe-link.json"));
  EXPECT_EQ(sha256_file_hex(dir / "link.json"), sha256_file_hex(dir / "record.json"));

  // Files of /proc say they are empty; the cap still holds while they are read.
  const auto status = read_file("/proc/self/status", 1024 * 1024);
  ASSERT_TRUE(status) << status.error().message();
  EXPECT_TRUE(status->starts_with("Name:"));
  EXPECT_EQ(read_file("/proc/self/status", 10), std::unexpected(too_large));

  // A look at a file's first bytes opens it the same way: a short file is all there is, and the
  // pipe is refused at once rather than waited on.
  EXPECT_EQ(read_file_head(dir / "big.json", 16), std::string(16, 'x'));
  EXPECT_EQ(read_file_head(dir / "record.json", 16), "{\"a\":1}");
  EXPECT_EQ(read_file_head(dir / "pipe.json", 16), std::unexpected(not_regular));
  EXPECT_EQ(read_file_head(dir / "link.json", 16), std::unexpected(not_regular));
}

}  // namespace
}  // namespace zorvik::core
