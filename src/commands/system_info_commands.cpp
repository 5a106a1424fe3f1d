#include "commands/system_info_commands.hpp"

#include "app/system_info.hpp"

#include <string>

namespace zorvik::app {

namespace {

using commands::NoArgs;

// Runs on a blocking-pool thread, where the probes may wait for their child programs.
storage::TextResult<SystemInfo> system_info() {
  return collect_system_info();
}

std::string app_version() {
  return app_version_text();
}

}  // namespace

void register_system_info_commands(commands::CommandRegistry& registry) {
  registry.add_long<NoArgs, SystemInfo>("system_info", system_info);
  registry.add_quick<NoArgs, std::string>("app_version", app_version);
}

}  // namespace zorvik::app
