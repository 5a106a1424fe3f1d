// Giving memory back after a large request. The allocator keeps what a thread freed in that
// thread's own arena, at its peak, for the thread's next use: a server whose threads each parsed
// one large body once holds all of those peaks for good. After a large request the free pages of
// every arena go back to the system.
#pragma once

#include <cstddef>

namespace zorvik::core {

// A request body from this size up is large: its parse costs several times its bytes.
inline constexpr std::size_t kLargeRequestBytes = 1024 * 1024;

// Returns the free pages of every allocator arena to the system (glibc's malloc_trim). Takes
// each arena's lock in turn; call it once the large request's memory has been freed.
void release_free_memory();

// `release_free_memory` when `request_bytes` is at least `kLargeRequestBytes`.
void release_after_request(std::size_t request_bytes);

}  // namespace zorvik::core
