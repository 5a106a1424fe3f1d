// Putting a verified update in place on Linux: the new executable replaces the running one's
// file through a temporary file in the same folder and a rename, so the file is never half
// written. An installation whose file this user may not replace (a system package) is left to
// the system's package manager.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace zorvik::shell {

inline constexpr std::string_view kPackageManagerUpdates =
    "this installation is updated by the system's package manager";

std::expected<void, std::string> install_update_file(const std::filesystem::path& downloaded,
                                                     const std::filesystem::path& executable);

}  // namespace zorvik::shell
