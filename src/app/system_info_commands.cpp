#include "app/system_info_commands.hpp"

#include "app/system_info.hpp"

namespace zorvik::app {

namespace {

using commands::CallContext;
using commands::Reply;

// Runs on a blocking-pool thread, where the probes may wait for their child programs.
Reply system_info(CallContext&) {
  auto info = collect_system_info();
  if (!info)
    return Reply::text_error(std::move(info.error()));
  return Reply::ok(system_info_json(*info));
}

Reply app_version(CallContext&) {
  return Reply::ok(app_version_text());
}

}  // namespace

void register_system_info_commands(commands::CommandRegistry& registry) {
  registry.add_long("system_info", system_info);
  registry.add_quick("app_version", app_version);
}

}  // namespace zorvik::app
