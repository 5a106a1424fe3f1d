/*
 * Checks SHA-256 digests of text given in pieces and of files on disk. Known digests anchor the
 * hasher, which then serves as the reference for the file function.
 */
#include "core/sha256.hpp"

#include "core/scoped_temp_folder.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace zorvik::core {
namespace {

constexpr std::string_view kEmptyDigest =
    "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
constexpr std::string_view kAbcDigest =
    "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

TEST(Sha256, DigestsPiecesAsOneWhole) {
  Sha256 empty;
  EXPECT_EQ(empty.hex(), kEmptyDigest);
  Sha256 pieces;
  pieces.update("a");
  pieces.update("");
  // An empty piece in the middle must leave the digest of "abc" unchanged.
  pieces.update("bc");
  EXPECT_EQ(pieces.hex(), kAbcDigest);
}

TEST(Sha256, DigestsAWholeFileLargerThanOneRead) {
  const testing::ScopedTempFolder folder;
  const auto file = folder.path() / "data.bin";
  std::string bytes;
  for (int i = 0; i < 200'000; ++i) {
    // Multiplying by 7 runs through all 256 byte values before repeating, zero bytes included.
    bytes.push_back(static_cast<char>(i * 7));
  }
  // The unnamed stream closes at the end of this statement, so the bytes are in the file before it
  // is hashed.
  std::ofstream(file, std::ios::binary) << bytes;
  Sha256 whole;
  whole.update(bytes);
  EXPECT_EQ(sha256_file_hex(file), whole.hex());

  std::ofstream(folder.path() / "empty.bin", std::ios::binary);
  EXPECT_EQ(sha256_file_hex(folder.path() / "empty.bin"), kEmptyDigest);
  // No file gives nullopt, which keeps it apart from an empty file with its valid digest.
  EXPECT_EQ(sha256_file_hex(folder.path() / "missing.bin"), std::nullopt);
  EXPECT_EQ(sha256_file_hex(folder.path()), std::nullopt);  // a folder is not a file
}

}  // namespace
}  // namespace zorvik::core
