#include "core/heap_release.hpp"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <string_view>

namespace zorvik::core {
namespace {

// Since the last release, of all threads.
std::atomic<std::size_t> bytes_since_release{0};

}  // namespace

void bound_allocator_arenas() {
  const char* tunables = std::getenv("GLIBC_TUNABLES");
  if (tunables != nullptr && std::string_view(tunables).contains("glibc.malloc.arena_max")) {
    return;
  }
  ::mallopt(M_ARENA_MAX, kMaxAllocatorArenas);
}

void release_free_memory() {
  ::malloc_trim(0);
}

void release_after_request(std::size_t request_bytes) {
  const std::size_t total = bytes_since_release.fetch_add(request_bytes) + request_bytes;
  if (total < kReleaseDueBytes) {
    return;
  }
  // One release for the bytes counted so far; a thread that counts meanwhile starts the next.
  std::size_t expected = total;
  while (expected >= kReleaseDueBytes && !bytes_since_release.compare_exchange_weak(expected, 0)) {
  }
  if (expected >= kReleaseDueBytes) {
    release_free_memory();
  }
}

}  // namespace zorvik::core
