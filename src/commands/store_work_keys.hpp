// What the store's commands touch, so that work on one document keeps its order (see
// ordered_work.hpp): a write queued before a deletion of the same project lands before it.
#pragma once

#include "commands/ordered_work.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace zorvik::commands {

inline constexpr std::string_view kProjectWorkGroup = "project";

inline std::optional<WorkKey> project_work_key(std::string_view id, bool read_only) {
  return WorkKey{
      .group = std::string(kProjectWorkGroup), .item = std::string(id), .read_only = read_only};
}

// The listing reads every project.
inline std::optional<WorkKey> every_project_work_key() {
  return WorkKey{.group = std::string(kProjectWorkGroup), .item = {}, .read_only = true};
}

}  // namespace zorvik::commands
