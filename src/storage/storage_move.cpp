#include "storage/storage_move.hpp"

#include "core/ascii_text.hpp"
#include "core/atomic_file.hpp"
#include "core/clock.hpp"
#include "core/event_sink.hpp"
#include "core/folder_walk.hpp"
#include "core/jobs.hpp"
#include "core/json.hpp"
#include "core/open_sessions.hpp"
#include "core/read_file.hpp"
#include "core/try.hpp"
#include "core/unique_fd.hpp"
#include "storage/data_dir.hpp"
#include "storage/file_copy.hpp"
#include "storage/json_repoint.hpp"
#include "storage/move_flag.hpp"
#include "storage/move_record.hpp"
#include "storage/path_text.hpp"
#include "storage/paths.hpp"
#include "storage/storage_errors.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <thread>

namespace zorvik::storage {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kMaxRepointedJsonBytes = 64ull * 1024 * 1024;
// How long a move waits for the project writes under way when it starts. Most take a moment (one
// document, one picture); a render copied out of a project can take longer, and past this the
// move refuses as busy, asking the user to wait, rather than hang on a write that is stuck.
constexpr auto kProjectWritesWait = std::chrono::seconds(30);
constexpr auto kProgressInterval = std::chrono::milliseconds(150);
constexpr std::chrono::milliseconds kCleanupWaits[] = {
    std::chrono::milliseconds(150), std::chrono::milliseconds(300), std::chrono::milliseconds(450),
    std::chrono::milliseconds(600)};

// Clears the storage-move flag however the move ends.
struct MoveFlagHold {
  MoveFlagHold() = default;
  MoveFlagHold(const MoveFlagHold&) = delete;
  MoveFlagHold& operator=(const MoveFlagHold&) = delete;
  ~MoveFlagHold() { end_storage_move(); }
};

class MoveProgress {
 public:
  MoveProgress(core::EventSink& events, const MovePlan& plan)
      : events_(events), total_bytes_(plan.bytes), total_files_(plan.files) {}

  void add_bytes(std::uint64_t bytes) { done_bytes_ += bytes; }
  void add_file() { ++done_files_; }

  void copy() { emit({"copy", done_bytes_, total_bytes_, done_files_, total_files_}); }
  // "finish" and "cleanup" report the plan's totals as done.
  void whole(std::string_view phase) {
    emit({phase, total_bytes_, total_bytes_, total_files_, total_files_});
  }

 private:
  void emit(const StorageMoveProgress& progress) {
    events_.emit(core::kStorageMoveProgressEvent, move_progress_json(progress));
  }

