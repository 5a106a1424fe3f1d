// Files as the crash tests lay them out and read them back.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace zorvik::crash::testing {

inline std::string read_all(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

inline void write(const std::filesystem::path& path, std::string_view text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Sets the file's modification time, in milliseconds since 1970.
inline void set_time(const std::filesystem::path& path, std::uint64_t millis) {
  const auto since_epoch = std::chrono::milliseconds(millis);
  const auto system = std::chrono::system_clock::time_point(since_epoch);
  std::filesystem::last_write_time(path, std::chrono::file_clock::from_sys(system));
}

}  // namespace zorvik::crash::testing
