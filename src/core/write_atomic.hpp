// Core's whole-file writer as commands report its failures: whichever step failed, the error is
// `io` with the caller's context ("<context> ไม่สำเร็จ ตรวจพื้นที่ว่างและสิทธิ์ของโฟลเดอร์") and
// the system's text as detail, and the previous file stays in place.
#pragma once

#include "core/app_error.hpp"

#include <filesystem>
#include <string_view>

namespace zorvik::core {

// The context of a plain file save.
inline constexpr std::string_view kSaveFileContext = "บันทึกไฟล์";

// `write_file_replace` of `bytes` over `target`, its failure as an `AppError`.
Status write_atomic(const std::filesystem::path& target, std::string_view bytes,
                    std::string_view context = kSaveFileContext);

}  // namespace zorvik::core
