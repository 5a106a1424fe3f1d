// The AI layer's run of one agent command: the platform's `run_cli_command` (which
// clears the agents' key and endpoint variables and gives the agents' search path), its failures
// told as the AI's error kinds.
#pragma once

#include "aicore/ai_error.hpp"
#include "platform/cli_process.hpp"

namespace zorvik::ai::local {

using platform::CliRunInput;
using platform::CliRunOutput;
using platform::kCliStreamCapBytes;

// `not_installed` when the executable does not exist, `internal` "เปิดโปรแกรมไม่ได้ (…)" when it
// cannot be started otherwise, `cancelled` when the flag was set (the tree is gone by then).
// A time-out is an output with `timed_out` set and what was collected before.
aicore::AiKindResult<CliRunOutput> run_cli_process(CliRunInput input);

}  // namespace zorvik::ai::local
