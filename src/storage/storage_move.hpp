// `storage_move`: moves every project to a new projects root. Each project is staged in full
// under a hidden name in the target (hard links on one volume, copies across volumes), checked,
// and its stored absolute paths re-pointed; the staging is flushed to the disk once, and only
// then are the staged folders put in place, `storage.json` rewritten and the cached root
// replaced. A failure before that switch leaves everything as it was; the old folders are
// deleted last, and what stays is reported.
#pragma once

#include "core/record.hpp"
#include "storage/move_plan.hpp"
#include "storage/text_result.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace zorvik::core {
class EventSink;
}

namespace zorvik::storage {

struct StorageMoveReport {
  std::string root;
  std::uint32_t projects = 0;
  std::uint64_t bytes = 0;
  std::vector<std::string> leftovers;  // old project folders that could not be deleted
  static const core::record::Table& fields();
};

// The payload of "storage-move-progress".
struct StorageMoveProgress {
  std::string_view phase;  // "copy", "finish" or "cleanup"
  std::uint64_t done_bytes = 0;
  std::uint64_t total_bytes = 0;
  std::uint64_t done_files = 0;
  std::uint64_t total_files = 0;
  static const core::record::Table& fields();
};
// Its compact JSON text.
std::string move_progress_json(const StorageMoveProgress& progress);

// Points where a test steps into a move; the running program passes none.
struct MoveHooks {
  // Before each file is staged, with its path in the project; an error makes that file's copy
  // fail with it.
  std::function<std::error_code(const std::filesystem::path& relative)> before_file;
  // Once every project is in place in the target, just before the new root is saved.
  std::function<void()> before_switch;
  // After the switch, in each attempt to delete an old project folder, once its `project.json`
  // is gone and before the rest goes, with its id.
  std::function<void(const std::string& id)> old_folder_unlisted;
  // Answers for the chosen folder's checks (see `resolve_move_target`).
  PathInfoReader read_info = read_path_info;
};

// The busy text while any job runs or any card-encode session is open.
TextStatus storage_busy_check();

// The hidden folder in `target` where a project is staged: ".<id>.zorvik-moving".
std::filesystem::path staging_path(const std::filesystem::path& target, std::string_view id);

// The command: refuses while anything runs or another move does, holds the storage-move flag
// for the whole move, waits for the project writes that began before it (see
// `ProjectWriteHold`), and answers the report or the Thai text of the step that failed. Events
// go to `events` from the calling thread, in order.
TextResult<StorageMoveReport> storage_move(std::string_view folder, core::EventSink& events,
                                           const MoveHooks& hooks = {});

// The move itself, for a caller that holds the flag.
TextResult<StorageMoveReport> move_storage_task(std::string_view folder, core::EventSink& events,
                                                const MoveHooks& hooks = {});

}  // namespace zorvik::storage
