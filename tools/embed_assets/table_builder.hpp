// Builds the embedded table: compresses and checks every file, then finds displacements that
// give each path its own slot (see webassets/perfect_hash.hpp for the lookup).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::embed_assets {

struct SourceFile {
  std::string path;  // "/index.html"
  std::string bytes;
};

struct TableEntry {
  std::string path;
  std::string_view mime_type;
  std::string compressed;
  std::size_t size = 0;
};

struct Table {
  std::vector<TableEntry> entries;          // slot order
  std::vector<std::int32_t> displacements;  // one per bucket
};

// Displacements that place `paths` (distinct, at least one) each in its own slot of
// paths.size() slots; element i of the answer's second member is the slot of paths[i].
struct Placement {
  std::vector<std::int32_t> displacements;
  std::vector<std::size_t> slots;
};
Placement place_paths(const std::vector<std::string>& paths);

// Throws std::runtime_error for a folder without "/index.html", a duplicate path, or a stream
// that does not decode back to its file.
Table build_table(std::vector<SourceFile> files);

}  // namespace zorvik::embed_assets
