/*
 * The stored path doubles as the mark of ownership: while it is set, dropping or overwriting the
 * object removes the tree, and an empty one leaves nothing to do.
 */
#include "core/temp_folder.hpp"

#include "core/folder_walk.hpp"

#include <fcntl.h>
#include <stdlib.h>

#include <cerrno>
#include <string>
#include <utility>

namespace zorvik::core {

std::expected<TempFolder, std::error_code> TempFolder::create_in(
    const std::filesystem::path& parent, std::string_view prefix) {
  // mkdtemp writes the chosen name over the six X's, so it needs a writable buffer, which then
  // becomes the path.
  std::string pattern = (parent / (std::string(prefix) + "XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    return std::unexpected(std::error_code(errno, std::generic_category()));
  }
  return TempFolder(std::filesystem::path(std::move(pattern)));
}

TempFolder::TempFolder(TempFolder&& other) noexcept : path_(std::exchange(other.path_, {})) {}

TempFolder& TempFolder::operator=(TempFolder&& other) noexcept {
  if (this != &other) {
    (void)remove();
    path_ = std::exchange(other.path_, {});
  }
  return *this;
}

TempFolder::~TempFolder() {
  (void)remove();
}

std::error_code TempFolder::remove() {
  if (path_.empty()) {
    return {};
  }
  // Emptied before the walk, so the destructor does not repeat a failed removal.
  const auto folder = std::exchange(path_, {});
  return remove_tree_at(AT_FDCWD, folder);
}

}  // namespace zorvik::core
