// Whether a process that left something behind (a temporary file, a record of unfinished work)
// may still be running, so that its leftovers are only cleared once it is gone.
#pragma once

#include <sys/types.h>

#include <cstdint>

namespace zorvik::core {

// False when no process `pid` runs, or when the one that does started clearly after
// `seen_at_unix_nanos` (the id has been handed on, most of all after a restart of the machine);
// true otherwise, including when its start cannot be told.
bool process_may_still_run(pid_t pid, std::uint64_t seen_at_unix_nanos);

}  // namespace zorvik::core
