#include "storage/move_record.hpp"

#include "core/atomic_file.hpp"
#include "core/folder_walk.hpp"
#include "core/json.hpp"
#include "core/process_alive.hpp"
#include "core/read_file.hpp"
#include "core/try.hpp"
#include "core/unique_fd.hpp"
#include "storage/data_dir.hpp"
#include "storage/paths.hpp"
#include "storage/storage_errors.hpp"
#include "storage/storage_move.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <mutex>
#include <optional>

namespace zorvik::storage {
namespace {

// The texts of the record name folders: a U+0000 in one is refused.
core::record::Read<std::vector<std::string>> read_project_ids(const nlohmann::json& value) {
  return core::record::list_of<std::string, &core::record::read_path>(value);
}

// The target and the projects' names: a file far larger is no record of ours.
constexpr std::uint64_t kMaxMoveRecordBytes = 16 * 1024 * 1024;

std::optional<MoveRecord> read_move_record(const std::filesystem::path& file) {
  const auto text = core::read_file(file, kMaxMoveRecordBytes);
  if (!text) {
    return std::nullopt;
  }
  const auto value = core::parse_json(*text, {.refuse_bom = true});
  if (!value) {
    return std::nullopt;
  }
  auto record = core::record::read<MoveRecord>(*value);
  if (!record) {
    return std::nullopt;
  }
  return std::move(*record);
}

}  // namespace

const core::record::Table& PlacedFolder::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::required<&PlacedFolder::id, record::read_path>("id"),
      record::required<&PlacedFolder::device, record::read_u64>("device"),
      record::required<&PlacedFolder::inode, record::read_u64>("inode"),
  };
  static constexpr record::Table kTable{"PlacedFolder", kFields};
  return kTable;
}

const core::record::Table& MoveRecord::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::required<&MoveRecord::target, record::read_path>("target"),
      record::required<&MoveRecord::project_ids, read_project_ids>("projects"),
      record::required<&MoveRecord::created_target>("createdTarget"),
      // Process ids fit 32 bits; one that does not is no record of this program's.
      record::required<&MoveRecord::pid, record::read_u32>("pid"),
      record::required<&MoveRecord::written_at_unix_nanos>("writtenAt"),
      // Absent from the records of a move that died before its renames.
      record::defaulted<&MoveRecord::placed>("placed"),
      // Absent from the records of earlier versions, which removed theirs at the switch.
      record::defaulted<&MoveRecord::old_root, record::read_path>("oldRoot"),
  };
  static constexpr record::Table kTable{"MoveRecord", kFields};
  return kTable;
}

TextStatus write_move_record(const std::filesystem::path& data_dir, const MoveRecord& record) {
  TRY_MAP(core::write_file_replace(data_dir / kMoveRecordFile,
                                   core::to_pretty(core::record::write(record))),
          owned_write_failure_text);
  return {};
}

void remove_move_record(const std::filesystem::path& data_dir) {
  ::unlink((data_dir / kMoveRecordFile).c_str());
}

namespace {

// One sweep at a time: the start-up's and a new move's would otherwise meet on the same record.
std::mutex& sweep_mutex() {
  static std::mutex mutex;
  return mutex;
}

// A real folder named `name` in `folder`, and removed whole.
bool remove_folder_named(int folder, const std::string& name,
                         const std::optional<PlacedFolder>& only = std::nullopt) {
  struct stat info {};
  if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(info.st_mode)) {
    return false;
  }
  if (only && (static_cast<std::uint64_t>(info.st_dev) != only->device ||
               static_cast<std::uint64_t>(info.st_ino) != only->inode)) {
    return false;  // another folder than the one the move put there
  }
  return !core::remove_tree_at(folder, name);
}

