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

// The document the store keeps in every project folder: what makes a folder one of ours.
inline constexpr char kProjectFile[] = "project.json";

// The end of a storage move's staging folder's name, ".<id>.zorvik-moving".
inline constexpr char kStagingSuffix[] = ".zorvik-moving";

// Whether `name` in `root` is one of the program's project folders: named by a project id, a real
// folder (not a link, wherever it leads) and holding `project.json` as a real file. A folder of
// the user's in a chosen root (a project-id-shaped name, `media/` or `.render/` inside) is none,
// and nothing counts, moves, sweeps or removes it as a project.
bool is_project_folder(const std::filesystem::path& root, std::string_view name);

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

// The project folders directly under `root` (`is_project_folder`), sorted by their bytes. A root
// that cannot be listed gives an empty list.
std::vector<std::string> list_project_dirs(const std::filesystem::path& root);

}  // namespace zorvik::storage
