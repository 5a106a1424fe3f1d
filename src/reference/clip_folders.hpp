// The reference commands' two folders in the data folder: `reference-clips`, where the page keeps
// reference clips (its link downloads land there, in `footage`), and `reference-scratch`, where
// each speech-rate run imports its clip into a folder of its own.
#pragma once

#include "core/app_error.hpp"

#include <filesystem>
#include <optional>
#include <string_view>

namespace zorvik::reference {

inline constexpr std::string_view kReferenceClipsFolder = "reference-clips";
inline constexpr std::string_view kReferenceScratchFolder = "reference-scratch";

// The data folder; `internal` "หาโฟลเดอร์ข้อมูลของแอปไม่พบ" with the system's reason when there is
// none.
core::Result<std::filesystem::path> reference_data_folder();

// `reference_clips_dir`: the clips folder, made when missing (`io` "สร้างโฟลเดอร์คลิปตัวอย่าง…"
// when it cannot be).
core::Result<std::filesystem::path> reference_clips_dir();

// The canonical clips folder when `folder` names exactly it: the data folder's `reference-clips`,
// a real folder and not a link. None for anything else, a folder inside it included.
std::optional<std::filesystem::path> as_reference_clips_dir(std::string_view folder);

}  // namespace zorvik::reference
