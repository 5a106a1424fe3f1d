// The Thai texts of the project-file work in one place. Most failures here are plain texts (the
// commands turn them into errors); the few that are `AppError`s already carry their code.
#pragma once

#include "core/app_error.hpp"

#include <string>
#include <string_view>

namespace zorvik::files {

// The refusal of every write that would leave the project folder.
inline constexpr std::string_view kOnlyInProject = "เขียนไฟล์ได้เฉพาะในโฟลเดอร์โปรเจกต์";

// Folders and names given by the page.
inline constexpr std::string_view kProjectDirNotAbsolute = "ต้องระบุโฟลเดอร์โปรเจกต์เป็น path เต็ม";
inline constexpr std::string_view kDataFolderMissing = "ไม่พบโฟลเดอร์ข้อมูลของแอป";
inline constexpr std::string_view kNoFileName = "ไม่ได้ระบุชื่อไฟล์";
std::string folder_missing_text(std::string_view folder);
std::string bad_rel_path_text(std::string_view rel_path);

// Writing below a project (a folder that cannot be made reads as
// `storage::folder_create_failed_text`).
std::string save_failed_text(std::string_view reason);

// Copying a finished file out of the project.
inline constexpr std::string_view kCopySourceMissing = "ไม่พบไฟล์ที่จะบันทึก ลองตัดต่อใหม่อีกครั้ง";
inline constexpr std::string_view kCopyOnlyFromProject = "บันทึกได้เฉพาะไฟล์ในโปรเจกต์";
inline constexpr std::string_view kDestinationNotAbsolute = "ต้องเลือกที่บันทึกเป็น path เต็ม";
inline constexpr std::string_view kCopyNotPicked = "บันทึกไฟล์ได้เฉพาะที่ที่เลือกในหน้าต่างบันทึก";
std::string destination_extension_text(std::string_view extension);
std::string replace_failed_text(std::string_view reason);

// Pictures written from the page.
inline constexpr std::string_view kPngNameRequired = "ไฟล์ต้องลงท้ายด้วย .png";
inline constexpr std::string_view kPngBadBase64 = "ข้อมูลรูปไม่ถูกต้อง (base64)";
inline constexpr std::string_view kPngTooLarge = "รูปใหญ่เกินไป";
inline constexpr std::string_view kNotPng = "ข้อมูลไม่ใช่ไฟล์ PNG";

// Keeping and removing renders.
inline constexpr std::string_view kRenderOnly = "ย้าย/ลบได้เฉพาะไฟล์ MP4 ในโฟลเดอร์ render ของโปรเจกต์";
inline constexpr std::string_view kNoRenderName = "ไม่มีชื่อไฟล์";
std::string render_missing_text(std::string_view path_text);
std::string not_render_folder_text(std::string_view rel_dir);
std::string keep_version_failed_text(std::string_view reason);
std::string remove_failed_text(std::string_view reason);

// Developer fixtures.
inline constexpr std::string_view kBadSourceHash = "รหัสไฟล์ไม่ถูกต้อง";
inline constexpr std::string_view kSourceNotImported = "ยังไม่ได้นำเข้าไฟล์นี้ในโปรเจกต์";
std::string fixture_unreadable_text(std::string_view reason);

// `not_found`: the file or folder at `path_text` is not there; also the media engine's word for a
// missing source.
core::AppError file_missing_error(std::string_view path_text);

// `invalid_request` with `text`.
core::AppError invalid_request_error(std::string_view text);

}  // namespace zorvik::files
