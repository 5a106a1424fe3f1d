/*
 * Registers the storage command that opens the projects folder. Its handler passes the work to
 * system_open_projects_dir and answers null, or the failure as a text error.
 */
#include "storage/commands.hpp"

#include "storage/open_projects_dir.hpp"

namespace zorvik::storage {
namespace {

using commands::CallContext;
using commands::Reply;

Reply open_projects_dir(CallContext&) {
  if (auto opened = system_open_projects_dir(); !opened) {
    return Reply::text_error(std::move(opened.error()));
  }
  return Reply::null();
}

}  // namespace

void register_storage_commands(commands::CommandRegistry& registry) {
  registry.add_quick("system_open_projects_dir", open_projects_dir);
}

}  // namespace zorvik::storage
