// The perfect hash and the table builder on made-up file sets, beyond what one build output
// happens to contain.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "embed_assets/brotli_codec.hpp"
#include "embed_assets/table_builder.hpp"
#include "webassets/perfect_hash.hpp"

namespace zorvik::embed_assets {
namespace {

// The start page counts towards the total, so a count of 1 gives it alone. The index makes each
// name distinct: i = 3 gives "/assets/file3-10000021.woff2".
std::vector<std::string> asset_like_paths(std::size_t count) {
  std::vector<std::string> paths{"/index.html"};
  for (std::size_t i = 1; i < count; ++i) {
    paths.push_back("/assets/file" + std::to_string(i) + "-" + std::to_string(10000000 + i * 7) +
                    (i % 3 == 0 ? ".woff2" : ".js"));
  }
  return paths;
}

TEST(Placement, EveryPathGetsItsOwnSlotAndTheLookupFindsIt) {
  for (const std::size_t count : {1u, 2u, 3u, 259u, 5000u}) {
    const std::vector<std::string> paths = asset_like_paths(count);
    const Placement placement = place_paths(paths);
    ASSERT_EQ(placement.displacements.size(), count);
    // The set drops repeated slots. If it still holds as many as there are paths, and the largest
    // is below the count, the slots are exactly 0 to count - 1, with no gaps.
    std::set<std::size_t> slots(placement.slots.begin(), placement.slots.end());
    EXPECT_EQ(slots.size(), count) << count << " paths";
    EXPECT_LT(*slots.rbegin(), count);
    for (std::size_t i = 0; i < count; ++i) {
      // The lookup sees only the path, the displacements and the count, and must arrive at the
      // slot that the placement recorded.
      EXPECT_EQ(webassets::perfect_hash_slot(paths[i], placement.displacements, count),
                placement.slots[i])
          << paths[i];
    }
  }
}

TEST(Placement, SameFilesGiveTheSamePlacement) {
  const std::vector<std::string> paths = asset_like_paths(300);
  // Placement has to depend on the paths alone, so two runs over the same list must agree.
  EXPECT_EQ(place_paths(paths).displacements, place_paths(paths).displacements);
}

TEST(TableBuilder, CompressesChecksAndOrdersBySlot) {
  // 131 is odd, so each run of 256 steps passes through every byte value once, null included: 0,
  // 131, 6 and so on.
  std::string binary;
  for (int i = 0; i < 4096; ++i)
    binary += static_cast<char>((i * 131) % 256);
  std::vector<SourceFile> files{
      {"/index.html", "<!doctype html><html lang=\"th\"></html>"},
      {"/assets/a-12345678.js", std::string(10000, 'x')},
      {"/assets/b-12345678.woff2", binary},
      {"/assets/empty-12345678.txt", ""},
  };
  const Table table = build_table(files);
  ASSERT_EQ(table.entries.size(), files.size());
  for (const SourceFile& file : files) {
    // Entries are stored by slot rather than in input order, so each file is found through the
    // hash, using the same entry count that the displacements were built for.
    const std::size_t slot =
        webassets::perfect_hash_slot(file.path, table.displacements, table.entries.size());
    const TableEntry& entry = table.entries[slot];
    EXPECT_EQ(entry.path, file.path);
    EXPECT_EQ(entry.size, file.bytes.size());
    // The empty file goes through this check too: it has to decompress successfully to an empty
    // string.
    EXPECT_EQ(brotli_decompress(entry.compressed, entry.size), file.bytes) << file.path;
  }
  // Ten thousand equal characters must shrink to under 100 bytes, which shows that the entry holds
  // compressed data.
  EXPECT_LT(
      table.entries[webassets::perfect_hash_slot("/assets/a-12345678.js", table.displacements, 4)]
          .compressed.size(),
      100u);
}

TEST(TableBuilder, RefusesOutputWithoutStartPageOrWithDuplicates) {
  EXPECT_THROW(build_table({{"/assets/a-12345678.js", "x"}}), std::runtime_error);
  EXPECT_THROW(build_table({}), std::runtime_error);
  // The start page is present here, so the repeated path is what has to cause the refusal.
  EXPECT_THROW(build_table({{"/index.html", "a"}, {"/index.html", "b"}}), std::runtime_error);
}

TEST(BrotliCodec, RefusesTruncatedStreamsAndWrongSizes) {
  const std::string text(5000, 'z');
  const std::string compressed = brotli_compress(text, "/a.txt");
  EXPECT_EQ(brotli_decompress(compressed, text.size()), text);
  EXPECT_FALSE(brotli_decompress(compressed.substr(0, compressed.size() - 1), text.size()));
  // The expected size must match exactly; an intact stream is refused when it yields one byte
  // fewer than asked for.
  EXPECT_FALSE(brotli_decompress(compressed, text.size() + 1));
}

}  // namespace
}  // namespace zorvik::embed_assets
