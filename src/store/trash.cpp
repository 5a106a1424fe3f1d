#include "store/trash.hpp"

#include "core/folder_walk.hpp"
#include "core/try.hpp"
#include "core/unique_fd.hpp"
#include "storage/path_text.hpp"
#include "storage/paths.hpp"
#include "store/project_folders.hpp"
#include "store/project_store.hpp"
#include "store/storage_roots.hpp"
#include "store/store_errors.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

namespace zorvik::store {
namespace fs = std::filesystem;
namespace {

// `project.json`, or a temporary file the whole-file writer left while replacing it.
bool is_project_file_name(std::string_view name) {
  return name == kProjectFile || core::is_replace_temp_of(name, kProjectFile);
}

bool is_link(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// Ends the walk at the first entry that tells the folder is not wholly the program's.
std::error_code found_foreign() {
  return std::make_error_code(std::errc::operation_canceled);
}

// Why an orphan folder is not the program's to remove, or nothing when everything in it is: every
// folder at any depth one of `kProjectFolders`, every file at its top the project's document (or
// the writer's temporary file of it), every file deeper a real file in one of those folders that
// holds files.
std::optional<std::string_view> orphan_kept_reason(const fs::path& folder) {
  const core::UniqueFd top(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!top) {
    return kKeptUnreadable;
  }
  bool foreign = false;
  const core::FolderWalk walk{
      .enter = [&](const core::WalkEntry& entry) -> std::expected<bool, std::error_code> {
        if (!is_project_folder_path(entry.relative())) {
          foreign = true;
          return std::unexpected(found_foreign());
        }
        return true;
      },
      .entry = [&](const core::WalkEntry& entry) -> std::error_code {
        const bool ours =
            S_ISREG(entry.info.st_mode) &&
            (entry.folder.empty()
                 ? is_project_file_name(entry.name)
                 : std::ranges::find(kFoldersOfFolders, entry.folder) == kFoldersOfFolders.end());
        if (!ours) {
          foreign = true;
          return found_foreign();
        }
        return {};
      },
      .leave = {},
      .on_failure = core::WalkFailure::stop};
  const auto error = core::walk_folder(top.get(), walk);
  if (foreign) {
    return kKeptForeign;
  }
  if (error) {
    return kKeptUnreadable;  // what it holds is unknown, so it is not taken for the program's
  }
  return std::nullopt;
}

// What the clean-up will remove, and what it looked at and keeps (with why).
struct Survey {
  std::vector<fs::path> candidates;
  std::vector<KeptFolder> kept;
};

Survey survey(const fs::path& data_dir, const fs::path& projects_root,
              std::span<const std::string> keep) {
  Survey found;
  const auto keep_back = [&](const fs::path& path, std::string_view reason) {
    found.kept.push_back({.path = storage::path_text(path), .reason = std::string(reason)});
  };
  std::error_code error;
  for (fs::directory_iterator it(data_dir / kTrashFolder, error), end; !error && it != end;
       it.increment(error)) {
    if (is_link(it->path())) {
      keep_back(it->path(), kKeptLink);  // the guarded removal never takes one
      continue;
    }
    found.candidates.push_back(it->path());
  }
  error.clear();
  for (fs::directory_iterator it(projects_root, error), end; !error && it != end;
       it.increment(error)) {
    const auto name = storage::path_text(it->path().filename());
    if (!storage::is_project_id(name) || std::ranges::find(keep, name) != keep.end()) {
      continue;
    }
    std::error_code type_error;
    if (!it->is_directory(type_error) || type_error ||
        storage::exists_no_follow(it->path() / kProjectFile)) {
      continue;
    }
    if (is_link(it->path())) {
      keep_back(it->path(), kKeptLink);
      continue;
    }
    if (const auto reason = orphan_kept_reason(it->path())) {
      keep_back(it->path(), *reason);
      continue;
    }
    found.candidates.push_back(it->path());
  }
  return found;
}

TrashInfo measure(Survey found) {
  TrashInfo info;
  for (const auto& candidate : found.candidates) {
    info.bytes += tree_size(candidate).bytes;
  }
  info.entries = static_cast<std::uint32_t>(found.candidates.size());
  info.kept = std::move(found.kept);
  return info;
}

}  // namespace

const core::record::Table& KeptFolder::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&KeptFolder::path>("path"),
      record::written<&KeptFolder::reason>("reason"),
  };
  static constexpr record::Table kTable{"KeptFolder", kFields};
  return kTable;
}

const core::record::Table& TrashInfo::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&TrashInfo::bytes>("bytes"),
      record::written<&TrashInfo::entries>("entries"),
      record::written<&TrashInfo::freed_bytes>("freedBytes"),
      record::written<&TrashInfo::leftovers>("leftovers"),
      record::written<&TrashInfo::kept>("kept"),
  };
  static constexpr record::Table kTable{"TrashInfo", kFields};
  return kTable;
}

bool holds_only_program_files(const fs::path& folder) {
  return !orphan_kept_reason(folder);
}

std::vector<fs::path> trash_candidates(const fs::path& data_dir, const fs::path& projects_root,
                                       std::span<const std::string> keep) {
  return survey(data_dir, projects_root, keep).candidates;
}

TextResult<TrashInfo> store_trash_info(std::span<const std::string> keep) {
  auto roots = TRY(storage_roots());
  return measure(survey(roots.data_dir, roots.projects_root, keep));
}

TextResult<TrashInfo> store_empty_trash(std::span<const std::string> keep,
                                        const RemovalHooks& hooks) {
  const auto held = TRY(begin_removal());
  const auto* roots = &held.roots;
  const std::array<fs::path, 2> allowed = {roots->data_dir, roots->projects_root};
  std::uint64_t freed = 0;
  std::vector<std::string> leftovers;
  for (const auto& candidate : survey(roots->data_dir, roots->projects_root, keep).candidates) {
    auto removed = remove_tree(allowed, candidate, hooks);
    if (!removed) {
      leftovers.push_back(std::move(removed.error()));
      continue;
    }
    freed += removed->bytes;
    std::ranges::move(removed->leftovers, std::back_inserter(leftovers));
  }
  ::rmdir((roots->data_dir / kTrashFolder).c_str());  // only when empty; otherwise it stays
  auto info = measure(survey(roots->data_dir, roots->projects_root, keep));
  info.freed_bytes = freed;
  info.leftovers = std::move(leftovers);
  return info;
}

}  // namespace zorvik::store
