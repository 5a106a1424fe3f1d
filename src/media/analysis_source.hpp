// The source folder that the proxy, analysis and transcription commands read and write:
// `<project>/media/<id>` for a well-formed source id, refused when a link there leads out of the
// project, since their caches, proxies and transcripts are written into it.
#pragma once

#include "core/app_error.hpp"

#include <filesystem>
#include <string_view>

namespace zorvik::media {

// `invalid_request` "รหัสไฟล์ไม่ถูกต้อง" for an id that is not 32 of 0-9, a-f; `invalid_request`
// with the only-in-project text for a folder that leads out. A folder that does not exist is
// answered as its path: the record lookup that follows reports it.
core::Result<std::filesystem::path> analysis_source_folder(const std::filesystem::path& project,
                                                           std::string_view hash);

}  // namespace zorvik::media
