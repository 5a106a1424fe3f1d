#include "storage/storage_move.hpp"

#include "cards/card_sessions.hpp"
#include "core/ascii_text.hpp"
#include "core/atomic_file.hpp"
#include "core/event_sink.hpp"
#include "core/jobs.hpp"
#include "core/json.hpp"
#include "storage/data_dir.hpp"
#include "storage/file_copy.hpp"
#include "storage/json_repoint.hpp"
#include "storage/move_flag.hpp"
#include "storage/owned_file.hpp"
#include "storage/path_text.hpp"
#include "storage/paths.hpp"
#include "storage/read_file.hpp"
#include "storage/storage_errors.hpp"

#include <unistd.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <thread>

namespace zorvik::storage {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kMaxRepointedJsonBytes = 64ull * 1024 * 1024;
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

// Copies one file into the staging folder, with a "copy" event at most every 150 ms.
std::error_code copy_with_progress(const fs::path& from, const fs::path& to,
                                   MoveProgress& progress) {
  auto last_event = Clock::now();
  return copy_file_flushed(from, to, [&](std::uint64_t piece) {
    progress.add_bytes(piece);
    if (const auto now = Clock::now(); now - last_event >= kProgressInterval) {
      progress.copy();
      last_event = now;
    }
  });
}

// Re-points the absolute paths under the current root stored in a staged JSON file. The
// changed file is written anew and renamed over the staged entry, so the hard-linked original
// in the old root keeps its content.
TextStatus repoint_json_file(const fs::path& staged, const std::vector<std::string>& old_variants,
                             const std::vector<std::string>& new_variants) {
  const auto text = read_whole_file(staged);
  if (!text) {
    return std::unexpected(move_read_failed_text(text.error().message()));
  }
  auto value = core::parse_json(*text, {.refuse_bom = true});
  if (!value || !rewrite_json_paths(*value, old_variants, new_variants)) {
    return {};  // not JSON, or nothing of the old root in it: it stays byte for byte
  }
  const auto written = core::write_file_replace(staged, core::to_pretty(*value));
  if (!written) {
    return std::unexpected(owned_write_failed_text(written.error().os_text()));
  }
  return {};
}

bool is_json_name(const fs::path& relative) {
  return core::ascii_equal_nocase(relative.extension().native(), ".json");
}

TextStatus stage_project(const MovePlan& plan, const std::string& id, MoveProgress& progress,
                         const MoveHooks& hooks) {
  const fs::path staging = staging_path(plan.target, id);
  const fs::path source = plan.current_root / id;
  if (exists_no_follow(staging)) {
    std::error_code ec;
    fs::remove_all(staging, ec);
    if (ec) {
      return std::unexpected(move_stale_staging_text(ec.message()));
    }
  }
  const auto tree = walk_folder_tree(source);
  if (!tree) {
    return std::unexpected(move_project_unreadable_text(id, tree.error().message()));
  }
  std::error_code ec;
  fs::create_directory(staging, ec);
  for (auto it = tree->folders.begin(); !ec && it != tree->folders.end(); ++it) {
    fs::create_directory(staging / *it, ec);
  }
  if (ec) {
    return std::unexpected(move_target_create_failed_text(ec.message()));
  }

  std::vector<fs::path> json_files;
  for (const auto& file : tree->files) {
    const fs::path from = source / file.relative;
    const fs::path to = staging / file.relative;
    const std::string relative = path_text(file.relative);
    std::error_code failure =
        hooks.before_file ? hooks.before_file(file.relative) : std::error_code();
    bool linked = false;
    if (!failure && plan.same_volume && !hard_link(from, to)) {
      progress.add_bytes(file.size);
      linked = true;
    }
    if (!failure && !linked) {
      failure = copy_with_progress(from, to, progress);
    }
    if (failure) {
      return std::unexpected(move_copy_failed_text(relative, failure.message()));
    }
    progress.add_file();
    progress.copy();

    std::error_code check;
    const auto staged_size = fs::file_size(to, check);
    if (check) {
      return std::unexpected(move_check_failed_text(check.message()));
    }
    if (staged_size != file.size) {
      return std::unexpected(move_short_file_text(relative));
    }
    if (is_json_name(file.relative) && file.size <= kMaxRepointedJsonBytes) {
      json_files.push_back(to);
    }
  }

  const auto old_variants = path_prefix_variants(plan.current_root);
  const auto new_variants = path_prefix_variants(plan.target);
  for (const auto& staged : json_files) {
    if (auto repointed = repoint_json_file(staged, old_variants, new_variants); !repointed) {
      return repointed;
    }
  }
  // Links and copies are named in these folders: their entries reach the disk before the switch.
  for (auto it = tree->folders.rbegin(); it != tree->folders.rend(); ++it) {
    sync_folder(staging / *it);
  }
  sync_folder(staging);
  return {};
}

// Undoes a move that failed before the switch; the current root, `storage.json` and the cached
// root were never touched, so only the target is cleaned.
void rollback_move(const MovePlan& plan, bool created_target, const std::vector<fs::path>& placed) {
  std::error_code ignored;
  for (const auto& id : plan.project_ids) {
    fs::remove_all(staging_path(plan.target, id), ignored);
  }
  for (const auto& folder : placed) {
    fs::remove_all(folder, ignored);
  }
  if (created_target) {
    ::rmdir(plan.target.c_str());  // only when empty
  }
}

// Deletes an old project folder in up to four attempts; false when it is still there.
bool delete_old_folder(const fs::path& folder) {
  for (const auto wait : kCleanupWaits) {
    std::error_code ec;
    fs::remove_all(folder, ec);
    if (!ec || !exists_no_follow(folder)) {
      return true;
    }
    // Another program may hold a file open for a moment; waiting is all there is to do.
    std::this_thread::sleep_for(wait);
  }
  return !exists_no_follow(folder);
}

std::string storage_setting_json(const fs::path& target, const fs::path& default_root) {
  nlohmann::json setting = nlohmann::json::object();
  if (target != default_root) {
    setting["projectsRoot"] = path_text(target);
  }
  return core::to_pretty(setting);
}

}  // namespace

