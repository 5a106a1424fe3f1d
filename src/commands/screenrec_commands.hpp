// The screen recorder's commands, registered into the one command table.
#pragma once

#include "commands/registry.hpp"

namespace zorvik::screenrec {

// `screenrec_status`, `screenrec_check_url`, the login commands (`screenrec_login_open`,
// `screenrec_login_state`, `screenrec_login_finish`, `screenrec_profile_clear`) and the explore
// commands (`screenrec_explore_open`, `_act`, `_snapshot`, `_screenshot`, `_close`).
void register_screenrec_commands(commands::CommandRegistry& registry);

}  // namespace zorvik::screenrec
