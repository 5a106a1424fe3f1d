#include "media/quick_hash.hpp"

#include "core/scoped_temp_folder.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace zorvik::media {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMiB = 1'048'576;

class QuickHashTest : public ::testing::Test {
 protected:
  fs::path write(const std::string& name, const std::string& bytes) {
    const auto path = temp_.path() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // `size` bytes of a repeating pattern, with `mark` at `at`.
  static std::string pattern(std::size_t size, std::size_t at = std::string::npos,
                             char mark = '!') {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
      bytes[i] = static_cast<char>('a' + i % 23);
    }
    if (at < size) {
      bytes[at] = mark;
    }
    return bytes;
  }
  zorvik::testing::ScopedTempFolder temp_;
};

TEST_F(QuickHashTest, KnownValues) {
  EXPECT_EQ(quick_file_hash(write("abc", "abc")), "ce91dc5eec0139adf091900d225971d6");
  // The empty file: the digest of eight zero bytes.
  EXPECT_EQ(quick_file_hash(write("empty", "")), "af5570f5a1810b7af78caf4bc70a660f");
}

TEST_F(QuickHashTest, CoversSizeHeadAndTailOnly) {
  const auto base = quick_file_hash(write("base", pattern(3 * kMiB)));
  // The middle mebibyte does not count...
  EXPECT_EQ(quick_file_hash(write("middle", pattern(3 * kMiB, kMiB + 10))), base);
  // ...the head and the tail do.
  EXPECT_NE(quick_file_hash(write("head", pattern(3 * kMiB, 5))), base);
  EXPECT_NE(quick_file_hash(write("tail", pattern(3 * kMiB, 3 * kMiB - 1))), base);
  // Exactly 1 MiB is hashed whole; one byte more adds its last byte as the tail.
  EXPECT_NE(quick_file_hash(write("one", pattern(kMiB))),
            quick_file_hash(write("one-marked", pattern(kMiB, kMiB - 1))));
  EXPECT_NE(quick_file_hash(write("one+1", pattern(kMiB + 1))),
            quick_file_hash(write("one+1-marked", pattern(kMiB + 1, kMiB))));
  // Up to 2 MiB everything counts.
  EXPECT_NE(quick_file_hash(write("two", pattern(2 * kMiB))),
            quick_file_hash(write("two-marked", pattern(2 * kMiB, kMiB))));
}

TEST_F(QuickHashTest, MiddleBlockTellsApartWhatTheQuickHashCannot) {
  const auto middle_of = [this](const std::string& name, const std::string& bytes) {
    const auto hash = middle_block_hash(write(name, bytes));
    EXPECT_TRUE(hash) << name;
    return hash.value_or(std::nullopt);
  };
  EXPECT_EQ(middle_of("small", pattern(2 * kMiB)), std::nullopt);
  const auto base = middle_of("base", pattern(3 * kMiB));
  ASSERT_TRUE(base);
  EXPECT_EQ(base->size(), 32u);
  EXPECT_NE(middle_of("middle", pattern(3 * kMiB, kMiB + 10)), base);
  EXPECT_EQ(middle_of("same", pattern(3 * kMiB)), base);
}

TEST_F(QuickHashTest, UnreadableFilesAreErrors) {
  EXPECT_EQ(quick_file_hash(temp_.path() / "absent").error(),
            std::make_error_code(std::errc::no_such_file_or_directory));
  EXPECT_FALSE(quick_file_hash(temp_.path()));
}

}  // namespace
}  // namespace zorvik::media
