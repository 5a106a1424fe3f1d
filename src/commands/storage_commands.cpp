#include "commands/storage_commands.hpp"

#include "core/write_target.hpp"
#include "storage/move_plan.hpp"
#include "storage/open_projects_dir.hpp"
#include "storage/storage_move.hpp"

#include <string>
#include <tuple>

namespace zorvik::storage {
namespace {

namespace arg = commands::arg;
using commands::CallContext;
using commands::NoArgs;

struct FolderArgs {
  std::string folder;
  static constexpr auto fields() { return std::tuple(arg::path("folder", &FolderArgs::folder)); }
};

TextStatus open_projects_dir() {
  return system_open_projects_dir();
}

TextResult<StorageInfo> on_storage_info() {
  return storage_info();
}

TextResult<StoragePlan> on_storage_plan(const FolderArgs& args) {
  return storage_plan(args.folder);
}

// The whole move runs on this blocking thread, so its events leave in order.
TextResult<StorageMoveReport> on_storage_move(const FolderArgs& args, CallContext& call) {
  // Every project goes into the folder the user chose in the folder dialog, never one the page
  // only names; the one exception is the program's own default root, the way back.
  if (!core::write_folder_allowed(args.folder) && !is_default_projects_root(args.folder)) {
    return std::unexpected(std::string(core::kFolderNotChosenText));
  }
  return storage_move(args.folder, *call.events());
}

}  // namespace

void register_storage_commands(commands::CommandRegistry& registry) {
  registry.add_quick<NoArgs, void>("system_open_projects_dir", open_projects_dir);
  registry.add_long<NoArgs, StorageInfo>("storage_info", on_storage_info);
  registry.add_long<FolderArgs, StoragePlan>("storage_plan", on_storage_plan);
  registry.add_long<FolderArgs, StorageMoveReport>("storage_move", on_storage_move);
}

}  // namespace zorvik::storage
