// An export's assets folder, held open from the moment it was made or shown to be this export's:
// every entry below it is made relative to the folder's descriptor and none through a link. A
// folder reused by a later export may hold anything by then (an unpacked archive, a shared
// folder): a link where a file belongs is replaced by the new file, never written through, and
// a link or a file where a subfolder belongs refuses that subfolder.
#pragma once

#include "core/temp_output.hpp"
#include "core/unique_fd.hpp"

#include <expected>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace zorvik::exports {

class AssetsFolder {
 public:
  // The folder at `path`, which must be a folder and not a link.
  static std::expected<AssetsFolder, std::error_code> open(const std::filesystem::path& path);
  // The same, made first when missing (its parent must exist).
  static std::expected<AssetsFolder, std::error_code> make(const std::filesystem::path& path);

  const std::filesystem::path& path() const { return path_; }
  int fd() const { return fd_.get(); }

  // The subfolder `name` (a plain name), made when missing; a link or a file there is refused
  // (ELOOP or ENOTDIR).
  std::expected<AssetsFolder, std::error_code> subfolder(const std::filesystem::path& name) const;

  // `bytes` as the whole file `name`, written beside it and renamed over it inside the folder.
  std::error_code write(const std::filesystem::path& name, std::string_view bytes) const;
  // A copy of the regular file `source` as `name`, written and renamed the same way.
  std::error_code copy_in(const std::filesystem::path& source,
                          const std::filesystem::path& name) const;
  // A file a child program writes (through `child_path()`) before it takes the name `name`.
  std::expected<core::TempOutputAt, std::error_code> output(const std::filesystem::path& name,
                                                            std::string_view suffix) const;
  // Whether `name` is a regular file in the folder (a link is not).
  bool holds_file(const std::filesystem::path& name) const;

 private:
  AssetsFolder(std::filesystem::path path, core::UniqueFd fd)
      : path_(std::move(path)), fd_(std::move(fd)) {}

  std::filesystem::path path_;
  core::UniqueFd fd_;
};

}  // namespace zorvik::exports
