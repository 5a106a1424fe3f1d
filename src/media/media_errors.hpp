// The media engine's error codes and Thai texts in one place. How ffmpeg's own failures read is
// decided by ffmpeg_error.hpp's table of causes; everything else the engine reports to the user is
// built here, together with the Thai names of the operations and passes that its I/O errors
// (`core::app_error_io`) and ffmpeg failures (`ffmpeg_failed_error`) put into their sentences. A
// missing file reads as everywhere else, `files::file_missing_error`.
#pragma once

#include "core/app_error.hpp"

#include <string_view>

namespace zorvik::media {

// What could not be done, for `core::app_error_io` ("<context> ไม่ได้: ...").
inline constexpr std::string_view kReadFileContext = "อ่านไฟล์";
inline constexpr std::string_view kSaveAudioContext = "บันทึกไฟล์เสียง";
inline constexpr std::string_view kSavePreviewContext = "บันทึกภาพตัวอย่าง";
inline constexpr std::string_view kSaveStillContext = "บันทึกรูป";
inline constexpr std::string_view kSaveManifestContext = "บันทึกข้อมูลไฟล์";
// Relinking a source, also when its folder is refused.
inline constexpr std::string_view kRelinkContext = "เชื่อมไฟล์ใหม่";

// The folder being made or used when `files::folder_beneath_error` refuses it.
inline constexpr std::string_view kMediaFolderContext = "สร้างโฟลเดอร์ media";
inline constexpr std::string_view kThumbFolderContext = "สร้างโฟลเดอร์ภาพปก";

// The ffmpeg passes as failure messages name them.
inline constexpr std::string_view kExtractAudioStep = "แยกเสียง";
inline constexpr std::string_view kGrabPreviewStep = "ดึงภาพตัวอย่าง";
inline constexpr std::string_view kReadImageStep = "อ่านรูป";
inline constexpr std::string_view kHeicStep = "แปลง HEIC";
inline constexpr std::string_view kRotateStep = "หมุนรูปให้ตั้งตรง";
inline constexpr std::string_view kProjectThumbStep = "ดึงภาพปกโปรเจกต์";

// `not_imported`: the project has no record of the source.
core::AppError not_imported_error();

// `invalid_request`: a source's hash is not of the form records are named by.
core::AppError bad_source_hash_error();

// `invalid_request`: the video of a project picture lies outside the project's folder.
core::AppError video_outside_project_error();

// `no_audio`: the imported source has no sound to transcribe.
core::AppError no_audio_error();

// `hash_mismatch`, "ไฟล์ที่เลือกไม่ใช่ไฟล์เดิม เนื้อหาไม่ตรงกัน".
core::AppError hash_mismatch_error();

// `ffmpeg_failed` with a hint: the photo with the lower-case `extension` could not be read.
core::AppError photo_unreadable_error(std::string_view extension);

// `unsupported_format` with a hint listing what is accepted; `extension` is lower-case, empty
// when the file has none.
core::AppError unsupported_format_error(std::string_view extension);

// `heic_convert_failed` with a hint: no converter of this machine turned the HEIC into a JPG.
core::AppError heic_convert_error();

}  // namespace zorvik::media
