// The one entry point of every front-end call. A registered quick command runs on the calling
// (main) thread and is answered before `dispatch_command` returns, except one registered with
// `add_quick_off_thread`: it is decoded there and its work, in its order among the other such
// work, is answered from the runtime's blocking pool (so is a long command registered with
// `add_long_ordered`). Any other long command moves into a task on the
// blocking pool and is answered from there. Each handled call gets exactly one answer, and no
// exception leaves a command body.
#pragma once

#include "commands/command_call.hpp"
#include "commands/registry.hpp"

namespace zorvik::commands {

// True when `call.name` (exact bytes) is registered: the call's reply handle then answers it.
// False otherwise, after dropping the call: the transport rejects with
// `command_not_found_json(name)`.
bool dispatch_command(const CommandRegistry& registry, CommandCall call);

}  // namespace zorvik::commands
