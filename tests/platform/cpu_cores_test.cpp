/*
 * Checks the count of physical cores worked out from /proc/cpuinfo text and a hardware thread
 * count. The table passes text built here, so its results do not depend on the machine, and one
 * last call asks the real machine for at least one core.
 */
#include "platform/cpu_cores.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zorvik::platform {
namespace {

// One block of /proc/cpuinfo.
std::string processor(int index, int physical, int core) {
  return "processor\t: " + std::to_string(index) +
         "\nvendor_id\t: GenuineIntel\nphysical id\t: " + std::to_string(physical) +
         "\nsiblings\t: 4\ncore id\t\t: " + std::to_string(core) + "\ncpu cores\t: 2\n\n";
}

TEST(CpuCores, CountsDistinctPhysicalCores) {
  // Two sockets, two threads and two cores give 2 × 2 × 2 = 8 blocks, but only 4 distinct pairs of
  // physical id and core id.
  std::string two_sockets_with_threads;
  int index = 0;
  for (int physical = 0; physical < 2; ++physical) {
    for (int thread = 0; thread < 2; ++thread) {
      for (int core = 0; core < 2; ++core) {
        two_sockets_with_threads += processor(index++, physical, core);
      }
    }
  }
  const struct {
    std::string cpuinfo;
    unsigned hardware_threads;
    unsigned cores;
  } cases[] = {
      {two_sockets_with_threads, 8, 4},
      {"processor\t: 0\ncore id\t: 0\n\nprocessor\t: 1\ncore id\t: 1\n", 2, 2},
      {"processor\t: 0\nmodel name\t: ARMv8\n\nprocessor\t: 1\n", 6, 6},  // no core ids
      {"", 0, 4},
  };
  // Without core ids the thread count decides: 6, not the two blocks listed. Empty text with zero
  // threads still gives 4.
  for (const auto& c : cases) {
    EXPECT_EQ(cpu_core_count_from(c.cpuinfo, c.hardware_threads), c.cores) << c.cpuinfo;
  }
  EXPECT_GE(cpu_core_count(), 1u);
}

}  // namespace
}  // namespace zorvik::platform
