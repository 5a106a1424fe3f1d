// Writing a whole file below a project folder, never through a link that leads out of it.
#pragma once

#include "storage/text_result.hpp"

#include <filesystem>
#include <string_view>

namespace zorvik::files {

// Writes the whole file at `rel` (cleaned by `validate_rel_path`) below the canonical `project`
// through `core::write_file_replace_in`, in the target's folder as reached by
// `open_folder_beneath` (missing folders are made): the refusal of a link that leads out of the
// project, "สร้างโฟลเดอร์ไม่ได้: {}" or "บันทึกไฟล์ไม่ได้: {}".
storage::TextStatus write_file_beneath(const std::filesystem::path& project,
                                       const std::filesystem::path& rel, std::string_view bytes);

}  // namespace zorvik::files
