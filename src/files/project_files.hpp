// The file work the front end needs inside a project folder: folders, PNG images, copies of
// finished renders to a place the user chose, version folders of renders and their deletion.
// Every path from the front end goes through the path guards; every failure is one Thai text.
#pragma once

#include "core/app_error.hpp"
#include "files/path_guard.hpp"
#include "storage/move_flag.hpp"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::files {

inline constexpr std::uint64_t kMaxPngBytes = 32ull * 1024 * 1024;

// A project folder that a command works in, and the hold that keeps a storage move from
// starting until the command is over (see `storage::ProjectWriteHold`).
struct ProjectInUse {
  std::filesystem::path folder;  // canonical
  storage::ProjectWriteHold hold;
};

// The canonical project folder named by `project_dir`, held against a storage move: refused
// while a move runs, when the projects root cannot be resolved, and by `project_path_guard` with
// the root as base.
TextResult<ProjectInUse> resolve_in_project(std::string_view project_dir);

// The same check for the commands that answer an `AppError` (the media engine and the features
// built on it), on `projectDir` trimmed: empty or relative is `invalid_request` (the "path เต็ม"
// text), not an existing folder is `not_found` (the "ไม่พบไฟล์ {}" text, naming it as sent), and
// outside the projects root (or before the root exists) is `invalid_request` with the refusal
// "เขียนไฟล์ได้เฉพาะในโฟลเดอร์โปรเจกต์". Answers the canonical project folder. A command that
// then works in the project registers a job with it, which holds a storage move off.
core::Result<std::filesystem::path> require_project_dir(std::string_view project_dir);

// `require_project_dir` for a command that writes into the project without a job of its own:
// the folder comes with a hold against a storage move (refused with `busy` and the storage-move
// text while one runs).
core::Result<ProjectInUse> require_project_in_use(std::string_view project_dir);

// The canonical path of an existing MP4 file below the project's `render` folder; `path` is
// absolute or relative to the project.
TextResult<std::filesystem::path> render_file_check(const std::filesystem::path& project,
                                                    std::string_view path);

// The command bodies; each answers what its command replies.
TextResult<std::string> files_ensure_dir(std::string_view project_dir, std::string_view rel_path);
TextResult<std::string> files_write_png(std::string_view project_dir, std::string_view rel_path,
                                        std::string_view base64);
TextResult<std::uint64_t> files_copy_out(std::string_view project_dir, std::string_view src,
                                         std::string_view dest);
TextResult<std::string> files_keep_render(std::string_view project_dir, std::string_view src,
                                          std::string_view rel_dir);
TextResult<std::uint64_t> files_remove_renders(std::string_view project_dir,
                                               const std::vector<std::string>& paths);

}  // namespace zorvik::files
