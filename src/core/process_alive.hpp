// Whether a process that left something behind (a temporary file, a record of unfinished work)
// may still be running, so that its leftovers are only cleared once it is gone.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>

namespace zorvik::core {

// False when no process `pid` runs, or when the one that does started clearly after
// `seen_at_unix_nanos` (the id has been handed on, most of all after a restart of the machine);
// true otherwise, including when its start cannot be told.
bool process_may_still_run(pid_t pid, std::uint64_t seen_at_unix_nanos);

// The processor time the process `pid` has used so far (user and system, in clock ticks), or
// nothing when it cannot be read. A watcher tells a child that works from one that waits.
std::optional<std::uint64_t> process_cpu_ticks(pid_t pid);

}  // namespace zorvik::core
