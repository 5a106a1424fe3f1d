// `store_delete_project`: removes one project for good. Its card encodes and jobs are stopped
// first, then its folder goes, and with it the music and sound files in the data folder's shared
// folders that it alone uses.
#pragma once

#include "core/record.hpp"
#include "store/guarded_removal.hpp"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::store {

struct ProjectDeleteReport {
  // The folder was there, passed the path checks and is gone now; false with `leftovers` when
  // something in it could not be removed.
  bool deleted = false;
  std::uint64_t freed_bytes = 0;
  std::uint64_t files = 0;
  std::uint32_t cancelled_jobs = 0;
  std::vector<std::string> shared_removed;  // shared files of the project that are gone now
  std::uint32_t shared_kept = 0;            // shared files something else still uses
  std::vector<std::string> leftovers;
  static const core::record::Table& fields();
};

// How long the deletion waits for the project's cancelled jobs to end before it removes the
// folder regardless.
inline constexpr std::chrono::milliseconds kJobsEndWait{10'000};

// The command. Rejects with the id text, the storage-move text, the data folder's or projects
// root's text, or the guarded removal's refusal of the project folder (a link among them); a
// folder that is not there is no error but a report with `deleted` false.
TextResult<ProjectDeleteReport> store_delete_project(std::string_view id,
                                                     const RemovalHooks& hooks = {});

}  // namespace zorvik::store
