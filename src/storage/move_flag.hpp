// The storage-move flag: set while the projects root is being moved. Writers of project files
// refuse meanwhile, and so does the registration of any job that works inside a project, so
// that nothing writes into a folder the move is about to delete.
#pragma once

#include "storage/text_result.hpp"

#include <chrono>
#include <string_view>

namespace zorvik::storage {

bool storage_move_running();

// `kStorageMovingMessage` while a move runs.
TextStatus storage_moving_guard();

// Held by a write into the projects root (a project document, a folder or file below a project)
// from its check of the flag until its last rename, so that the check and the write are one
// step to the move: a move waits for every hold taken before it began before it stages
// anything, and no hold is granted while it runs. Move-only; releasing is dropping it.
class ProjectWriteHold {
 public:
  ProjectWriteHold(ProjectWriteHold&& other) noexcept;
  ProjectWriteHold& operator=(ProjectWriteHold&&) = delete;
  ProjectWriteHold(const ProjectWriteHold&) = delete;
  ProjectWriteHold& operator=(const ProjectWriteHold&) = delete;
  ~ProjectWriteHold();

 private:
  friend TextResult<ProjectWriteHold> hold_project_writes();
  ProjectWriteHold() = default;
  bool held_ = true;  // false once moved from
};

// A hold, or `kStorageMovingMessage` while a move runs. A thread that holds one reaches the test
// point `kProjectWritePoint` once it has found where to write (see the callers).
TextResult<ProjectWriteHold> hold_project_writes();

// Where a holder of `ProjectWriteHold` has resolved its folder and not yet written: a test pauses
// a write here to let a move start in that window.
inline constexpr std::string_view kProjectWritePoint = "project-write";
// Where a move starts to wait for the writes under way.
inline constexpr std::string_view kMoveWaitsForWritesPoint = "storage-move-waits-for-writes";

// Sets the flag; false when a move already runs. From this moment `core::job_register` refuses
// jobs with a project folder and `hold_project_writes` refuses, so a caller that then finds no
// registered job and no write hold knows none will start until `end_storage_move`.
bool begin_storage_move();
void end_storage_move();

// After `begin_storage_move`: waits until the write holds taken before it are all released;
// false when some are still held after `timeout`.
bool wait_for_project_writes(std::chrono::milliseconds timeout);

}  // namespace zorvik::storage
