// The Thai texts of the data folder, the projects root and the files the app owns, in one place.
#pragma once

#include "core/atomic_file.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace zorvik::storage {

// While the projects root is being moved.
inline constexpr char kStorageMovingMessage[] = "กำลังย้ายที่เก็บงาน รอสักครู่แล้วลองใหม่";

inline constexpr std::string_view kNoDataFolder =
    "หาโฟลเดอร์ข้อมูลของแอปไม่ได้ (ไม่ได้ตั้งค่า XDG_DATA_HOME หรือ HOME)";
inline constexpr std::string_view kOpenFolderFailed = "เปิดโฟลเดอร์ไม่ได้";

// "สร้างโฟลเดอร์ไม่ได้: {}", for a folder of the user's projects.
std::string folder_create_failed_text(std::string_view reason);

// A file the app owns (settings, records) that could not be written whole; each with the
// operating system's text.
inline constexpr std::string_view kNoTargetFolder = "ไม่มีโฟลเดอร์ปลายทาง";
std::string owned_folder_failed_text(std::string_view reason);
std::string owned_write_failed_text(std::string_view reason);
std::string owned_save_failed_text(std::string_view reason);
// A failure of core's writer (`core::write_file_replace`) of such a file, worded by its step:
// `kNoTargetFolder`, or one of the three above.
std::string owned_write_failure_text(const core::FileWriteError& failure);

// Choosing a new projects root (the move plan), in the order the checks run.
inline constexpr std::string_view kMoveFolderInvalid = "เลือกโฟลเดอร์ไม่ถูกต้อง";
inline constexpr std::string_view kMoveSameRoot = "งานเก็บอยู่ที่โฟลเดอร์นี้อยู่แล้ว";
inline constexpr std::string_view kMoveInsideRoot =
    "เลือกโฟลเดอร์ที่อยู่ข้างในที่เก็บงานเดิมไม่ได้ เลือกโฟลเดอร์อื่น";
inline constexpr std::string_view kMoveContainsRoot = "โฟลเดอร์นี้มีที่เก็บงานเดิมอยู่ข้างใน เลือกโฟลเดอร์อื่น";
inline constexpr std::string_view kMoveForbiddenFolder =
    "เก็บงานในโฟลเดอร์ของตัวแอปหรือโฟลเดอร์ชั่วคราวไม่ได้ เลือกโฟลเดอร์อื่น เช่น ไดรฟ์ D:";
inline constexpr std::string_view kMoveNoDrive = "ไม่พบไดรฟ์หรือโฟลเดอร์ที่เลือก";
inline constexpr std::string_view kMoveNotFolder = "ที่ที่เลือกไม่ใช่โฟลเดอร์";
inline constexpr std::string_view kMoveNotWritable =
    "แอปเขียนไฟล์ในโฟลเดอร์นี้ไม่ได้ (ไม่มีสิทธิ์ หรือไดรฟ์อ่านได้อย่างเดียว) เลือกโฟลเดอร์อื่น";
// "โฟลเดอร์ที่เลือกมีโปรเจกต์รหัสเดียวกันอยู่แล้ว ({}) เลือกโฟลเดอร์อื่น"
std::string move_project_exists_text(std::string_view id);
// "อ่านโปรเจกต์ {} ไม่ได้ ({})"
std::string move_project_unreadable_text(std::string_view id, std::string_view reason);

// The move itself.
inline constexpr std::string_view kMoveBusy =
    "มีงานกำลังทำอยู่ (เช่น ตัดต่อ เตรียมวิดีโอ หรือดาวน์โหลด) รอให้เสร็จหรือกดยกเลิกก่อน "
    "แล้วค่อยย้ายที่เก็บงาน";
inline constexpr std::string_view kMoveAlreadyRunning = "กำลังย้ายที่เก็บงานอยู่แล้ว";
// "พื้นที่ว่างที่ใหม่ไม่พอ ต้องใช้ {} แต่ว่างอยู่ {}", each amount in GB with one decimal.
std::string move_space_short_text(std::uint64_t needed_bytes, std::uint64_t free_bytes);
// "สร้างโฟลเดอร์ที่ใหม่ไม่ได้ ({})"
std::string move_target_create_failed_text(std::string_view reason);
// "ล้างงานย้ายที่ค้างไม่ได้ ({})"
std::string move_stale_staging_text(std::string_view reason);
// "คัดลอก {} ไม่ได้ ({})", with the file's path inside its project.
std::string move_copy_failed_text(std::string_view relative, std::string_view reason);
// "ตรวจไฟล์ที่ย้ายไม่ได้ ({})"
std::string move_check_failed_text(std::string_view reason);
// "ไฟล์ที่ย้ายไม่ครบ ({}) ยกเลิกการย้าย"
std::string move_short_file_text(std::string_view relative);
// "อ่านไฟล์ไม่ได้ ({})"
std::string move_read_failed_text(std::string_view reason);
// "ย้ายโปรเจกต์ {} เข้าที่ไม่ได้ ({})"
std::string move_place_failed_text(std::string_view id, std::string_view reason);
// "บันทึกที่เก็บงานใหม่ไม่ได้ ({})", with the writer's own text.
std::string move_save_setting_failed_text(std::string_view reason);

}  // namespace zorvik::storage
