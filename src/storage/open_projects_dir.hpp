// Shows the projects root in the system file manager, creating it first when it is missing.
#pragma once

#include "storage/text_result.hpp"

#include <filesystem>
#include <functional>

namespace zorvik::storage {

// Hands a folder to the desktop (`xdg-open`). Only a failure to start the opener is reported,
// as "เปิดโฟลเดอร์ไม่ได้"; the opener itself is awaited in the background, since it may stay
// until the file manager closes.
TextStatus open_folder_with_system(const std::filesystem::path& folder);

using FolderOpener = std::function<TextStatus(const std::filesystem::path&)>;

// Resolves the projects root, creates it ("สร้างโฟลเดอร์ไม่ได้: {}") and opens it.
TextStatus system_open_projects_dir(const FolderOpener& opener = open_folder_with_system);

}  // namespace zorvik::storage