  core::EventSink& events_;
  std::uint64_t total_bytes_;
  std::uint64_t total_files_;
  std::uint64_t done_bytes_ = 0;
  std::uint64_t done_files_ = 0;
};

std::string move_errno_text() {
  return std::error_code(errno, std::generic_category()).message();
}

// Copies one file into the staging folder, with a "copy" event at most every 150 ms.
std::error_code copy_with_progress(int from_folder, const fs::path& name, int to_folder,
                                   MoveProgress& progress) {
  auto last_event = Clock::now();
  return copy_file_at(from_folder, name, to_folder, [&](std::uint64_t piece) {
    progress.add_bytes(piece);
    if (const auto now = Clock::now(); now - last_event >= kProgressInterval) {
      progress.copy();
      last_event = now;
    }
  });
}

// Re-points the absolute paths under the current root stored in a staged JSON file. The
// changed file is written anew and renamed over the staged entry, so the hard-linked original
// in the old root keeps its content. Like the copies, it is flushed with the whole staging tree.
TextStatus repoint_json_at(int folder, const fs::path& folder_path, const fs::path& name,
                           mode_t mode, const std::vector<std::string>& old_variants,
                           const std::vector<std::string>& new_variants) {
  const auto text = core::read_file_at(folder, name, kMaxRepointedJsonBytes);
  if (!text) {
    return std::unexpected(move_read_failed_text(text.error().message()));
  }
  auto value = core::parse_json(*text, {.refuse_bom = true});
  if (!value || !rewrite_json_paths(*value, old_variants, new_variants)) {
    return {};  // not JSON, or nothing of the old root in it: it stays byte for byte
  }
  const auto written = core::write_file_replace_in(
      folder, folder_path, name, core::to_pretty(*value), mode & 0777, core::FileFlush::later);
  if (!written) {
    return std::unexpected(owned_write_failed_text(written.error().os_text()));
  }
  return {};
}

bool is_json_name(std::string_view name) {
  return core::ascii_equal_nocase(fs::path(name).extension().native(), ".json");
}

// Folders the move makes are private to the user, as the data folder is.
constexpr mode_t kFolderMode = 0700;

// Stages one project through descriptors, in one walk of its folder: each sub-folder (links
// left out) is made in the staging folder, each file linked or copied into it, checked, and,
// when it is JSON, re-pointed at once, so progress keeps coming while paths are rewritten.
TextStatus stage_project(const MovePlan& plan, int target_fd, const std::string& id,
                         MoveProgress& progress, const MoveHooks& hooks) {
  const fs::path staging = staging_path({}, id);
  if (struct stat info{}; ::fstatat(target_fd, staging.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
    if (const auto error = core::remove_tree_at(target_fd, staging)) {
      return std::unexpected(move_stale_staging_text(error.message()));
    }
  }
  const core::UniqueFd source(
      ::open((plan.current_root / id).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!source) {
    return std::unexpected(move_project_unreadable_text(id, move_errno_text()));
  }
  if (::mkdirat(target_fd, staging.c_str(), kFolderMode) != 0) {
    return std::unexpected(move_target_create_failed_text(move_errno_text()));
  }
  auto staged_folder = core::UniqueFd(
      ::openat(target_fd, staging.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!staged_folder) {
    return std::unexpected(move_target_create_failed_text(move_errno_text()));
  }
  auto trail = core::FolderTrail::start(staged_folder.get());
  if (!trail) {
    return std::unexpected(move_target_create_failed_text(trail.error().message()));
  }

  const auto old_variants = path_prefix_variants(plan.current_root);
  const auto new_variants = path_prefix_variants(plan.target);
  const fs::path staging_full = plan.target / staging;
  // The text of a failure met inside the walk; a failure of the walk itself is a read failure.
  std::optional<std::string> failed;
  const auto fail = [&](std::string text) {
    failed = std::move(text);
    return std::make_error_code(std::errc::operation_canceled);
  };
  const core::FolderWalk walk{
      .enter = [&](const core::WalkEntry& entry) -> std::expected<bool, std::error_code> {
        if (const auto error = trail->down(entry.name, kFolderMode)) {
          return std::unexpected(fail(move_target_create_failed_text(error.message())));
        }
        return true;
      },
      .entry = [&](const core::WalkEntry& entry) -> std::error_code {
        if (!S_ISREG(entry.info.st_mode)) {
          return {};  // links stay behind, and what they point to; pipes and devices too
        }
        const fs::path name(entry.name);
        const fs::path relative = entry.relative();
        const auto size = static_cast<std::uint64_t>(entry.info.st_size);
        std::error_code failure =
            hooks.before_file ? hooks.before_file(relative) : std::error_code();
        bool linked = false;
        if (!failure && plan.same_volume && !hard_link_at(entry.folder_fd, name, trail->fd())) {
          progress.add_bytes(size);
          linked = true;
        }
        if (!failure && !linked) {
          failure = copy_with_progress(entry.folder_fd, name, trail->fd(), progress);
        }
        if (failure) {
          return fail(move_copy_failed_text(path_text(relative), failure.message()));
        }
        progress.add_file();
        progress.copy();

        struct stat staged {};
        if (::fstatat(trail->fd(), name.c_str(), &staged, AT_SYMLINK_NOFOLLOW) != 0) {
          return fail(move_check_failed_text(move_errno_text()));
        }
        if (static_cast<std::uint64_t>(staged.st_size) != size) {
          return fail(move_short_file_text(path_text(relative)));
        }
        if (is_json_name(entry.name) && size <= kMaxRepointedJsonBytes) {
          if (auto repointed = repoint_json_at(trail->fd(), staging_full / fs::path(entry.folder),
                                               name, staged.st_mode, old_variants, new_variants);
              !repointed) {
            return fail(std::move(repointed.error()));
          }
        }
        return {};
      },
      .leave = [&](const core::WalkEntry&) { return trail->up(); }};
  if (const auto error = core::walk_folder(source.get(), walk)) {
    return std::unexpected(failed ? std::move(*failed)
                                  : move_project_unreadable_text(id, error.message()));
  }
  return {};
}

// Undoes a move that failed before the switch; the current root, `storage.json` and the cached
// root were never touched, so only the target is cleaned.
void rollback_move(const MovePlan& plan, bool created_target, const std::vector<fs::path>& placed) {
  const core::UniqueFd target(::open(plan.target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (target) {
    for (const auto& id : plan.project_ids) {
      (void)core::remove_tree_at(target.get(), staging_path({}, id));
    }
    for (const auto& folder : placed) {
      (void)core::remove_tree_at(target.get(), folder.filename());
    }
  }
  if (created_target) {
    ::rmdir(plan.target.c_str());  // only when empty
  }
}

// Deletes an old project folder in up to four attempts, its `project.json` first; false when it is
// still there.
bool delete_old_folder(const fs::path& root, const std::string& id, const MoveHooks& hooks) {
  const core::UniqueFd root_fd(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!root_fd) {
    return !exists_no_follow(root / id);
  }
  const auto unlisted = [&] {
    if (hooks.old_folder_unlisted) {
      hooks.old_folder_unlisted(id);
    }
  };
  for (const auto wait : kCleanupWaits) {
    if (remove_old_project_folder(root_fd.get(), id, unlisted)) {
      return true;
    }
    // Another program may hold a file open for a moment; waiting is all there is to do.
    std::this_thread::sleep_for(wait);
  }
  struct stat info {};
  return ::fstatat(root_fd.get(), id.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0;
}

std::string storage_setting_json(const fs::path& target, const fs::path& default_root) {
  StorageSetting setting;
  if (target != default_root) {
    setting.projects_root = path_text(target);
  }
  return core::to_pretty(core::record::write(setting));
}

}  // namespace

const core::record::Table& StorageMoveReport::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&StorageMoveReport::root>("root"),
      record::written<&StorageMoveReport::projects>("projects"),
      record::written<&StorageMoveReport::bytes>("bytes"),
      record::written<&StorageMoveReport::leftovers>("leftovers"),
  };
  static constexpr record::Table kTable{"StorageMoveReport", kFields};
  return kTable;
}

const core::record::Table& StorageMoveProgress::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&StorageMoveProgress::phase>("phase"),
      record::written<&StorageMoveProgress::done_bytes>("doneBytes"),
      record::written<&StorageMoveProgress::total_bytes>("totalBytes"),
      record::written<&StorageMoveProgress::done_files>("doneFiles"),
      record::written<&StorageMoveProgress::total_files>("totalFiles"),
  };
  static constexpr record::Table kTable{"StorageMoveProgress", kFields};
  return kTable;
}

std::string move_progress_json(const StorageMoveProgress& progress) {
  return core::record::write_text(progress);
}

TextStatus storage_busy_check() {
  const std::size_t running =
      core::running_job_count() + core::OpenSessionRegistry::instance().size();
  if (running != 0) {
    return std::unexpected(std::string(kMoveBusy));
  }
  return {};
}

fs::path staging_path(const fs::path& target, std::string_view id) {
  return target / ("." + std::string(id) + kStagingSuffix);
}

TextResult<StorageMoveReport> storage_move(std::string_view folder, core::EventSink& events,
                                           const MoveHooks& hooks) {
  TRY(storage_busy_check());
  if (!begin_storage_move()) {
    return std::unexpected(std::string(kMoveAlreadyRunning));
  }
  const MoveFlagHold hold;
  // Writes that passed their check before the flag was set may still be writing into the
  // current root; staging now could copy a project before their rename lands in it.
  if (!wait_for_project_writes(kProjectWritesWait)) {
    return std::unexpected(std::string(kMoveBusy));
  }
  return move_storage_task(folder, events, hooks);
}

namespace {

// Creates the target folder (and the folders above it) and opens it; a target that cannot be
// opened is cleaned away again.
TextResult<core::UniqueFd> open_move_target(const MovePlan& plan, bool created_target) {
  if (const auto error = create_folder_all(plan.target.parent_path())) {
    return std::unexpected(move_target_create_failed_text(error.message()));
  }
  if (::mkdir(plan.target.c_str(), kFolderMode) != 0 && errno != EEXIST) {
    return std::unexpected(move_target_create_failed_text(move_errno_text()));
  }
  core::UniqueFd target_fd(::open(plan.target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!target_fd) {
    const auto text = move_target_create_failed_text(move_errno_text());
    rollback_move(plan, created_target, {});
    return std::unexpected(text);
  }
  return target_fd;
}

// A move whose record is written: what a failure from here on undoes.
struct MoveUnderWay {
  const MovePlan& plan;
  const fs::path& data_dir;
  bool created_target = false;
  int target_fd = -1;
  MoveRecord record;
  // The projects renamed into place so far.
  std::vector<fs::path> placed;

  // Removes the staging, the copies placed and the record, and reports `text`.
  std::unexpected<std::string> fail(std::string text) const {
    rollback_move(plan, created_target, placed);
    remove_move_record(data_dir);
    return std::unexpected(std::move(text));
  }
};

// Copies every project into its staging folder under the target.
TextStatus stage_projects(const MoveUnderWay& move, MoveProgress& progress,
                          const MoveHooks& hooks) {
  for (const auto& id : move.plan.project_ids) {
    if (auto staged = stage_project(move.plan, move.target_fd, id, progress, hooks); !staged) {
      return move.fail(std::move(staged.error()));
    }
  }
  // Links, copies and re-pointed files were written without a flush each: the whole staging
  // reaches the disk here, once, before anything relies on it.
  if (!move.plan.project_ids.empty()) {
    if (const auto error = sync_file_system(move.target_fd)) {
      return move.fail(move_check_failed_text(error.message()));
    }
  }
  return {};
}

// The record names each staging folder by its identity before any is renamed: a move that dies
// between the renames and the setting's write leaves copies under the projects' own names,
// which the next start removes by it (the rename keeps the folder's identity).
TextStatus record_staged_identities(MoveUnderWay& move) {
  for (const auto& id : move.plan.project_ids) {
    struct stat info {};
    if (::fstatat(move.target_fd, staging_path({}, id).c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      return move.fail(move_check_failed_text(move_errno_text()));
    }
    move.record.placed.push_back({.id = id,
                                  .device = static_cast<std::uint64_t>(info.st_dev),
                                  .inode = static_cast<std::uint64_t>(info.st_ino)});
  }
  if (!move.plan.project_ids.empty()) {
    if (auto recorded = write_move_record(move.data_dir, move.record); !recorded) {
      return move.fail(recorded.error());
    }
  }
  return {};
}

// Renames each staging folder to its project's own name.
TextStatus place_staged_projects(MoveUnderWay& move) {
  for (const auto& id : move.plan.project_ids) {
    const fs::path in_place = move.plan.target / id;
    // A rename over a folder that holds anything fails, so nothing put there since the plan
    // looked is lost.
    if (const auto error = core::move_into_place_at(move.target_fd, staging_path({}, id),
                                                    move.target_fd, id, core::FileFlush::later)) {
      return move.fail(move_place_failed_text(id, error.message()));
    }
    move.placed.push_back(in_place);
  }
  // Every project was renamed inside the one target folder: a single flush of that folder makes
  // them all last before the setting names the new root, where a flush per rename cost a disk
  // round trip per project.
  if (!move.plan.project_ids.empty() && ::fsync(move.target_fd) != 0) {
    return move.fail(move_check_failed_text(move_errno_text()));
  }
  return {};
}

// Names the target as the projects' root, in the setting and in the cached root.
TextStatus switch_projects_root(const MoveUnderWay& move, const MoveHooks& hooks) {
  // Jobs without a project folder may still have started during the move; switching under one
  // would leave it working in a root that is about to go.
  if (hooks.before_switch) {
    hooks.before_switch();
  }
  if (auto busy = storage_busy_check(); !busy) {
    return move.fail(busy.error());
  }
  const fs::path default_root = move.data_dir / kDefaultProjectsFolder;
  if (auto saved = core::write_file_replace(move.data_dir / kStorageSettingFile,
                                            storage_setting_json(move.plan.target, default_root));
      !saved) {
    return move.fail(move_save_setting_failed_text(owned_write_failure_text(saved.error())));
  }
  replace_projects_root(move.plan.target);
  // The record stays until the old folders are gone (`clean_old_root`): a move that dies while it
  // deletes them leaves it for the next start, which finishes the clean-up.
  return {};
}

// Deletes the old project folders, and the old root when nothing else is left in it; what
// cannot be deleted is reported as left over.
StorageMoveReport clean_old_root(const MovePlan& plan, const fs::path& data_dir,
                                 const MoveHooks& hooks) {
  StorageMoveReport report;
  for (const auto& id : plan.project_ids) {
    if (!delete_old_folder(plan.current_root, id, hooks)) {
      report.leftovers.push_back(path_text(plan.current_root / id));
    }
  }
  ::rmdir(plan.current_root.c_str());  // only when nothing else is left in it
  // A folder still held by another program stays named in the record, and the next start
  // removes it once it is free.
  if (report.leftovers.empty()) {
    remove_move_record(data_dir);
  }
  report.root = path_text(plan.target);
  report.projects = static_cast<std::uint32_t>(plan.project_ids.size());
  report.bytes = plan.bytes;
  return report;
}

}  // namespace

TextResult<StorageMoveReport> move_storage_task(std::string_view folder, core::EventSink& events,
                                                const MoveHooks& hooks) {
  TRY(storage_busy_check());
  const fs::path data_dir = TRY(resolve_app_data_dir());
  // What a killed move left (its staging, or copies it had put in place) goes before the target
  // is looked at, and before this move's record takes the place of the one that names it.
  TRY(sweep_before_move(data_dir));
  const MovePlan plan = TRY(resolve_move_target(folder, hooks.read_info));
  if (auto short_of_space = move_space_refusal(plan)) {
    return std::unexpected(std::move(*short_of_space));
  }
  const bool created_target = !metadata_readable(plan.target);
  const core::UniqueFd target_fd = TRY(open_move_target(plan, created_target));
  // Written before the first staging folder exists: a move that dies from here on leaves a
  // record by which the next start removes its staging folders.
  MoveUnderWay move{.plan = plan,
                    .data_dir = data_dir,
                    .created_target = created_target,
                    .target_fd = target_fd.get(),
                    .record = {.target = path_text(plan.target),
                               .project_ids = plan.project_ids,
                               .created_target = created_target,
                               .pid = ::getpid(),
                               .written_at_unix_nanos = core::unix_nanos_now(),
                               .placed = {},
                               .old_root = path_text(plan.current_root)},
                    .placed = {}};
  if (auto recorded = write_move_record(data_dir, move.record); !recorded) {
    rollback_move(plan, created_target, {});
    return std::unexpected(recorded.error());
  }

  MoveProgress progress(events, plan);
  TRY(stage_projects(move, progress, hooks));
  progress.whole("finish");
  TRY(record_staged_identities(move));
  TRY(place_staged_projects(move));
  TRY(switch_projects_root(move, hooks));

  progress.whole("cleanup");
  return clean_old_root(plan, data_dir, hooks);
}

}  // namespace zorvik::storage
