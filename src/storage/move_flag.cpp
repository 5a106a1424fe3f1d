#include "storage/move_flag.hpp"

#include "core/jobs.hpp"
#include "core/test_point.hpp"
#include "storage/storage_errors.hpp"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <utility>

namespace zorvik::storage {
namespace {

// Set and cleared under `g_writes.mutex`, so that a hold and the start of a move are ordered;
// read without it where a glance is enough.
std::atomic<bool> g_moving{false};

struct ProjectWrites {
  std::mutex mutex;
  std::condition_variable released;  // told each time a hold ends
  std::size_t held = 0;              // guarded by mutex
};

// Never destroyed: a hold may be dropped by a thread still running at exit.
ProjectWrites& project_writes() {
  static auto* instance = new ProjectWrites();
  return *instance;
}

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

ProjectWriteHold::ProjectWriteHold(ProjectWriteHold&& other) noexcept
    : held_(std::exchange(other.held_, false)) {}

ProjectWriteHold::~ProjectWriteHold() {
  if (!held_) {
    return;
  }
  auto& writes = project_writes();
  {
    std::lock_guard lock(writes.mutex);
    --writes.held;
  }
  writes.released.notify_all();
}

TextResult<ProjectWriteHold> hold_project_writes() {
  auto& writes = project_writes();
  std::lock_guard lock(writes.mutex);
  if (g_moving.load()) {
    return std::unexpected(std::string(kStorageMovingMessage));
  }
  ++writes.held;
  return ProjectWriteHold();
}

bool begin_storage_move() {
  // Installed before the flag can be seen set; installing it again is harmless.
  core::set_project_job_gate(&refuse_project_jobs_while_moving);
  auto& writes = project_writes();
  std::lock_guard lock(writes.mutex);
  bool expected = false;
  return g_moving.compare_exchange_strong(expected, true);
}

void end_storage_move() {
  auto& writes = project_writes();
  std::lock_guard lock(writes.mutex);
  g_moving.store(false);
}

bool wait_for_project_writes(std::chrono::milliseconds timeout) {
  auto& writes = project_writes();
  std::unique_lock lock(writes.mutex);
  if (writes.held == 0) {
    return true;
  }
  lock.unlock();
  core::test_point(kMoveWaitsForWritesPoint);
  lock.lock();
  return writes.released.wait_for(lock, timeout, [&] { return writes.held == 0; });
}

}  // namespace zorvik::storage
