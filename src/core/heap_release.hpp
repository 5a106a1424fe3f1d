// Giving memory back after requests. The allocator keeps what a thread freed in that thread's
// own arena, at its peak, for the thread's next use: a server whose threads each parsed one large
// body once holds all of those peaks for good, and so does one whose threads each parsed a few
// bodies just under any size called large (60 bodies of 0.5-1 MiB left a host at 384 MiB). So the
// bytes of every request body are counted, whatever its size, across all threads, and once those
// since the last release reach `kReleaseDueBytes` the free pages of every arena go back to the
// system, on the thread that ended the request, right after its memory was freed (a release
// later, or from another thread, finds much of it merged into arena tops it cannot return).
//
// A release is not free: it takes every arena's lock in turn, and the next request faults its
// pages in again. After every megabyte, a series of 5 MB project saves ran a fifth slower than
// the same work without releases; after every 8 MiB it runs within a few per cent of it, and
// the host keeps at most the peaks of the requests of the last 8 MiB (the bench's host row).
//
// The release reaches only the free pages of each arena; what is free but not a whole page, and
// each arena's own top, stays. With one arena per thread that came to a request (glibc makes up
// to eight per core), a hostile series of 0.5-1 MiB bodies on many threads at once left 78
// arenas holding 1 GB free between them, which no release gives back. So the process keeps a few
// arenas, set before its first thread starts: threads share them, and their free memory is
// reused by the next request rather than held per thread.
#pragma once

#include <cstddef>

namespace zorvik::core {

// Arenas the allocator may make, the main one included.
inline constexpr int kMaxAllocatorArenas = 4;

// Limits the allocator to `kMaxAllocatorArenas` arenas (glibc's M_ARENA_MAX), unless the
// environment already chose a number (GLIBC_TUNABLES holding glibc.malloc.arena_max). Call first
// thing in main, before any thread starts.
void bound_allocator_arenas();

// Request bytes since the last release that make the next one due.
inline constexpr std::size_t kReleaseDueBytes = 8 * 1024 * 1024;

// Returns the free pages of every allocator arena to the system (glibc's malloc_trim). Takes
// each arena's lock in turn.
void release_free_memory();

// Counts a finished request of `request_bytes` (its body), called once the request's memory has
// been freed; releases when the bytes since the last release reach `kReleaseDueBytes`.
void release_after_request(std::size_t request_bytes);

}  // namespace zorvik::core
