/*
 * Calls the `std::error_code` overloads of std::filesystem, so a failure comes back as a value to
 * drop or to answer false with.
 */
#include "core/quiet_fs.hpp"

namespace zorvik::core {

void remove_quietly(const std::filesystem::path& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

bool path_exists(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

bool is_file(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

bool is_non_empty_file(const std::filesystem::path& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  // On failure the size is the largest value, not 0, so `size > 0` alone would answer true.
  return !error && size > 0;
}

}  // namespace zorvik::core
