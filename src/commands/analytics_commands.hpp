// The front end's usage-analytics commands: `analytics_track`, `analytics_clear` and
// `analytics_user_hash`. The front end calls them only with the user's consent.
#pragma once

#include "commands/registry.hpp"

namespace zorvik::analytics {

void register_analytics_commands(commands::CommandRegistry& registry);

}  // namespace zorvik::analytics
