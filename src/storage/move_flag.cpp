#include "storage/move_flag.hpp"

#include "core/jobs.hpp"
#include "storage/storage_errors.hpp"

#include <atomic>

namespace zorvik::storage {
namespace {

std::atomic<bool> g_moving{false};

// Runs under the job registry's lock, which is what closes the gap between a job's check and
// the move's count of running jobs.
std::optional<core::AppError> refuse_project_jobs_while_moving() {
  if (g_moving.load()) {
    return core::app_error_new("busy", kStorageMovingMessage);
  }
  return std::nullopt;
}

}  // namespace

bool storage_move_running() {
  return g_moving.load();
}

TextStatus storage_moving_guard() {
  if (g_moving.load()) {
    return std::unexpected(std::string(kStorageMovingMessage));
  }
  return {};
}

bool begin_storage_move() {
  // Installed before the flag can be seen set; installing it again is harmless.
  core::set_project_job_gate(&refuse_project_jobs_while_moving);
  bool expected = false;
  return g_moving.compare_exchange_strong(expected, true);
}

void end_storage_move() {
  g_moving.store(false);
}

}  // namespace zorvik::storage
