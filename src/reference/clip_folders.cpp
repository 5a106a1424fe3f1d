/*
 * Finds or makes the clips folder inside the app's data folder, and checks whether a path given as
 * text names that very folder. The maker passes on the reason when the data folder or the new
 * folder fails, while the check gives only an empty result and makes nothing, so it stays empty
 * until the folder exists.
 */
#include "reference/clip_folders.hpp"

#include "reference/reference_texts.hpp"
#include "storage/data_dir.hpp"

#include <sys/stat.h>

#include <string>
#include <system_error>

namespace zorvik::reference {

namespace fs = std::filesystem;

core::Result<fs::path> reference_data_folder() {
  auto data = storage::resolve_app_data_dir();
  if (!data) {
    return std::unexpected(core::error_with_detail(
        core::app_error_new("internal", std::string(texts::kNoDataFolder)), data.error()));
  }
  return std::move(*data);
}

core::Result<fs::path> reference_clips_dir() {
  auto data = reference_data_folder();
  if (!data) {
    return std::unexpected(std::move(data.error()));
  }
  const fs::path folder = *data / kReferenceClipsFolder;
  if (const std::error_code made = storage::create_folder_all(folder); made) {
    return std::unexpected(core::app_error_io(texts::kMakeClipsFolder, made));
  }
  return folder;
}

std::optional<fs::path> as_reference_clips_dir(std::string_view folder) {
  const std::string trimmed = core::trim_unicode(folder);
  if (trimmed.empty() || !fs::path(trimmed).is_absolute()) {
    return std::nullopt;
  }
  const auto data = storage::resolve_app_data_dir();
  if (!data) {
    return std::nullopt;
  }
  std::error_code error;
  const fs::path data_folder = fs::canonical(*data, error);
  if (error) {
    return std::nullopt;
  }
  // The clips folder itself must be a folder, not a link that could lead anywhere.
  const fs::path clips = data_folder / kReferenceClipsFolder;
  // lstat reports on a link itself where stat would follow it, so a link to a folder fails the
  // S_ISDIR test.
  struct stat info {};
  if (::lstat(clips.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    return std::nullopt;
  }
  // Links and dot-dot parts are resolved before comparing, so another spelling of the same folder
  // still matches.
  const fs::path given = fs::canonical(trimmed, error);
  if (error || given != clips) {
    return std::nullopt;
  }
  return clips;
}

}  // namespace zorvik::reference
