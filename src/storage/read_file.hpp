// Reads a whole file, reporting the operating system's error exactly (ENOENT is how callers
// tell a missing file from one that cannot be read).
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <system_error>

namespace zorvik::storage {

std::expected<std::string, std::error_code> read_whole_file(const std::filesystem::path& path);

// The same for `name` in an open folder, with further open flags (O_NOFOLLOW).
std::expected<std::string, std::error_code> read_whole_file_at(int folder,
                                                               const std::filesystem::path& name,
                                                               int flags);

}  // namespace zorvik::storage
