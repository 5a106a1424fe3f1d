// The front end's files, embedded in the executable at build time and decompressed when asked.
// Paths are the table's keys exactly: "/index.html" and "/assets/<name>-<hash>.<ext>"; the
// shell strips query and fragment and maps "/" to the start page before asking.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::webassets {

// The window's start page.
inline constexpr std::string_view k_index_path = "/index.html";

struct Asset {
  std::string_view path;
  std::string_view mime_type;
  std::string bytes;  // decompressed content
};

// The file at `path`, decompressed; nothing for a path that is not in the table.
std::optional<Asset> find_asset(std::string_view path);

// Every path of the table, sorted.
std::vector<std::string_view> asset_paths();

}  // namespace zorvik::webassets
