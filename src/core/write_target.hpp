// Where a command may write at a path the page names. The page's word alone never picks a file
// to create or replace: a settings file, a video of the user's outside every project or a path
// that only an open dialog returned stays as it is. What is allowed is what the user chose in a
// save dialog of this run (replacing included: the dialog asked), or a place inside the project
// folder the command works in, which is the program's own. Every command that writes at a path
// or folder it is given asks here before anything is written.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace zorvik::core {

// True when `target` (absolute, with no ".." in it) is a file a save dialog of this run returned,
// or when `project` (the canonical project folder the project-folder resolver answered, none for a
// command that works in no project) is given and the folder `target` lies in resolves to that
// folder or below it. The target itself may not exist yet; a name there that is a link is replaced
// by the writer, never followed, so only its folder is resolved.
bool write_target_allowed(const std::filesystem::path& target,
                          const std::optional<std::filesystem::path>& project = std::nullopt);

// What a command answers when `write_folder_allowed` refuses its folder.
inline constexpr std::string_view kFolderNotChosenText = "ใช้ได้เฉพาะโฟลเดอร์ที่เลือกในหน้าต่างเลือกโฟลเดอร์";

// True when `folder` (absolute, with no ".." in it) is a folder an open dialog of this run
// returned: a folder the user chose to have new files made in (a drafts folder), never one the page
// only named.
bool write_folder_allowed(const std::filesystem::path& folder);

}  // namespace zorvik::core
