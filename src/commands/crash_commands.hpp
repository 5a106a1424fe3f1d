// The front end's crash-reporting commands: the switch (`crash_settings`, `crash_set_enabled`),
// breadcrumbs (`crash_breadcrumb`), page reports (`crash_report`) and the diagnostics report
// (`crash_diagnostics_preview`, `crash_send_diagnostics`). They reject with plain Thai texts.
#pragma once

#include "commands/registry.hpp"

namespace zorvik::crash {

void register_crash_commands(commands::CommandRegistry& registry);

}  // namespace zorvik::crash
