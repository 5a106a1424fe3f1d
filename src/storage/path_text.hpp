// Paths as text for replies and messages: bytes that are not valid UTF-8 become U+FFFD, so a
// path always reaches the front end as text.
#pragma once

#include <filesystem>
#include <string>

namespace zorvik::storage {

std::string path_text(const std::filesystem::path& path);

}  // namespace zorvik::storage
