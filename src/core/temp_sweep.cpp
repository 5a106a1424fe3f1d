#include "core/temp_sweep.hpp"

#include "core/folder_walk.hpp"
#include "core/process_alive.hpp"
#include "core/unique_fd.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zorvik::core {
namespace {

// Calls `visit` with each entry of the open folder, "." and ".." left out.
template <typename Visit>
void for_each_entry(int folder_fd, Visit&& visit) {
  // A descriptor of its own: the listing's position is not shared with `folder_fd`.
  const int listing_fd = ::openat(folder_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing_fd < 0) {
    return;
  }
  DIR* listing = ::fdopendir(listing_fd);
  if (listing == nullptr) {
    ::close(listing_fd);
    return;
  }
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name(entry->d_name);
    if (name != "." && name != "..") {
      visit(*entry);
    }
  }
  ::closedir(listing);
}

bool is_folder(int folder_fd, const dirent& entry) {
  if (entry.d_type != DT_UNKNOWN) {
    return entry.d_type == DT_DIR;
  }
  struct stat info {};
  return ::fstatat(folder_fd, entry.d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISDIR(info.st_mode);
}

// A name that carries its own time was made by a writer that wrote the file at once: its last
// write lies just after that time. A file of the same shape whose time does not fit (a user's
// ".notes.123.456.tmp", written years after "456 ns past 1970") is not the program's, wherever
// it lies. Coarse file-system clocks get a few seconds before the time; the writes themselves,
// whole files from memory, an hour after it.
constexpr std::uint64_t kNamedBeforeWriteNanos = 5'000'000'000ULL;
constexpr std::uint64_t kWriteAfterNameNanos = 3'600'000'000'000ULL;

bool written_when_named(std::uint64_t named_at, std::uint64_t written_at) {
  return written_at + kNamedBeforeWriteNanos >= named_at &&
         written_at <= named_at + kWriteAfterNameNanos;
}

// A temporary file of the program whose writer is gone, from its name and what its folder says
// of it (links not followed).
bool is_stale_temp(std::string_view name, const struct stat& info, bool part_outputs) {
  const auto owner = program_temp_owner(name, part_outputs);
  if (!owner || !S_ISREG(info.st_mode)) {
    return false;
  }
  const std::uint64_t written_at =
      static_cast<std::uint64_t>(std::max<std::int64_t>(info.st_mtim.tv_sec, 0)) * 1'000'000'000 +
      static_cast<std::uint64_t>(info.st_mtim.tv_nsec);
  if (owner->named_at_nanos && !written_when_named(*owner->named_at_nanos, written_at)) {
    return false;
  }
  // A name without its own time was made no later than the file was last written.
  const auto named_at = owner->named_at_nanos.value_or(written_at);
  return !process_may_still_run(owner->pid, named_at);
}

// The same for `name` in the open folder.
bool is_stale_temp(int folder_fd, const char* name, bool part_outputs) {
  if (!program_temp_owner(name, part_outputs)) {
    return false;
  }
  struct stat info {};
  return ::fstatat(folder_fd, name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
         is_stale_temp(name, info, part_outputs);
}

std::size_t sweep_folder(int folder_fd, bool part_outputs) {
  std::vector<std::string> stale;
  for_each_entry(folder_fd, [&](const dirent& entry) {
    if (is_stale_temp(folder_fd, entry.d_name, part_outputs)) {
      stale.emplace_back(entry.d_name);
    }
  });
  std::size_t removed = 0;
  for (const auto& name : stale) {
    removed += ::unlinkat(folder_fd, name.c_str(), 0) == 0 ? 1 : 0;
  }
  return removed;
}

// Sweeps the folders that `names` (folder names, "*" for every folder) lead to from the open
// folder, opening each one without following a link.
void sweep_below(int folder_fd, std::span<const std::string_view> names, bool part_outputs,
                 std::size_t& removed) {
  if (names.empty()) {
    removed += sweep_folder(folder_fd, part_outputs);
    return;
  }
  std::vector<std::string> next;
  if (names.front() == "*") {
    for_each_entry(folder_fd, [&](const dirent& entry) {
      if (is_folder(folder_fd, entry)) {
        next.emplace_back(entry.d_name);
      }
    });
  } else if (names.front() != "..") {
    next.emplace_back(names.front());
  }
  for (const auto& name : next) {
    const UniqueFd child(
        ::openat(folder_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (child) {
      sweep_below(child.get(), names.subspan(1), part_outputs, removed);
    }
  }
}

// The folder names of a "/"-separated path, empty names and "." left out.
void append_names(std::string_view path, std::vector<std::string_view>& names) {
  std::size_t start = 0;
  while (start <= path.size()) {
    const auto end = std::min(path.find('/', start), path.size());
    if (const auto name = path.substr(start, end - start); !name.empty() && name != ".") {
      names.push_back(name);
    }
    start = end + 1;
  }
}

// The names of a "/"-separated relative path.
std::vector<std::string_view> path_names(std::string_view path) {
  std::vector<std::string_view> names;
  append_names(path, names);
  return names;
}

// Whether `folders` marks the folder `relative` (below the walk's top) as holding per-process
// outputs, "*" in a listed path standing for any one name.
bool holds_part_outputs(std::span<const ProgramFolder> folders, std::string_view relative) {
  const auto names = path_names(relative);
  return std::ranges::any_of(folders, [&](const ProgramFolder& folder) {
    const auto pattern = path_names(folder.path);
    if (!folder.holds_part_outputs || pattern.size() != names.size()) {
      return false;
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (pattern[i] != "*" && pattern[i] != names[i]) {
        return false;
      }
    }
    return true;
  });
}

}  // namespace

std::size_t remove_stale_temp_files_in_tree(const std::filesystem::path& top,
                                            std::span<const ProgramFolder> folders,
                                            std::size_t max_depth) {
  std::size_t removed = 0;
  const UniqueFd top_fd(::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!top_fd) {
    return removed;
  }
  FolderWalk walk;
  // What cannot be read is left as it is; the sweep goes on with the rest.
  walk.on_failure = WalkFailure::skip;
  walk.enter = [&](const WalkEntry& entry) -> std::expected<bool, std::error_code> {
    // The folder entered lies one name below the one that holds it.
    return path_names(entry.folder).size() + 1 <= max_depth;
  };
  walk.entry = [&](const WalkEntry& entry) -> std::error_code {
    if (is_stale_temp(entry.name, entry.info, holds_part_outputs(folders, entry.folder))) {
      // The walk read the folder's names when it entered it: removing one now is safe.
      removed += ::unlinkat(entry.folder_fd, std::string(entry.name).c_str(), 0) == 0 ? 1 : 0;
    }
    return {};
  };
  (void)walk_folder(top_fd.get(), walk);
  return removed;
}

std::size_t remove_stale_temp_files(const std::filesystem::path& root,
                                    std::span<const ProgramFolder> folders,
                                    std::string_view within) {
  std::size_t removed = 0;
  const UniqueFd root_fd(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!root_fd) {
    return removed;
  }
  removed += sweep_folder(root_fd.get(), false);
  std::vector<std::string_view> prefix;
  append_names(within, prefix);
  if (!prefix.empty()) {
    sweep_below(root_fd.get(), prefix, false, removed);
  }
  for (const auto& folder : folders) {
    auto names = prefix;
    append_names(folder.path, names);
    if (names.size() > prefix.size()) {
      sweep_below(root_fd.get(), names, folder.holds_part_outputs, removed);
    }
  }
  return removed;
}

}  // namespace zorvik::core
