/*
 * Exposes project deletion, the trash and the opening of a kept folder as commands that forward to
 * store/. Deletion alone is registered with a work key, which places it in order with other work
 * on the same project; the other three carry none.
 */
#include "commands/store_cleanup_commands.hpp"

#include "commands/store_work_keys.hpp"
#include "store/kept_folder.hpp"
#include "store/project_delete.hpp"
#include "store/trash.hpp"

#include <string>
#include <tuple>
#include <vector>

namespace zorvik::store {
namespace {

namespace arg = commands::arg;

struct DeleteArgs {
  std::string id;
  static constexpr auto fields() { return std::tuple(arg::path("id", &DeleteArgs::id)); }
};

// The keep list is passed on unchanged, and the survey and the emptying take the same struct, so a
// caller can send one list to both and have them judge by the same entries.
struct KeepArgs {
  std::vector<std::string> keep;
  static constexpr auto fields() { return std::tuple(arg::path_list("keep", &KeepArgs::keep)); }
};

struct KeptFolderArgs {
  std::string path;
  std::vector<std::string> keep;
  static constexpr auto fields() {
    return std::tuple(arg::path("path", &KeptFolderArgs::path),
                      arg::path_list("keep", &KeptFolderArgs::keep));
  }
};

// Each walks and removes (or surveys) folders of any size, so all run on the blocking pool.
TextResult<ProjectDeleteReport> on_delete_project(const DeleteArgs& args) {
  return store_delete_project(args.id);
}

TextResult<TrashInfo> on_trash_info(const KeepArgs& args) {
  return store_trash_info(args.keep);
}

TextResult<TrashInfo> on_empty_trash(const KeepArgs& args) {
  return store_empty_trash(args.keep);
}

TextStatus on_open_kept_folder(const KeptFolderArgs& args) {
  return store_open_kept_folder(args.path, args.keep);
}

}  // namespace

// The false marks deletion as a write. For id "p1" the key has group "project", item "p1" and
// read_only false, the same key store_write_project uses, so a save queued earlier lands before
// the folder goes.
void register_store_cleanup_commands(commands::CommandRegistry& registry) {
  registry.add_long_ordered<DeleteArgs, ProjectDeleteReport>(
      "store_delete_project", on_delete_project,
      [](const DeleteArgs& args) { return commands::project_work_key(args.id, false); });
  registry.add_long<KeepArgs, TrashInfo>("store_trash_info", on_trash_info);
  registry.add_long<KeepArgs, TrashInfo>("store_empty_trash", on_empty_trash);
  registry.add_long<KeptFolderArgs, void>("store_open_kept_folder", on_open_kept_folder);
}

}  // namespace zorvik::store
