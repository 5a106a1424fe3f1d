// Whether the machine has the memory a local model needs, from /proc/meminfo.
#pragma once

#include "core/app_error.hpp"

#include <cstdint>
#include <optional>
#include <string_view>

namespace zorvik::stt {

struct MemoryStatus {
  std::uint64_t available_physical = 0;
  // What may still be committed: CommitLimit - Committed_AS under strict overcommit, else the
  // available memory plus free swap (the kernel does not hold allocations to the limit then).
  std::uint64_t available_commit = 0;
};

std::optional<MemoryStatus> read_memory_status();
std::optional<MemoryStatus> memory_status_from(std::string_view meminfo, bool strict_overcommit);

// `out_of_memory` when physical memory is below size + 600 MiB or commit below size + 1368 MiB;
// no check without a status.
core::Status check_memory_for_model(std::uint64_t model_bytes,
                                    const std::optional<MemoryStatus>& status);

}  // namespace zorvik::stt