nlohmann::ordered_json to_json(const StorageMoveReport& report) {
  nlohmann::ordered_json out;
  out["root"] = report.root;
  out["projects"] = report.projects;
  out["bytes"] = report.bytes;
  out["leftovers"] = report.leftovers;
  return out;
}

std::string move_progress_json(const StorageMoveProgress& progress) {
  nlohmann::ordered_json out;
  out["phase"] = progress.phase;
  out["doneBytes"] = progress.done_bytes;
  out["totalBytes"] = progress.total_bytes;
  out["doneFiles"] = progress.done_files;
  out["totalFiles"] = progress.total_files;
  return out.dump();
}

TextStatus storage_busy_check() {
  const std::size_t running =
      core::running_job_count() + cards::CardSessionRegistry::instance().size();
  if (running != 0) {
    return std::unexpected(std::string(kMoveBusy));
  }
  return {};
}

fs::path staging_path(const fs::path& target, std::string_view id) {
  return target / ("." + std::string(id) + ".zorvik-moving");
}

TextResult<StorageMoveReport> storage_move(std::string_view folder, core::EventSink& events,
                                           const MoveHooks& hooks) {
  if (auto busy = storage_busy_check(); !busy) {
    return std::unexpected(busy.error());
  }
  if (!begin_storage_move()) {
    return std::unexpected(std::string(kMoveAlreadyRunning));
  }
  const MoveFlagHold hold;
  return move_storage_task(folder, events, hooks);
}

TextResult<StorageMoveReport> move_storage_task(std::string_view folder, core::EventSink& events,
                                                const MoveHooks& hooks) {
  if (auto busy = storage_busy_check(); !busy) {
    return std::unexpected(busy.error());
  }
  const auto resolved = resolve_move_target(folder, hooks.read_info);
  if (!resolved) {
    return std::unexpected(resolved.error());
  }
  const MovePlan& plan = *resolved;
  const auto data_dir = resolve_app_data_dir();
  if (!data_dir) {
    return std::unexpected(data_dir.error());
  }
  if (auto short_of_space = move_space_refusal(plan)) {
    return std::unexpected(std::move(*short_of_space));
  }
  const bool created_target = !metadata_readable(plan.target);
  if (const auto error = create_folder_all(plan.target)) {
    return std::unexpected(move_target_create_failed_text(error.message()));
  }

  MoveProgress progress(events, plan);
  for (const auto& id : plan.project_ids) {
    if (auto staged = stage_project(plan, id, progress, hooks); !staged) {
      rollback_move(plan, created_target, {});
      return std::unexpected(staged.error());
    }
  }
  progress.whole("finish");

  std::vector<fs::path> placed;
  for (const auto& id : plan.project_ids) {
    const fs::path in_place = plan.target / id;
    // A rename over a folder that holds anything fails, so nothing put there since the plan
    // looked is lost.
    if (const auto error = core::move_into_place(staging_path(plan.target, id), in_place)) {
      rollback_move(plan, created_target, placed);
      return std::unexpected(move_place_failed_text(id, error.message()));
    }
    placed.push_back(in_place);
  }

  // Jobs without a project folder may still have started during the move; switching under one
  // would leave it working in a root that is about to go.
  if (hooks.before_switch) {
    hooks.before_switch();
  }
  if (auto busy = storage_busy_check(); !busy) {
    rollback_move(plan, created_target, placed);
    return std::unexpected(busy.error());
  }
  const fs::path default_root = *data_dir / kDefaultProjectsFolder;
  if (auto saved = write_file_replace(*data_dir / kStorageSettingFile,
                                      storage_setting_json(plan.target, default_root));
      !saved) {
    rollback_move(plan, created_target, placed);
    return std::unexpected(move_save_setting_failed_text(saved.error()));
  }
  replace_projects_root(plan.target);

  progress.whole("cleanup");
  StorageMoveReport report;
  for (const auto& id : plan.project_ids) {
    const fs::path old_folder = plan.current_root / id;
    if (!delete_old_folder(old_folder)) {
      report.leftovers.push_back(path_text(old_folder));
    }
  }
  ::rmdir(plan.current_root.c_str());  // only when nothing else is left in it
  report.root = path_text(plan.target);
  report.projects = static_cast<std::uint32_t>(plan.project_ids.size());
  report.bytes = plan.bytes;
  return report;
}

}  // namespace zorvik::storage
