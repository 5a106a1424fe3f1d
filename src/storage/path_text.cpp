/*
 * Turns a path's native bytes into UTF-8 text, lossily.
 */
#include "storage/path_text.hpp"

#include "core/utf8.hpp"

namespace zorvik::storage {

std::string path_text(const std::filesystem::path& path) {
  return core::utf8_lossy(path.native());
}

}  // namespace zorvik::storage
