#include "commands/storage_commands.hpp"

#include "storage/open_projects_dir.hpp"

namespace zorvik::storage {
namespace {

using commands::NoArgs;
using commands::Reply;

Reply open_projects_dir() {
  return Reply::from(system_open_projects_dir());
}

}  // namespace

void register_storage_commands(commands::CommandRegistry& registry) {
  registry.add_quick<NoArgs>("system_open_projects_dir", open_projects_dir);
}

}  // namespace zorvik::storage
