// The import of a user's colour look: a `.cube` file checked, read, copied into the looks folder
// under an identifier made from its content ("<id>.cube"), and previewed for the page. The page
// offers it as "lut:<id>" and puts its `path` into the list's `lutFile`.
#pragma once

#include "core/app_error.hpp"
#include "core/record.hpp"
#include "render/cube_lut.hpp"

#include <cstdint>
#include <filesystem>
#include <string>

namespace zorvik::render {

struct LookImport {
  std::string id;    // 32 lower-case hexadecimal digits of the content's SHA-256
  std::string name;  // the picked file's stem, at most 40 characters; "LUT" when it has none
  std::string path;  // the stored copy
  std::uint32_t size = 0;
  LookPreview preview;
  static const core::record::Table& fields();
};

// Checks, reads and stores `path` in `looks_dir` (created when missing). The same content keeps
// its first copy. Failures: `invalid_request` "เลือกไฟล์ .cube", "ไฟล์สีใหญ่เกินไป (เกิน 16 MB)"
// or the reader's message; `not_found` "ไม่พบไฟล์"; `io` "อ่านไฟล์สี", "สร้างโฟลเดอร์ไฟล์สี" or
// "คัดลอกไฟล์สี". Nothing is stored before the table has been read. Blocks.
core::Result<LookImport> lut_import_task(const std::filesystem::path& path,
                                         const std::filesystem::path& looks_dir);

// `color_lut_import`: the task with the data folder's "looks" folder. `internal`
// "หาโฟลเดอร์ข้อมูลแอปไม่พบ" without a data folder, "นำเข้าไฟล์สีไม่สำเร็จ" when the task fails
// without an answer.
core::Result<LookImport> color_lut_import(const std::filesystem::path& path);

}  // namespace zorvik::render
