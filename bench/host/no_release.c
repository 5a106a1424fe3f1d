/* Preloaded into the test host by the memory bench: the release of free memory after a large
 * request does nothing, so the same series shows what the host keeps without it. */
#include <stddef.h>

int malloc_trim(size_t pad) {
  (void)pad;
  return 0;
}
