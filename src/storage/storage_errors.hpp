// The Thai texts of the data folder, the projects root and the files the app owns, in one place.
#pragma once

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

}  // namespace zorvik::storage
