// Where the projects are now (`storage_info`) and what moving them to a chosen folder would
// mean (`storage_plan`), with the checks of the chosen folder that the move itself repeats.
#pragma once

#include "core/record.hpp"
#include "storage/text_result.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace zorvik::storage {

// Free space the target's volume must keep beyond the projects copied onto it.
inline constexpr std::uint64_t kMoveSpaceMarginBytes = 268'435'456;  // 256 MiB

struct StorageInfo {
  std::string root;
  bool is_default = false;
  // Where the projects live until the user moves them: the way back there, after a move, even
  // once the old folder is gone and no folder dialog can pick it.
  std::string default_root;
  bool exists = false;
  std::optional<std::uint64_t> free_bytes;  // nothing when the volume cannot be asked
  std::uint32_t projects = 0;
  static const core::record::Table& fields();
};

// Every project folder of the current root and where they would go.
struct MovePlan {
  bool free_known = false;
  std::uint64_t free_bytes = 0;  // meaningless unless free_known
  std::filesystem::path current_root;
  std::filesystem::path target;
  std::vector<std::string> project_ids;  // sorted by their bytes
  std::uint64_t files = 0;
  std::uint64_t bytes = 0;
  bool same_volume = false;
};

struct StoragePlan {
  std::string target;
  std::uint32_t projects = 0;
  std::uint64_t files = 0;
  std::uint64_t bytes = 0;
  bool same_volume = false;
  std::optional<std::uint64_t> free_bytes;
  std::uint64_t needed_bytes = 0;
  bool enough_space = false;
  static const core::record::Table& fields();
};

// What the plan reads of a path, links followed: whether it is a folder and its volume.
struct PathInfo {
  bool is_folder = false;
  std::uint64_t device = 0;
};
using PathInfoReader = std::function<std::optional<PathInfo>(const std::filesystem::path&)>;

// stat(2): nothing when the path cannot be reached.
std::optional<PathInfo> read_path_info(const std::filesystem::path& path);

// One file of a project: its path inside the project folder and its size.
struct ProjectFile {
  std::filesystem::path relative;
  std::uint64_t size = 0;
};

// The regular files below `folder`, depth first in listing order, walked through descriptors so
// that no depth stops it. Links (to files or folders) are neither listed nor entered; nor are
// pipes, sockets and devices, which no copy could carry. The first listing or metadata failure
// ends the walk.
std::expected<std::vector<ProjectFile>, std::error_code> collect_files(
    const std::filesystem::path& folder);

// The chosen folder's checks in order, the write probe and the plan; a Thai text on failure.
// `read_info` answers for the nearest existing part of the target and the volumes compared.
TextResult<MovePlan> resolve_move_target(std::string_view folder,
                                         const PathInfoReader& read_info = read_path_info);
TextResult<MovePlan> build_move_plan(const std::filesystem::path& current_root,
                                     const std::filesystem::path& target,
                                     const PathInfoReader& read_info = read_path_info);

// The reply of `storage_plan` for a plan: the space needed on another volume includes the
// margin, and the move is allowed when that much is free or the free space is unknown.
StoragePlan storage_plan_of(const MovePlan& plan);

// The move's own space check: its refusal when the target's volume is short.
std::optional<std::string> move_space_refusal(const MovePlan& plan);

TextResult<StorageInfo> storage_info();
// True when `folder` names the default projects root (compared by `comparable_path`): the
// program's own place, which a move may go back to without the folder dialog.
bool is_default_projects_root(std::string_view folder);
TextResult<StoragePlan> storage_plan(std::string_view folder);

}  // namespace zorvik::storage
