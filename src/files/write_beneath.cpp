#include "files/write_beneath.hpp"

#include "core/atomic_file.hpp"
#include "core/try.hpp"
#include "files/beneath.hpp"
#include "files/file_errors.hpp"

#include <climits>

namespace zorvik::files {

storage::TextStatus write_file_beneath(const std::filesystem::path& project,
                                       const std::filesystem::path& rel, std::string_view bytes) {
  // A file whose path the system could not open is not written, nor its folders made.
  if (project.native().size() + 1 + rel.native().size() >= PATH_MAX) {
    return std::unexpected(
        save_failed_text(std::make_error_code(std::errc::filename_too_long).message()));
  }
  auto folder = TRY(folder_beneath_or_text(project, rel.parent_path(), true));
  const auto written =
      core::write_file_replace_in(folder.fd(), folder.path(), rel.filename(), bytes);
  if (!written) {
    return std::unexpected(save_failed_text(written.error().os_text()));
  }
  return {};
}

}  // namespace zorvik::files
