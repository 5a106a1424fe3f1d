#include "core/current_executable.hpp"

#include <system_error>

namespace zorvik::core {

std::expected<std::filesystem::path, std::string> current_executable() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    return std::unexpected("cannot find the running executable: " + error.message());
  }
  return path;
}

}  // namespace zorvik::core
