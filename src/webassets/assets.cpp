/*
 * Finds embedded files by exact path and returns them decompressed. find_asset hashes the path to
 * a slot, compares the stored path and only then decompresses; nothing is cached, so each call
 * does that work again.
 */
#include "webassets/assets.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "webassets/embedded_table.hpp"
#include "webassets/perfect_hash.hpp"

namespace zorvik::webassets {
namespace {

std::string decompress(const detail::EmbeddedFile& file) {
  // The one-shot decoder needs the full output buffer up front. decoded_size goes in as its
  // capacity and comes out as the bytes written.
  std::string bytes(file.size, '\0');
  std::size_t decoded_size = bytes.size();
  const BrotliDecoderResult result = BrotliDecoderDecompress(
      file.compressed.size(), reinterpret_cast<const std::uint8_t*>(file.compressed.data()),
      &decoded_size, reinterpret_cast<std::uint8_t*>(bytes.data()));
  // The generator decoded every stream back to the original bytes before writing the table, so
  // a failure here means the executable itself is damaged.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded_size != file.size) {
    std::fprintf(stderr, "embedded file %.*s does not decompress\n",
                 static_cast<int>(file.path.size()), file.path.data());
    std::abort();
  }
  return bytes;
}

}  // namespace

std::optional<Asset> find_asset(std::string_view path) {
  const detail::EmbeddedTable& table = detail::embedded_table();
  const std::size_t slot = perfect_hash_slot(path, table.displacements, table.files.size());
  // A negative displacement names its slot directly, without a modulo, so the range is checked
  // here.
  if (slot >= table.files.size())
    return std::nullopt;
  const detail::EmbeddedFile& file = table.files[slot];
  if (file.path != path)
    return std::nullopt;
  return Asset{file.path, file.mime_type, decompress(file)};
}

std::vector<std::string_view> asset_paths() {
  const detail::EmbeddedTable& table = detail::embedded_table();
  std::vector<std::string_view> paths;
  paths.reserve(table.files.size());
  for (const detail::EmbeddedFile& file : table.files)
    paths.push_back(file.path);
  // The table is in slot order, which says nothing about the paths' order.
  std::ranges::sort(paths);
  return paths;
}

}  // namespace zorvik::webassets