// The clean-up of a move that died after its switch: each old project folder goes while its
// project is in the target, and is not the target's own folder. False while one stays.
bool finish_old_root_cleanup(int target_fd, const MoveRecord& record, std::size_t* removed) {
  if (record.old_root.empty() ||
      comparable_path(record.old_root) == comparable_path(record.target)) {
    return true;
  }
  const core::UniqueFd old_root(
      ::open(record.old_root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!old_root) {
    return true;  // gone (a removed drive, or the user's doing): nothing left to finish
  }
  bool all_gone = true;
  for (const auto& id : record.project_ids) {
    struct stat old_info {};
    struct stat new_info {};
    if (!is_project_id(id) ||
        ::fstatat(old_root.get(), id.c_str(), &old_info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISDIR(old_info.st_mode)) {
      continue;
    }
    // Only what the target holds as a project is a copy: were the target's folder gone, the old
    // one would be all that is left of the project.
    if (!is_project_folder(record.target, id) ||
        ::fstatat(target_fd, id.c_str(), &new_info, AT_SYMLINK_NOFOLLOW) != 0 ||
        (new_info.st_dev == old_info.st_dev && new_info.st_ino == old_info.st_ino)) {
      continue;
    }
    if (remove_old_project_folder(old_root.get(), id)) {
      ++*removed;
    } else {
      all_gone = false;
    }
  }
  ::rmdir(record.old_root.c_str());  // only when nothing else is left in it
  return all_gone;
}

// The sweep of a record whose move no longer runs; the caller holds the sweep's lock.
std::size_t sweep_dead_record(const std::filesystem::path& file,
                              const std::optional<MoveRecord>& record) {
  std::size_t removed = 0;
  const core::UniqueFd target(
      record ? ::open(record->target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1);
  if (target) {
    const auto root = projects_root();
    const bool switched = root && comparable_path(*root) == comparable_path(record->target);
    for (const auto& id : record->project_ids) {
      if (!is_project_id(id)) {
        continue;  // the record names staging folders only, never anything else of the target
      }
      removed += remove_folder_named(target.get(), staging_path({}, id)) ? 1 : 0;
    }
    // Once the target is the projects root the folders in place are the projects themselves.
    if (!switched) {
      for (const auto& placed : record->placed) {
        if (is_project_id(placed.id) &&
            std::ranges::find(record->project_ids, placed.id) != record->project_ids.end()) {
          removed += remove_folder_named(target.get(), placed.id, placed) ? 1 : 0;
        }
      }
    }
    // Only when nothing else is in it, and never once it became the projects root (a move of no
    // projects that died after its switch).
    if (record->created_target && !switched) {
      ::rmdir(record->target.c_str());
    }
    if (switched && !finish_old_root_cleanup(target.get(), *record, &removed)) {
      return removed;  // kept for the next start
    }
  }
  ::unlink(file.c_str());
  return removed;
}

}  // namespace

bool remove_old_project_folder(int root_fd, const std::string& id,
                               const std::function<void()>& unlisted) {
  const core::UniqueFd folder(
      ::openat(root_fd, id.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (folder) {
    ::unlinkat(folder.get(), kProjectFile, 0);
  }
  if (unlisted) {
    unlisted();
  }
  (void)core::remove_tree_at(root_fd, id);
  struct stat info {};
  return ::fstatat(root_fd, id.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0;
}

std::size_t remove_dead_move_staging(const std::filesystem::path& data_dir) {
  const std::lock_guard lock(sweep_mutex());
  const auto file = data_dir / kMoveRecordFile;
  if (!exists_no_follow(file)) {
    return 0;
  }
  const auto record = read_move_record(file);
  if (record &&
      core::process_may_still_run(static_cast<pid_t>(record->pid), record->written_at_unix_nanos)) {
    return 0;
  }
  return sweep_dead_record(file, record);
}

TextStatus sweep_before_move(const std::filesystem::path& data_dir) {
  const std::lock_guard lock(sweep_mutex());
  const auto file = data_dir / kMoveRecordFile;
  if (!exists_no_follow(file)) {
    return {};
  }
  const auto record = read_move_record(file);
  // This process runs one move at a time, so a record of its own is a leftover of an earlier one.
  if (record && record->pid != ::getpid() &&
      core::process_may_still_run(static_cast<pid_t>(record->pid), record->written_at_unix_nanos)) {
    return std::unexpected(std::string(kMoveAlreadyRunning));
  }
  (void)sweep_dead_record(file, record);
  return {};
}

}  // namespace zorvik::storage
