/*
 * Writes a file through core's whole-file writer and turns the step that failed into the text
 * shown to the user.
 */
#include "storage/owned_file.hpp"

#include "core/atomic_file.hpp"
#include "storage/data_dir.hpp"
#include "storage/storage_errors.hpp"

namespace zorvik::storage {

TextStatus write_file_replace(const std::filesystem::path& target, std::string_view bytes) {
  // Creating the folder here first gives a data folder that does not exist yet its private mode.
  if (const auto folder = target.parent_path(); !folder.empty() && target.has_filename()) {
    // A bare name such as "a.json" has an empty parent path and skips this, leaving the verdict to
    // core's writer.
    if (const auto error = create_folder_all(folder)) {
      return std::unexpected(owned_folder_failed_text(error.message()));
    }
  }
  const auto written = core::write_file_replace(target, bytes);
  if (written) {
    return {};
  }
  const auto& failure = written.error();
  switch (failure.step) {
    case core::FileWriteStep::no_parent_folder:
      return std::unexpected(std::string(kNoTargetFolder));
    case core::FileWriteStep::create_folder:
      return std::unexpected(owned_folder_failed_text(failure.os_text()));
    case core::FileWriteStep::write:
      return std::unexpected(owned_write_failed_text(failure.os_text()));
    // A failed replace leaves the switch for the last return, which would also word any step that
    // has no case here.
    case core::FileWriteStep::replace:
      break;
  }
  return std::unexpected(owned_save_failed_text(failure.os_text()));
}

}  // namespace zorvik::storage
