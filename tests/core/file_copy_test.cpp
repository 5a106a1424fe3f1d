/*
 * Copies between files in a temporary folder and checks the bytes, the mode and the reported
 * error. The source is handed over as an open descriptor and the target as a folder descriptor
 * plus a name. On success the target's descriptor comes back, on failure the step and the system
 * error.
 */
#include "core/file_copy.hpp"

#include "core/file_bytes.hpp"
#include "core/scoped_temp_folder.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <vector>

namespace zorvik::core {
namespace {

namespace fs = std::filesystem;
using testing::pattern_bytes;
using testing::read_file;
using testing::write_file;

UniqueFd open_read(const fs::path& path) {
  return UniqueFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
}

TEST(FileCopy, CopiesEveryByteInPiecesAndLeavesTheTargetToTheCaller) {
  const testing::ScopedTempFolder temp;
  const std::string bytes = pattern_bytes(10'000);
  write_file(temp.path() / "from", bytes);
  const UniqueFd from = open_read(temp.path() / "from");
  std::vector<std::uint64_t> pieces;
  auto copied =
      copy_into_file(from.get(), AT_FDCWD, temp.path() / "to",
                     {.mode = 0640, .piece_bytes = 4096, .on_piece = [&](std::uint64_t n) {
                        pieces.push_back(n);
                      }});
  ASSERT_TRUE(copied.has_value());
  EXPECT_TRUE(copied->valid());  // still open: times, flush and close are the caller's
  // The 10000 bytes split into two full pieces of 4096 and a last one of 1808. Each call reports
  // its own piece, not a running total.
  EXPECT_EQ(pieces, (std::vector<std::uint64_t>{4096, 4096, 1808}));
  EXPECT_EQ(read_file(temp.path() / "to"), bytes);
  struct stat info {};
  ASSERT_EQ(::stat((temp.path() / "to").c_str(), &info), 0);
  // The umask may take bits away, so only extra bits count as wrong: 0600 passes, while 0644
  // leaves 0004 and fails.
  EXPECT_EQ(info.st_mode & 07777 & ~0640u, 0u);  // no more than the mode asked for
}

TEST(FileCopy, ANewTargetMustBeNewAndAReplacedOneIsCutToTheCopy) {
  const testing::ScopedTempFolder temp;
  write_file(temp.path() / "from", "short");
  write_file(temp.path() / "to", "a much longer old content");
  const UniqueFd folder(::open(temp.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));

  const UniqueFd first = open_read(temp.path() / "from");
  const auto refused = copy_into_file(first.get(), folder.get(), "to", {});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().step, CopyStep::create);
  EXPECT_EQ(refused.error().error, std::errc::file_exists);
  EXPECT_EQ(read_file(temp.path() / "to"), "a much longer old content");

  // A new descriptor starts reading at offset zero, whatever the refused attempt did with the
  // first.
  const UniqueFd second = open_read(temp.path() / "from");
  ASSERT_TRUE(copy_into_file(second.get(), folder.get(), "to", {.replace = true}).has_value());
  // Without the cut, the old tail would survive as "shorth longer old content".
  EXPECT_EQ(read_file(temp.path() / "to"), "short");
}

TEST(FileCopy, NeverWritesThroughALinkAndNamesTheStepThatFailed) {
  const testing::ScopedTempFolder temp;
  write_file(temp.path() / "from", "bytes");
  write_file(temp.path() / "victim", "kept");
  fs::create_symlink(temp.path() / "victim", temp.path() / "link");
  // With replace set the link is still refused, so replacing never means following it.
  for (const bool replace : {false, true}) {
    const UniqueFd from = open_read(temp.path() / "from");
    const auto copied =
        copy_into_file(from.get(), AT_FDCWD, temp.path() / "link", {.replace = replace});
    ASSERT_FALSE(copied.has_value());
    EXPECT_EQ(copied.error().step, CopyStep::create);
  }
  EXPECT_EQ(read_file(temp.path() / "victim"), "kept");

  // A folder opened as the source cannot be read.
  const UniqueFd folder = open_read(temp.path());
  // Opening a folder read-only succeeds, so the error first shows at the read.
  const auto unread = copy_into_file(folder.get(), AT_FDCWD, temp.path() / "out", {});
  ASSERT_FALSE(unread.has_value());
  EXPECT_EQ(unread.error().step, CopyStep::read);
  EXPECT_EQ(unread.error().error, std::errc::is_a_directory);
}

}  // namespace
}  // namespace zorvik::core
