#include "commands/storage_commands.hpp"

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
using commands::Reply;

struct FolderArgs {
  std::string folder;
  static constexpr auto fields() { return std::tuple(arg::path("folder", &FolderArgs::folder)); }
};

Reply open_projects_dir() {
  return Reply::from(system_open_projects_dir());
}

Reply on_storage_info() {
  return Reply::from(storage_info());
}

Reply on_storage_plan(const FolderArgs& args) {
  return Reply::from(storage_plan(args.folder));
}

// The whole move runs on this blocking thread, so its events leave in order.
Reply on_storage_move(const FolderArgs& args, CallContext& call) {
  return Reply::from(storage_move(args.folder, *call.events()));
}

}  // namespace

void register_storage_commands(commands::CommandRegistry& registry) {
  registry.add_quick<NoArgs>("system_open_projects_dir", open_projects_dir);
  registry.add_long<NoArgs>("storage_info", on_storage_info);
  registry.add_long<FolderArgs>("storage_plan", on_storage_plan);
  registry.add_long<FolderArgs>("storage_move", on_storage_move);
}

}  // namespace zorvik::storage
