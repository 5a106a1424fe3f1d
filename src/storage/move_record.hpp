// What a storage move keeps in the data folder while it stages projects in its target: where it
// stages them. A move that dies there (the program killed, the machine switched off) would
// otherwise leave its hidden staging copies in the user's folder for good; the next start reads
// the record and removes them.
#pragma once

#include "core/record.hpp"
#include "storage/text_result.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace zorvik::storage {

inline constexpr char kMoveRecordFile[] = "storage-move.json";

// A project folder the move is putting in place in the target (its staging folder renamed to the
// project's id): the id and the folder's identity, so that nothing but that very folder is ever
// taken for it. `id`, `device`, `inode`.
struct PlacedFolder {
  std::string id;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  static const core::record::Table& fields();
};

// `target`, `projects`, `createdTarget`, `pid`, `writtenAt`, `placed` and `oldRoot`, in that
// order, two-space indented; every member but `placed` and `oldRoot` is required when it is read
// back.
struct MoveRecord {
  std::string target;                    // as `path_text` writes the target folder
  std::vector<std::string> project_ids;  // each staged as `.<id>.zorvik-moving` in the target
  bool created_target = false;           // the move made the target folder
  // The moving process and when it wrote the record, so that a move still running elsewhere (a
  // second instance of the program) is left alone.
  std::int64_t pid = 0;
  std::uint64_t written_at_unix_nanos = 0;
  // Written again, flushed, before the staging folders are renamed into place: a move that dies
  // between those renames and the setting's write leaves full copies under the projects' own
  // names, which only this list tells from the user's folders.
  std::vector<PlacedFolder> placed;
  // The projects root the move takes the projects from. Once the move has switched, the record
  // stays until every old project folder there is gone: a move that dies during that clean-up
  // would otherwise leave whole and half-deleted copies in the old root for good.
  std::string old_root;
  static const core::record::Table& fields();
};

// `kMoveRecordFile` in the data folder, written whole and flushed before anything is staged;
// the writer's Thai text on failure.
TextStatus write_move_record(const std::filesystem::path& data_dir, const MoveRecord& record);

// Removes the record once the move no longer has staging folders (switched or rolled back).
void remove_move_record(const std::filesystem::path& data_dir);

// At start-up: when the record names a move whose process is gone, removes the staging folders
// it names from the target (real folders only, through descriptors, whatever their depth); when
// that move never switched (the projects root is not its target), the folders it put in place
// too, each only while it is the very folder named (its device and inode); the target itself
// when that move made it and nothing else is in it. When it had switched, it finishes the old
// root's clean-up (`remove_old_project_folder` of each project now in the target) and removes
// the old root when it is empty. Then the record goes, unless an old folder could not be removed
// (the next start tries again). A record that cannot be read is removed. Answers how many
// folders were removed. Sweeps run one at a time.
std::size_t remove_dead_move_staging(const std::filesystem::path& data_dir);

// Removes the old project folder `id` in the open folder `root_fd`, its `project.json` first, so
// that a folder a kill leaves half deleted is never taken for a project again (the listing, the
// move plan, the sweep); the rest then goes as the clean-up's orphan would. Answers whether the
// folder is gone.
// `unlisted` runs once the document is gone, before the rest (a test's kill point).
bool remove_old_project_folder(int root_fd, const std::string& id,
                               const std::function<void()>& unlisted = {});

// What a new move does before it writes its own record: the last move's sweep, so that a record
// still naming staging folders is never overwritten (the start-up sweep may not have run yet). A
// record of a move that may still run in another process of the program refuses the new move
// with "กำลังย้ายที่เก็บงานอยู่แล้ว".
TextStatus sweep_before_move(const std::filesystem::path& data_dir);

}  // namespace zorvik::storage
