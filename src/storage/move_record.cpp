#include "storage/move_record.hpp"

#include "core/atomic_file.hpp"
#include "core/folder_walk.hpp"
#include "core/json.hpp"
#include "core/process_alive.hpp"
#include "core/read_file.hpp"
#include "core/unique_fd.hpp"
#include "storage/data_dir.hpp"
#include "storage/paths.hpp"
#include "storage/storage_errors.hpp"
#include "storage/storage_move.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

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

const core::record::Table& MoveRecord::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::required<&MoveRecord::target, record::read_path>("target"),
      record::required<&MoveRecord::project_ids, read_project_ids>("projects"),
      record::required<&MoveRecord::created_target>("createdTarget"),
      // Process ids fit 32 bits; one that does not is no record of this program's.
      record::required<&MoveRecord::pid, record::read_u32>("pid"),
      record::required<&MoveRecord::written_at_unix_nanos>("writtenAt"),
  };
  static constexpr record::Table kTable{"MoveRecord", kFields};
  return kTable;
}

TextStatus write_move_record(const std::filesystem::path& data_dir, const MoveRecord& record) {
  if (auto written = core::write_file_replace(data_dir / kMoveRecordFile,
                                              core::to_pretty(core::record::write(record)));
      !written) {
    return std::unexpected(owned_write_failure_text(written.error()));
  }
  return {};
}

void remove_move_record(const std::filesystem::path& data_dir) {
  ::unlink((data_dir / kMoveRecordFile).c_str());
}

std::size_t remove_dead_move_staging(const std::filesystem::path& data_dir) {
  const auto file = data_dir / kMoveRecordFile;
  if (!exists_no_follow(file)) {
    return 0;
  }
  const auto record = read_move_record(file);
  if (record &&
      core::process_may_still_run(static_cast<pid_t>(record->pid), record->written_at_unix_nanos)) {
    return 0;
  }
  std::size_t removed = 0;
  const core::UniqueFd target(
      record ? ::open(record->target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1);
  if (target) {
    for (const auto& id : record->project_ids) {
      if (!is_project_id(id)) {
        continue;  // the record names staging folders only, never anything else of the target
      }
      const auto name = staging_path({}, id);
      struct stat info {};
      if (::fstatat(target.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
          S_ISDIR(info.st_mode) && !core::remove_tree_at(target.get(), name)) {
        ++removed;
      }
    }
    // Only when nothing else is in it, and never once it became the projects root (a move of no
    // projects that died after its switch).
    const auto root = projects_root();
    if (record->created_target &&
        (!root || comparable_path(*root) != comparable_path(record->target))) {
      ::rmdir(record->target.c_str());
    }
  }
  ::unlink(file.c_str());
  return removed;
}

}  // namespace zorvik::storage
