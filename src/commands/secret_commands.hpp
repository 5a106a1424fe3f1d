// The front end's secret commands: `secret_has`, `secret_set` and `secret_delete`. They never
// reach the account and social-publishing entries, and no stored value ever leaves the back end.
#pragma once

#include "commands/registry.hpp"

namespace zorvik::secrets {

void register_secret_commands(commands::CommandRegistry& registry);

}  // namespace zorvik::secrets
