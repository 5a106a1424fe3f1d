// Small file-system services shared by the store, the project-file commands, the clean-up and
// the storage move: comparable paths, free space and the project folders under a root.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::storage {

// 1 to 64 bytes, each an ASCII letter, digit, "-" or "_": a project's folder name.
bool is_project_id(std::string_view id);

// The form in which two paths are compared: the canonical form of the path, or of its nearest
// ancestor that resolves with the remaining names appended; the path itself when none does.
std::string comparable_path(const std::filesystem::path& path);

// True when the metadata of `path` can be read (links followed): it exists and is reachable.
bool metadata_readable(const std::filesystem::path& path);

// True when the path's own metadata can be read (links not followed): something is there, be
// it a file, a folder or a link.
bool exists_no_follow(const std::filesystem::path& path);

// The path or its nearest ancestor whose metadata can be read (links followed).
std::optional<std::filesystem::path> nearest_existing_ancestor(const std::filesystem::path& path);

struct FreeSpace {
  bool known = false;
  std::uint64_t bytes = 0;  // meaningless unless known
};

// Bytes available to this user on the volume where `path` is or would be created.
FreeSpace disk_free_bytes(const std::filesystem::path& path);

// The project folders directly under `root`: real folders (not links) named by a valid project
// id, sorted by their bytes. A root that cannot be listed gives an empty list.
std::vector<std::string> list_project_dirs(const std::filesystem::path& root);

}  // namespace zorvik::storage
