// The project-file commands (`files_ensure_dir`, `files_write_png`, `files_copy_out`,
// `files_keep_render`, `files_remove_renders`) and the developer fixtures (`files_dev_flags`,
// `files_dev_log`, `files_dev_transcript`).
#pragma once

#include "commands/registry.hpp"

namespace zorvik::files {

void register_file_commands(commands::CommandRegistry& registry);

}  // namespace zorvik::files
