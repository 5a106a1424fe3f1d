#include "storage/paths.hpp"

#include <sys/statvfs.h>

namespace zorvik::storage {

FreeSpace disk_free_bytes(const std::filesystem::path& path) {
  const auto existing = nearest_existing_ancestor(path);
  if (!existing) {
    return {};
  }
  struct statvfs info {};
  if (::statvfs(existing->c_str(), &info) != 0) {
    return {};
  }
  // f_bavail counts the blocks an unprivileged user may take, in units of f_frsize.
  return {.known = true,
          .bytes = static_cast<std::uint64_t>(info.f_bavail) *
                   static_cast<std::uint64_t>(info.f_frsize)};
}

}  // namespace zorvik::storage
