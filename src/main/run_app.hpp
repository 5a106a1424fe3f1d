// The application role: builds the context, starts the crash session, assembles the shell with
// its plug-ins, the command table, the setup step and the exit handler, and runs the event loop
// until the last window has closed. Never returns.
#pragma once

namespace zorvik::main {

[[noreturn]] void run_app();

// The exit code of a context that failed while it was being built.
inline constexpr int kContextFailedStatus = 101;

}  // namespace zorvik::main
