#include "files/project_files.hpp"

#include "core/atomic_file.hpp"
#include "core/beneath.hpp"
#include "files/file_errors.hpp"

#include <fcntl.h>
#include <sys/stat.h>

namespace zorvik::files {

TextResult<std::uint64_t> files_copy_out(std::string_view project_dir, std::string_view src,
                                         std::string_view dest) {
  auto in_use = resolve_in_project(project_dir);
  if (!in_use) {
    return std::unexpected(in_use.error());
  }
  const auto& project = in_use->folder;
  std::filesystem::path source_path(src);
  if (!source_path.is_absolute()) {
    auto cleaned = validate_rel_path(src);
    if (!cleaned) {
      return std::unexpected(cleaned.error());
    }
    source_path = project / *cleaned;
  }
  const auto opened = core::open_inside(project, source_path, O_PATH);
  if (!opened && opened.error() == core::InsideRefusal::missing) {
    return std::unexpected(std::string(kCopySourceMissing));
  }
  struct stat info {};
  if (!opened || ::fstat(opened->fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return std::unexpected(std::string(kCopyOnlyFromProject));
  }
  const auto& source = opened->path;
  std::error_code ec;
  const std::filesystem::path destination(dest);
  if (!destination.is_absolute()) {
    return std::unexpected(std::string(kDestinationNotAbsolute));
  }
  const auto extension = path_ext_lower(source);
  if ((extension != "mp4" && extension != "srt") || path_ext_lower(destination) != extension) {
    return std::unexpected(destination_extension_text(extension));
  }
  if (const auto same = std::filesystem::canonical(destination, ec); !ec && same == source) {
    const auto size = std::filesystem::file_size(source, ec);
    return ec ? 0 : size;
  }
  auto part = destination;
  part.replace_extension(extension + ".part");
  // The destination's folder is the user's choice from a save dialog; it is not created here.
  std::filesystem::copy_file(source, part, std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) {
    return std::unexpected(save_failed_text(ec.message()));
  }
  const auto copied = std::filesystem::file_size(part, ec);
  if (ec) {
    return std::unexpected(save_failed_text(ec.message()));
  }
  if (const auto moved = core::move_into_place(part, destination)) {
    const auto message = moved.message();
    std::filesystem::remove(part, ec);
    return std::unexpected(replace_failed_text(message));
  }
  return copied;
}

}  // namespace zorvik::files
