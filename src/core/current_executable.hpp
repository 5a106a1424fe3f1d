// The running executable as the kernel knows it (/proc/self/exe, links followed): where an
// installation keeps its own copies of tools and its resources.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace zorvik::core {

// The error is an English sentence.
std::expected<std::filesystem::path, std::string> current_executable();

// `<prefix>/share/<package>` when the executable lies in `<prefix>/bin` and that folder
// exists, else the executable's folder.
std::expected<std::filesystem::path, std::string> resource_folder(std::string_view package);

}  // namespace zorvik::core
