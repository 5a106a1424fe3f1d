#include "files/project_files.hpp"

#include "core/atomic_file.hpp"
#include "core/checked_file.hpp"
#include "core/file_copy.hpp"
#include "core/temp_output.hpp"
#include "core/try.hpp"
#include "core/write_target.hpp"
#include "files/file_errors.hpp"

#include <fcntl.h>

namespace zorvik::files {

TextResult<std::uint64_t> files_copy_out(std::string_view project_dir, std::string_view src,
                                         std::string_view dest) {
  auto in_use = TRY(resolve_in_project(project_dir));
  const auto& project = in_use.folder;
  std::filesystem::path source_path(src);
  if (!source_path.is_absolute()) {
    auto cleaned = TRY(validate_rel_path(src));
    source_path = project / cleaned;
  }
  // Opened once, and copied from that descriptor: a link renamed over the checked file meanwhile
  // is refused at the open or never read.
  const auto opened = core::open_checked_file(project, source_path);
  if (!opened && opened.error() == core::CheckedFileRefusal::missing) {
    return std::unexpected(std::string(kCopySourceMissing));
  }
  if (!opened) {
    return std::unexpected(std::string(kCopyOnlyFromProject));
  }
  const auto& source = opened->path;
  const std::filesystem::path destination(dest);
  if (!destination.is_absolute()) {
    return std::unexpected(std::string(kDestinationNotAbsolute));
  }
  const auto extension = path_ext_lower(source);
  if ((extension != "mp4" && extension != "srt") || path_ext_lower(destination) != extension) {
    return std::unexpected(destination_extension_text(extension));
  }
  // A copy leaves the project only for the place the user chose in a save dialog: the page's
  // word alone never names a file outside every project to be written over.
  if (!core::write_target_allowed(destination)) {
    return std::unexpected(std::string(kCopyNotPicked));
  }
  if (std::error_code ec; std::filesystem::canonical(destination, ec) == source && !ec) {
    return opened->size();
  }
  // The destination's folder is the user's choice from a save dialog; it is not created here. Each
  // call copies into a fresh file of its own beside it ("Clip.<pid>-<n>.part.mp4", created
  // exclusively), so two copies to one name, or a part file left behind, never meet; it goes
  // when this returns unless it took the destination's name.
  auto part =
      core::TempOutput::create(destination, "part." + extension, core::TempNaming::per_process);
  if (!part) {
    return std::unexpected(save_failed_text(part.error().message()));
  }
  std::uint64_t copied = 0;
  const core::CopyOptions options{.replace = true,
                                  .on_piece = [&copied](std::uint64_t bytes) { copied += bytes; }};
  auto written = core::copy_into_file(opened->fd.get(), AT_FDCWD, part->path(), options);
  if (!written) {
    return std::unexpected(save_failed_text(written.error().error.message()));
  }
  written->reset();
  if (const auto moved = part->commit()) {
    return std::unexpected(replace_failed_text(moved.message()));
  }
  return copied;
}

}  // namespace zorvik::files
