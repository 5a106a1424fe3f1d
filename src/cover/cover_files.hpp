// A finished cover in the project's `render` folder: the picture the page drew saved there, a
// copy of a rendered clip whose first tenths of a second show it, and the file browser opened on
// a project file. Every path is resolved inside the project.
#pragma once

#include "core/app_error.hpp"
#include "core/checked_file.hpp"
#include "core/record.hpp"
#include "storage/text_result.hpp"

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

namespace zorvik::cover {

// The reply of `cover_save` and `cover_bake`.
struct SavedFile {
  std::string path;
  std::uint64_t size = 0;
  static const core::record::Table& fields();
};

// A relative path below `render/` with one of `extensions` (lower case, compared on the ASCII
// lower-cased extension): the cleaned path, or "ไฟล์ปกต้องอยู่ในโฟลเดอร์ render/" /
// "ไฟล์ปกต้องเป็น jpg / jpeg / png" / the relative-path check's text.
storage::TextResult<std::filesystem::path> validate_cover_rel(
    std::string_view rel_path, std::initializer_list<std::string_view> extensions);

// An existing regular file inside the canonical `project`, opened once there
// (`core::open_checked_file`), so what is read later is that descriptor; `path` is absolute or
// relative to the project: "ไม่พบไฟล์: {}" or "ใช้ได้เฉพาะไฟล์ในโปรเจกต์".
storage::TextResult<core::CheckedFile> resolve_project_file(const std::filesystem::path& project,
                                                            std::string_view path);

// The command bodies.
storage::TextResult<SavedFile> cover_save(std::string_view project_dir, std::string_view rel_path,
                                          std::string_view data_url);

struct BakeRequest {
  std::string project_dir;
  std::string video;
  std::string cover;
  double seconds = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::string out_rel;
};
core::Result<SavedFile> cover_bake(const BakeRequest& request);

// Opens the file browser on the folder of a project file (on the folder itself when `path` is
// one): "ไม่พบไฟล์", "เปิดได้เฉพาะไฟล์ในโปรเจกต์" or "เปิดโฟลเดอร์ไม่ได้: {}".
storage::TextStatus cover_reveal(std::string_view project_dir, std::string_view path);

}  // namespace zorvik::cover
