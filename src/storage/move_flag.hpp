// The storage-move flag: set while the projects root is being moved. Writers of project files
// refuse meanwhile, and so does the registration of any job that works inside a project, so
// that nothing writes into a folder the move is about to delete.
#pragma once

#include "storage/text_result.hpp"

namespace zorvik::storage {

bool storage_move_running();

// `kStorageMovingMessage` while a move runs.
TextStatus storage_moving_guard();

// Sets the flag; false when a move already runs. From this moment `core::job_register` refuses
// jobs with a project folder, so a caller that then finds no registered job knows none will
// start until `end_storage_move`.
bool begin_storage_move();
void end_storage_move();

}  // namespace zorvik::storage
