// The running executable as the kernel knows it (/proc/self/exe, links followed): where an
// installation keeps its own copies of tools and its resources.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace zorvik::core {

// The error is an English sentence.
std::expected<std::filesystem::path, std::string> current_executable();

}  // namespace zorvik::core
