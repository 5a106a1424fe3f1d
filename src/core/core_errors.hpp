// Every error core reports itself, each code with its Thai text, in one place. The functions
// that report them add the detail.
#pragma once

#include "core/app_error.hpp"

#include <cstdint>
#include <string_view>

namespace zorvik::core::errors {

// `io`: "<context> ไม่สำเร็จ ตรวจพื้นที่ว่างและสิทธิ์ของโฟลเดอร์" (see `app_error_io`).
AppError io(std::string_view context);
// The contexts of core's own `io` errors.
inline constexpr std::string_view kSaveDownload = "บันทึกไฟล์ดาวน์โหลด";
inline constexpr std::string_view kCreateDownloadFolder = "สร้างโฟลเดอร์ดาวน์โหลด";

// The HTTP layer.
AppError http_timeout();      // `timeout`
AppError network();           // `network`
AppError http_unavailable();  // `internal`: the client could not be set up

// Downloads.
AppError download_failed();      // a status other than 200
AppError download_incomplete();  // fewer bytes than declared
AppError checksum_mismatch();
AppError too_large(std::uint64_t limit_bytes);  // the limit shown in whole megabytes

// Jobs.
AppError invalid_job_id();
AppError job_busy(std::string_view id);
AppError job_cancelled();

}  // namespace zorvik::core::errors
