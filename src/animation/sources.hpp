// The files around a project's animations: the stored scene pages read back for editing,
// reference pictures the user attaches to a request (normalised to a JPEG inside the project),
// stills taken from a rendered animation, and the web view's access to those folders.
#pragma once

#include "core/app_error.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::core::record {
struct Table;
}

namespace zorvik::animation {

inline constexpr std::uint64_t kMaxReferenceBytes = 31'457'280;

struct ReferenceImport {
  std::string path;
  std::string rel_path;
  static const core::record::Table& fields();
};

// "anim-<milliseconds since 1970>-<n>": a new animation job's identifier, also the name of its
// browser profile folder (`core::new_counted_id`).
std::string new_anim_id();

// Lets the front end load the files directly inside `folder` (not its subfolders).
void allow_asset_folder(const std::filesystem::path& folder);

// `relPath` as `animations/<key>.<ext>` ("html" or "mp4"): the key, or none.
std::optional<std::string> animation_file_key(const std::filesystem::path& rel,
                                              std::string_view ext);

core::Result<ReferenceImport> import_reference(std::string_view project_dir, std::string_view src);
core::Result<std::string> read_animation_source(std::string_view project_dir,
                                                std::string_view rel_path);
// Up to four JPEG stills of `animations/<key>.mp4`, at the first four finite `times`, written
// beside it as `<key>-q<n>.jpg`; their paths in order. A time in the last frame or past the end
// gives the last frame; a video that yields no frame at all fails (`ffmpeg_failed` "no frame at
// this time") and leaves the earlier still as it was.
core::Result<std::vector<std::string>> animation_snapshots(std::string_view project_dir,
                                                           std::string_view rel_path,
                                                           const std::vector<double>& times);

}  // namespace zorvik::animation
