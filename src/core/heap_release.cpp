#include "core/heap_release.hpp"

#include <malloc.h>

namespace zorvik::core {

void release_free_memory() {
  ::malloc_trim(0);
}

void release_after_request(std::size_t request_bytes) {
  if (request_bytes >= kLargeRequestBytes) {
    release_free_memory();
  }
}

}  // namespace zorvik::core
