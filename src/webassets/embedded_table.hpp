// The table that the build writes from the front end's build output (see tools/embed_assets).
// Internal to this library: callers use assets.hpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace zorvik::webassets::detail {

struct EmbeddedFile {
  std::string_view path;  // "/index.html", "/assets/index-1a2b3c4d.js"
  std::string_view mime_type;
  std::string_view compressed;  // Brotli stream
  std::size_t size;             // bytes after decompression
};

struct EmbeddedTable {
  std::span<const EmbeddedFile> files;          // in slot order
  std::span<const std::int32_t> displacements;  // one per bucket
};

// Defined in the generated source.
const EmbeddedTable& embedded_table();

}  // namespace zorvik::webassets::detail
