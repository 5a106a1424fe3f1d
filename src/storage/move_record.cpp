#include "storage/move_record.hpp"

#include "core/folder_walk.hpp"
#include "core/json.hpp"
#include "core/json_reader.hpp"
#include "core/process_alive.hpp"
#include "core/read_file.hpp"
#include "core/unique_fd.hpp"
#include "storage/data_dir.hpp"
#include "storage/owned_file.hpp"
#include "storage/path_text.hpp"
#include "storage/paths.hpp"
#include "storage/storage_move.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <optional>

namespace zorvik::storage {
namespace {

namespace reader = core::json_reader;

// The target and the projects' names: a file far larger is no record of ours.
constexpr std::uint64_t kMaxMoveRecordBytes = 16 * 1024 * 1024;

std::optional<MoveRecord> read_move_record(const std::filesystem::path& file) {
  const auto text = core::read_file(file, kMaxMoveRecordBytes);
  if (!text) {
    return std::nullopt;
  }
  const auto value = core::parse_json(*text, {.refuse_bom = true});
  if (!value || !value->is_object()) {
    return std::nullopt;
  }
  const auto member = [&](const char* name) -> const nlohmann::json& {
    static const nlohmann::json missing;
    const auto it = value->find(name);
    return it == value->end() ? missing : *it;
  };
  auto target = reader::read_path(member("target"));
  auto ids = reader::read_list<std::string>(member("projects"), reader::read_path);
  auto created = reader::read_bool(member("createdTarget"));
  auto pid = reader::read_unsigned<std::uint32_t>(member("pid"), "u32");
  auto written_at = reader::read_unsigned<std::uint64_t>(member("writtenAt"), "u64");
  if (!target || !ids || !created || !pid || !written_at) {
    return std::nullopt;
  }
  return MoveRecord{.target = std::move(*target),
                    .project_ids = std::move(*ids),
                    .created_target = *created,
                    .pid = *pid,
                    .written_at_unix_nanos = *written_at};
}

}  // namespace

TextStatus write_move_record(const std::filesystem::path& data_dir, const MoveRecord& record) {
  nlohmann::ordered_json out;
  out["target"] = path_text(record.target);
  out["projects"] = record.project_ids;
  out["createdTarget"] = record.created_target;
  out["pid"] = record.pid;
  out["writtenAt"] = record.written_at_unix_nanos;
  return write_file_replace(data_dir / kMoveRecordFile, out.dump(2));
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
