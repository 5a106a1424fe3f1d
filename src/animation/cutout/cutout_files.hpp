// Names of the pictures the cut-out commands write, and their generated job identifiers.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zorvik::animation {

// Beside `picture`: its stem (or `fallback` when it has none), `infix`, the milliseconds since
// 1970 and ".png" ("logo-clear-1700000000000.png").
std::filesystem::path cutout_sibling(const std::filesystem::path& picture,
                                     std::string_view fallback, std::string_view infix);

}  // namespace zorvik::animation
