// The number of physical processor cores, for sizing CPU-heavy work (speech to text threads).
// Read at every call; it is cheap.
#pragma once

#include <string_view>

namespace zorvik::platform {

// Physical cores from /proc/cpuinfo; else the hardware threads; 4 when nothing is known.
unsigned cpu_core_count();

// The distinct (physical id, core id) pairs of a cpuinfo text; `hardware_threads` when there
// are none; 4 when that is 0 too.
unsigned cpu_core_count_from(std::string_view cpuinfo, unsigned hardware_threads);

}  // namespace zorvik::platform
