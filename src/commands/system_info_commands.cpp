#include "commands/system_info_commands.hpp"

#include "app/system_info.hpp"

namespace zorvik::app {

namespace {

using commands::NoArgs;
using commands::Reply;

// Runs on a blocking-pool thread, where the probes may wait for their child programs.
Reply system_info() {
  return Reply::from(collect_system_info(), system_info_json);
}

Reply app_version() {
  return Reply::ok(app_version_text());
}

}  // namespace

void register_system_info_commands(commands::CommandRegistry& registry) {
  registry.add_long<NoArgs>("system_info", system_info);
  registry.add_quick<NoArgs>("app_version", app_version);
}

}  // namespace zorvik::app
