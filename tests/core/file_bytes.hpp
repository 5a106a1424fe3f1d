// Whole-file reads and writes for tests that check what landed on disk, and reproducible bytes
// with their digest for tests that move files over the network.
#pragma once

#include "core/sha256.hpp"

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace zorvik::testing {

// The file's bytes; "" when it cannot be opened.
inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the file with `bytes`, making its folder first.
inline void write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// `size` bytes that cover every value and do not repeat with a short period.
inline std::string pattern_bytes(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) {
    bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  }
  return bytes;
}

inline std::string sha256_hex(std::string_view bytes) {
  core::Sha256 digest;
  digest.update(bytes);
  return digest.hex();
}

}  // namespace zorvik::testing
